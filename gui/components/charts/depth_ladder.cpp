/*
 * Paints the ladder top to bottom in fixed rows: a header with two texts and the feed switch, the
 * ask levels, the bid levels, nine contract figures in two columns, and then ticks until the
 * height runs out. The setters store their record and schedule a repaint, and nothing is cached
 * between paints. A click on the switch raises DepthOff or DepthOn through the event table, and a
 * click on a priced level emits its price. levelPriceAt repeats paintEvent's row layout, so the
 * two must change together.
 */
#include "gui/components/charts/depth_ladder.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "client/market/price_text.h"
#include "gui/components/charts/chart_painting.h"
#include "gui/controls/drawn_number.h"

namespace velmora::components {

namespace {

using namespace chartpaint;

// Row height, shared by paintEvent and levelPriceAt.
constexpr int kRow = 18;

// Red comes from the lowest byte, then green, then blue; any higher bits are ignored.
QColor fromColorRef(int colour) {
  return QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

// A price drawn with the contract's decimals; the texts kept stay as received.
QString shownPrice(const std::string& text, int precision) {
  // A negative precision shows the text as received.
  return ui::drawnNumber(fromUtf8(precision >= 0 ? market::formatPrice(text, precision) : text));
}

}  // namespace

DepthLadder::DepthLadder(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole rect first, so the widget declares itself opaque.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumWidth(kWidth);
  setFocusPolicy(Qt::ClickFocus);
}

void DepthLadder::updateSellBuyParam(const SellBuyParam& param) {
  m_param = param;
  update();
}

void DepthLadder::setSellBuyInfoMode(int mode) {
  // Any mode other than 1 becomes 0, so layout and hit testing only ever see these two.
  m_mode = mode == 1 ? 1 : 0;
  update();
}

void DepthLadder::updateStockInfo(const StockInfo& info) {
  m_info = info;
  update();
}

void DepthLadder::addDepthData(const TickRow& tick) {
  // Newest first; past kMaxTicks the oldest is dropped, so at most 200 ticks are kept.
  m_ticks.push_front(tick);
  if (m_ticks.size() > kMaxTicks) m_ticks.pop_back();
  update();
}

void DepthLadder::clearDepthData() {
  m_ticks.clear();
  update();
}

void DepthLadder::clearSelectStatus() {
  m_selected = -1;
  update();
}

void DepthLadder::setPrecision(int precision) {
  m_precision = precision;
  update();
}

QRect DepthLadder::feedButton() const {
  // The switch sits at the top right, 54 by 18 pixels and 4 pixels in from the edge; painting and
  // clicks share it.
  return QRect(width() - 58, 3, 54, 18);
}

void DepthLadder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(6, 6, 10));
  p.setFont(axisFont());
  p.setPen(kFrame);
  p.drawLine(0, 0, 0, height());
  const auto& t = m_info.texts;
  // Sign 2 draws as falling, 0 as equal, and any other value as rising.
  QColor signColour = m_info.sign == 2 ? kFall : (m_info.sign == 0 ? kEqual : kRise);

  // Header: name and code, the depth feed switch.
  p.setPen(QColor(255, 255, 0));
  // Texts 1 and 0 in that order, kept 70 pixels short of the right edge to clear the button.
  p.drawText(QRect(6, 2, width() - 70, 20), Qt::AlignVCenter | Qt::AlignLeft, fromUtf8(t[1]) + "  " + fromUtf8(t[0]));
  QRect button = feedButton();
  p.fillRect(button, m_mode == 1 ? QColor(120, 0, 0) : QColor(36, 36, 44));
  p.setPen(kAxisText);
  p.drawText(button, Qt::AlignCenter, m_mode == 1 ? tr("五档 开") : tr("五档 关"));

  int y = 26;
  // Each call draws one level and advances y by a row, so the order of the calls is the order on
  // screen.
  auto row = [&](const QString& label, const std::string& price, QColor priceColour, const std::string& volume) {
    p.setPen(kAxisText);
    p.drawText(QRect(6, y, 50, kRow), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.setPen(priceColour);
    p.drawText(QRect(56, y, 90, kRow), Qt::AlignVCenter | Qt::AlignRight, shownPrice(price, m_precision));
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRect(150, y, width() - 156, kRow), Qt::AlignVCenter | Qt::AlignRight, fromUtf8(volume));
    y += kRow;
  };
  static const char* kAskLabels[5] = {QT_TR_NOOP("卖五"), QT_TR_NOOP("卖四"), QT_TR_NOOP("卖三"), QT_TR_NOOP("卖二"),
                                      QT_TR_NOOP("卖一")};
  static const char* kBidLabels[5] = {QT_TR_NOOP("买一"), QT_TR_NOOP("买二"), QT_TR_NOOP("买三"), QT_TR_NOOP("买四"),
                                      QT_TR_NOOP("买五")};
  // Mode 1 draws ask indexes 0 to 4 and mode 0 only index 4, so the drawn asks always end with
  // index 4 against the divider, next to bid index 0.
  int firstAsk = m_mode == 1 ? 0 : 4;
  for (int i = firstAsk; i < 5; ++i) {
    row(tr(kAskLabels[i]), m_param.askPrices[static_cast<std::size_t>(i)],
        fromColorRef(m_param.askColours[static_cast<std::size_t>(i)]), m_param.askVolumes[static_cast<std::size_t>(i)]);
  }
  p.setPen(kFrame);
  p.drawLine(0, y + 1, width(), y + 1);
  // This 3-pixel step is the gap levelPriceAt also adds between asks and bids.
  y += 3;
  int lastBid = m_mode == 1 ? 5 : 1;
  for (int i = 0; i < lastBid; ++i) {
    row(tr(kBidLabels[i]), m_param.bidPrices[static_cast<std::size_t>(i)],
        fromColorRef(m_param.bidColours[static_cast<std::size_t>(i)]), m_param.bidVolumes[static_cast<std::size_t>(i)]);
  }
  p.setPen(kFrame);
  p.drawLine(0, y + 1, width(), y + 1);
  y += 4;

