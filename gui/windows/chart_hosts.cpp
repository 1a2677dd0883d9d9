/*
 * Builds the two chart panes of the main window's upper area and routes their input and data. Each
 * ChartHost lays a chart widget beside a depth ladder, filters both parts' keys and right clicks,
 * and passes their events to the hub through one sink lambda that the chart and the ladder share.
 * ChartHosts creates the candle host and the time-share host hidden, keeps both sized to the upper
 * area minus its top pixel row, and shows whichever one showView names. It sends the chart
 * bridge's data calls to the matching chart and to both ladders. The button bar is fetched through
 * a callback each time a button changes.
 */
#include "gui/windows/chart_hosts.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include "gui/components/charts/candle_chart.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/charts/time_share_chart.h"
#include "gui/components/ribbona/button_bar.h"
#include "platform/hub.h"

namespace velmora::ui {

namespace {

using components::ChartEvent;
using platform::Msg;

// Maps the chart's ChartEvent codes onto hub message numbers, so the chart reports those numbers
// to its sink. The more-bars and period-chosen events are registered only when kLine is set, that
// is, for the candle chart.
template <class Chart>
void registerEvents(Chart* chart, bool kLine) {
  chart->registerMessage(static_cast<int>(ChartEvent::ToggleLadder), platform::toInt(Msg::ChartToggleLadder));
  chart->registerMessage(static_cast<int>(ChartEvent::DepthOff), platform::toInt(Msg::DepthDisplayOff));
  chart->registerMessage(static_cast<int>(ChartEvent::DepthOn), platform::toInt(Msg::DepthDisplayOn));
  if (kLine) {
    chart->registerMessage(static_cast<int>(ChartEvent::MoreBars), platform::toInt(Msg::ChartMoreBars));
    chart->registerMessage(static_cast<int>(ChartEvent::PeriodChosen), platform::toInt(Msg::ChartPeriodChosen));
  }
}

}  // namespace

// Reparenting lets the host position both parts. The event filters let the host see their key and
// mouse events before the parts do.
ChartHost::ChartHost(platform::Hub& hub, QWidget* chart, components::DepthLadder* ladder, bool kLine, QWidget* parent)
    : QWidget(parent), m_hub(hub), m_chart(chart), m_ladder(ladder), m_kLine(kLine) {
  m_chart->setParent(this);
  m_ladder->setParent(this);
  m_chart->installEventFilter(this);
  m_ladder->installEventFilter(this);
  // The toggle is handled here in the host. Depth on/off and period chosen go to the hub with
  // their parameters unchanged. More bars goes out as ChartPeriod with both parameters 0.
  auto sink = [this](int message, std::intptr_t wparam, std::intptr_t lparam) {
    switch (message) {
      case platform::toInt(Msg::ChartToggleLadder):
        toggleLadder();
        break;
      case platform::toInt(Msg::DepthDisplayOff):
      case platform::toInt(Msg::DepthDisplayOn):
      case platform::toInt(Msg::ChartPeriodChosen):
        m_hub.send(static_cast<Msg>(message), wparam, lparam);
        break;
      case platform::toInt(Msg::ChartMoreBars):
        m_hub.send(Msg::ChartPeriod, 0, 0);
        break;
      default:
        break;  // 1025, 1026, 1028: accepted and ignored
    }
  };
  m_ladder->registerMessage(static_cast<int>(ChartEvent::DepthOff), platform::toInt(Msg::DepthDisplayOff));
  m_ladder->registerMessage(static_cast<int>(ChartEvent::DepthOn), platform::toInt(Msg::DepthDisplayOn));
  m_ladder->setEventSink(sink);
  // The chart arrives as a plain QWidget. Only a CandleChart or a TimeShareChart gets its events
  // registered and the sink installed; any other widget is laid out but reports nothing.
  if (auto* candle = qobject_cast<components::CandleChart*>(chart)) {
    registerEvents(candle, true);
    candle->setEventSink(sink);
  } else if (auto* share = qobject_cast<components::TimeShareChart*>(chart)) {
    registerEvents(share, false);
    share->setEventSink(sink);
  }
  // The ladder starts in info mode 0; ChartHosts::ladderInfoMode changes it later for both
  // ladders.
  m_ladder->setSellBuyInfoMode(0);
  layoutParts();
}

void ChartHost::toggleLadder() {
  m_ladderShown = !m_ladderShown;
  layoutParts();
}

// With a host 1000 pixels wide and the ladder shown, the chart gets width 1000 − kWidth and the
// ladder starts at x = 1000 − kWidth. With the ladder hidden, the chart takes all 1000 and the
// ladder keeps its geometry but is invisible. std::max keeps the chart width from going negative
// when the host is narrower than the ladder.
void ChartHost::layoutParts() {
  int ladderWidth = m_ladderShown ? components::DepthLadder::kWidth : 0;
  m_chart->setGeometry(0, 0, std::max(0, width() - ladderWidth), height());
  m_ladder->setGeometry(width() - components::DepthLadder::kWidth, 0, components::DepthLadder::kWidth, height());
  m_ladder->setVisible(m_ladderShown);
}

void ChartHost::resizeEvent(QResizeEvent*) {
  layoutParts();
}

// Keys are handled in this order. The search callback gets the first chance at the key. Escape is
// consumed, and only the K-line host also sends KeyEnterEscape. Arrows and Enter on the chart go
// to a candle chart's keyDown and are swallowed. A right-button release on either part opens the
// menu.
bool ChartHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_searchKeys && m_searchKeys(key)) return true;
    bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                 key->key() == Qt::Key_Down;
    if (key->key() == Qt::Key_Escape) {
      if (m_kLine) m_hub.send(Msg::KeyEnterEscape, 1);
      return true;
    }
    if (watched == m_chart && (arrow || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (auto* candle = qobject_cast<components::CandleChart*>(m_chart)) candle->keyDown(key->key());
      return true;  // seen by the chart, swallowed
    }
    // Arrows reaching this point come from the ladder and are swallowed without action; other keys
    // go on to the watched widget.
    return arrow;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // The menu runs modally on the stack. Only "加入我的板块" acts, because "删除" is disabled. The
      // release is consumed whatever is chosen.
      QMenu menu;
      QAction* add = menu.addAction(tr("加入我的板块"));
      QAction* remove = menu.addAction(tr("删除"));
      remove->setEnabled(false);
      if (menu.exec(mouse->globalPosition().toPoint()) == add) m_hub.send(Msg::WatchlistAdd);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Both hosts get upperArea as their Qt parent. The charts and ladders are created without a parent
// and reparented by the ChartHost constructor.
ChartHosts::ChartHosts(platform::Hub& hub, QWidget* upperArea, std::function<components::ButtonBar*()> buttonBar)
    : QObject(nullptr),
      m_upper(upperArea),
      m_buttonBar(std::move(buttonBar)),
      m_candle(new components::CandleChart),
      m_timeShare(new components::TimeShareChart),
      m_kLineHost(new ChartHost(hub, m_candle, new components::DepthLadder, true, upperArea)),
      m_timeShareHost(new ChartHost(hub, m_timeShare, new components::DepthLadder, false, upperArea)) {
  m_kLineHost->setObjectName("kLineHost");
  m_timeShareHost->setObjectName("timeShareHost");
  m_kLineHost->hide();
  m_timeShareHost->hide();
  // Watching the upper area's resizes keeps both hosts sized to it even while they are hidden.
  m_upper->installEventFilter(this);
}

bool ChartHosts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_upper && event->type() == QEvent::Resize) {
    // The area starts one pixel down and is one pixel shorter: an 800×600 upper area gives a
    // rectangle at (0,1), 800×599.
    QRect area(QPoint(0, 1), m_upper->size() - QSize(0, 1));
    m_kLineHost->setGeometry(area);
    m_timeShareHost->setGeometry(area);
  }
  return QObject::eventFilter(watched, event);
}