  // The contract's figures, two columns.
  struct Figure {
    const char* label;
    int index;
    bool signColoured;
    bool price;
  };
  // Each entry gives its index into the info texts, whether it takes the sign colour, and whether
  // it is a price formatted with the precision.
  static const Figure kFigures[] = {{QT_TR_NOOP("最新"), 2, true, true},   {QT_TR_NOOP("涨跌"), 3, true, false},
                                    {QT_TR_NOOP("幅度"), 4, true, false},  {QT_TR_NOOP("总量"), 5, false, false},
                                    {QT_TR_NOOP("现手"), 8, false, false}, {QT_TR_NOOP("昨收"), 11, false, true},
                                    {QT_TR_NOOP("开盘"), 12, false, true}, {QT_TR_NOOP("最高"), 13, false, true},
                                    {QT_TR_NOOP("最低"), 14, false, true}};
  int column = 0;
  for (const auto& f : kFigures) {
    // Figures alternate between the left and right halves, and y advances after each right-hand
    // one.
    int x = column == 0 ? 6 : width() / 2 + 3;
    int w = width() / 2 - 9;
    p.setPen(kAxisText);
    p.drawText(QRect(x, y, 40, kRow), Qt::AlignVCenter | Qt::AlignLeft, tr(f.label));
    p.setPen(f.signColoured ? signColour : kEqual);
    const std::string& figure = t[static_cast<std::size_t>(f.index)];
    p.drawText(QRect(x + 36, y, w - 36, kRow), Qt::AlignVCenter | Qt::AlignRight,
               f.price ? shownPrice(figure, m_precision) : ui::drawnNumber(fromUtf8(figure)));
    column = 1 - column;
    if (column == 0) y += kRow;
  }
  // Nine figures leave the last row half full, so y still needs that row.
  if (column == 1) y += kRow;
  p.setPen(kFrame);
  p.drawLine(0, y + 1, width(), y + 1);
  y += 4;

  // Ticks, newest first, as many as fit.
  for (const auto& tick : m_ticks) {
    // Stops at the first tick that would not fit whole; the others stay in the deque.
    if (y + kRow > height()) break;
    p.setPen(kAxisText);
    p.drawText(QRect(6, y, 70, kRow), Qt::AlignVCenter | Qt::AlignLeft, fromUtf8(tick.time));
    p.setPen(fromColorRef(tick.priceColour));
    p.drawText(QRect(76, y, 80, kRow), Qt::AlignVCenter | Qt::AlignRight, shownPrice(tick.price, m_precision));
    p.setPen(fromColorRef(tick.volumeColour));
    p.drawText(QRect(160, y, width() - 166, kRow), Qt::AlignVCenter | Qt::AlignRight, fromUtf8(tick.volume));
    y += kRow;
  }
}

void DepthLadder::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && feedButton().contains(event->position().toPoint())) {
    // The switch asks for the opposite of the current mode; m_mode itself changes only when the
    // host calls setSellBuyInfoMode.
    m_events.raise(m_mode == 1 ? ChartEvent::DepthOff : ChartEvent::DepthOn);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // A level with a price consumes the click; any other click, including other buttons, goes to
    // the base class.
    if (QString price = levelPriceAt(event->position().toPoint()); !price.isEmpty()) {
      emit levelClicked(price);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void DepthLadder::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (QString price = levelPriceAt(event->position().toPoint()); !price.isEmpty()) {
      emit levelDoubleClicked(price);
      return;
    }
  }
  QWidget::mouseDoubleClickEvent(event);
}

QString DepthLadder::levelPriceAt(const QPoint& point) const {
  // The rows as paintEvent lays them out: the asks from the top, a 3-pixel
  // gap, then the bids.
  const int firstAsk = m_mode == 1 ? 0 : 4;
  const int lastBid = m_mode == 1 ? 5 : 1;
  const int asksTop = 26;
  const int bidsTop = asksTop + (5 - firstAsk) * kRow + 3;
  const std::string* price = nullptr;
  // In mode 0 the ask covers y 26 to 43 at index 4, and the bids start at 26 + 18 + 3 = 47,
  // covering 47 to 64 at index 0; y 45 lies in the gap and gives no price.
  if (point.y() >= asksTop && point.y() < asksTop + (5 - firstAsk) * kRow) {
    price = &m_param.askPrices[static_cast<std::size_t>(firstAsk + (point.y() - asksTop) / kRow)];
  } else if (point.y() >= bidsTop && point.y() < bidsTop + lastBid * kRow) {
    price = &m_param.bidPrices[static_cast<std::size_t>((point.y() - bidsTop) / kRow)];
  }
  if (price == nullptr) return {};
  bool ok = false;
  const QString text = fromUtf8(*price).trimmed();
  // Only a trimmed text that the C locale reads as a positive number counts, so empty, zero or
  // non-numeric prices give nothing.
  return QLocale::c().toDouble(text, &ok) > 0 && ok ? text : QString();
}

}  // namespace velmora::components