// Geometry is applied here too, so a view shown before the upper area's first resize still fills
// it. A view that is neither KLine nor TimeShare hides both hosts. Only the candle chart is given
// focus.
void ChartHosts::showView(market::ChartView view) {
  QRect area(QPoint(0, 1), m_upper->size() - QSize(0, 1));
  m_kLineHost->setGeometry(area);
  m_timeShareHost->setGeometry(area);
  m_kLineHost->setVisible(view == market::ChartView::KLine);
  m_timeShareHost->setVisible(view == market::ChartView::TimeShare);
  if (view == market::ChartView::KLine) {
    m_kLineHost->raise();
    m_candle->setFocus();
  } else if (view == market::ChartView::TimeShare) {
    m_timeShareHost->raise();
  }
}

// Precision goes to both charts and both ladders, so switching views needs no new call.
void ChartHosts::setPrecision(int precision) {
  m_candle->setPrecision(precision);
  m_timeShare->setPrecision(precision);
  m_kLineHost->ladder()->setPrecision(precision);
  m_timeShareHost->ladder()->setPrecision(precision);
}

void ChartHosts::setTitleInfo(const market::ChartTitleInfo& info) {
  m_candle->setTitleInfo(info);
  m_timeShare->setTitleInfo(info);
}

void ChartHosts::kLinePacket(const market::BarList& bars) {
  m_candle->addPacket(bars);
}

void ChartHosts::kLineRealtime(const market::Quote& latest) {
  m_candle->addData(latest);
}

void ChartHosts::kLineOperate(int what, int how) {
  m_candle->operate(what, how);
}

void ChartHosts::timeSharePacket(const std::string& open, const std::string& close, const market::BarList& bars) {
  m_timeShare->setOpeMarketTime(open, close);
  m_timeShare->addTradePacket(bars);
}

void ChartHosts::timeShareRealtime(const market::Quote& latest) {
  m_timeShare->addTradeRealData(latest);
}

// Any view other than KLine is treated as time-share. An empty packet is passed before the notice
// text is set.
void ChartHosts::noData(market::ChartView view) {
  QString text = QString::fromUtf8(market::ChartBridge::kNoDataText);
  if (view == market::ChartView::KLine) {
    m_candle->addPacket({});
    m_candle->setNotice(text);
  } else {
    m_timeShare->addTradePacket({});
    m_timeShare->setNotice(text);
  }
}

void ChartHosts::ladderSellBuy(const market::SellBuyParam& param) {
  m_kLineHost->ladder()->updateSellBuyParam(param);
  m_timeShareHost->ladder()->updateSellBuyParam(param);
}

void ChartHosts::ladderInfoMode(int mode) {
  m_kLineHost->ladder()->setSellBuyInfoMode(mode);
  m_timeShareHost->ladder()->setSellBuyInfoMode(mode);
}

void ChartHosts::ladderStockInfo(const market::StockInfo& info) {
  m_kLineHost->ladder()->updateStockInfo(info);
  m_timeShareHost->ladder()->updateStockInfo(info);
}

void ChartHosts::ladderTick(const market::TickRow& tick) {
  m_kLineHost->ladder()->addDepthData(tick);
  m_timeShareHost->ladder()->addDepthData(tick);
}

// Both ladders lose their depth rows and their selection.
void ChartHosts::ladderClear() {
  for (auto* host : {m_kLineHost, m_timeShareHost}) {
    host->ladder()->clearDepthData();
    host->ladder()->clearSelectStatus();
  }
}

// Checks exactly the button at index and unchecks the others; an index outside 0..kButtonCount−1
// leaves all of them unchecked. With no callback, or no bar yet, nothing happens.
void ChartHosts::setButtonChecked(int index) {
  components::ButtonBar* bar = m_buttonBar ? m_buttonBar() : nullptr;
  if (bar == nullptr) return;
  for (int i = 0; i < components::ButtonBar::kButtonCount; ++i) bar->setButtonChecked(i, i == index);
}

void ChartHosts::setButtonEnabled(int index, bool enabled) {
  components::ButtonBar* bar = m_buttonBar ? m_buttonBar() : nullptr;
  if (bar != nullptr) bar->setButtonEnabled(index, enabled);
}

}  // namespace velmora::ui
