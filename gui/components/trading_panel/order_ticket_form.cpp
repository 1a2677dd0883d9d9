/*
 * Builds the order ticket and turns its inputs into a desk::OrderTicket. setContractInfo drives
 * the form: it fills the name, quote lines and lot and tick labels, sets the price precision and
 * the step sizes, and on a new contract resets quantity to one lot and price to the last price.
 * Orders leave through m_send on two paths: the order button through sendTicket, and a double
 * click on a quote line or a call to orderAt, which may ask for confirmation first. Both paths
 * read the widgets through ticket(). A single click on a quote line only copies that price into
 * the price box.
 */
#include "gui/components/trading_panel/order_ticket_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>
#include <limits>

#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace theme = ui::theme;

namespace {

// The length is passed explicitly, so the whole std::string is converted.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
  return text.toStdString();
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: rgb(150,150,150);"));
  return label;
}

// A quote line starts as "---", the same text that takePrice and orderAt refuse to parse.
QLabel* figure(const QString& name, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("---"), parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFont(theme::songTi(10, true));
  label->setMinimumWidth(70);
  return label;
}

}  // namespace

// The price box: steps by the tick and shows the contract's precision, but
// keeps every digit typed past it, so that the desk refuses such a price
// with the tick message instead of the box cutting it silently.
class PriceBox final : public QDoubleSpinBox {
 public:
  static constexpr int kMostDecimals = 8;
  // Eight decimals inside the spin box stop QDoubleSpinBox from rounding values to the contract's
  // precision; textFromValue decides how many digits are shown.
  explicit PriceBox(QWidget* parent) : QDoubleSpinBox(parent) { setDecimals(kMostDecimals); }
  // The edit line is rewritten from textFromValue so the new minimum number of digits shows at
  // once.
  void setShownDecimals(int decimals) {
    m_shown = decimals;
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
  }
  // Any plain decimal up to kMostDecimals digits: what was typed is kept
  // as typed, never cut to the precision.
  QValidator::State validate(QString& input, int&) const override {
    // An empty text or a lone "." stays Intermediate so typing can go on.
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QStringLiteral(".")) return QValidator::Intermediate;
    int dots = 0;
    int decimalsTyped = 0;
    for (QChar c : text) {
      if (c == QLatin1Char('.')) {
        ++dots;
      } else if (!c.isDigit()) {
        return QValidator::Invalid;
      } else if (dots > 0) {
        ++decimalsTyped;
      }
    }
    // For example, "12.345678901" has 9 decimals, which exceeds 8, so the keystroke is refused.
    if (dots > 1 || decimalsTyped > kMostDecimals) return QValidator::Invalid;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // A value above maximum() is refused outright; a value below minimum() is Intermediate and is
    // left for the spin box to fix up.
    if (!ok || value > maximum()) return QValidator::Invalid;
    return value < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
  }
  // Uses the C locale, the same as validate, so a "." decimal point always reads back.
  double valueFromText(const QString& text) const override { return QLocale::c().toDouble(text.trimmed()); }
  // Trailing zeros are dropped, but never below m_shown digits. With m_shown 2, 3.5 gives
  // "3.50000000" and then "3.50", and 3.123 gives "3.123". With m_shown 0, 7 gives "7.00000000",
  // trims to "7." and then loses the dot to give "7".
  QString textFromValue(double value) const override {
    QString text = QLocale::c().toString(value, 'f', kMostDecimals);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return text;
    qsizetype keep = text.size();
    while (keep > dot + 1 + m_shown && text[keep - 1] == QLatin1Char('0')) --keep;
    if (keep == dot + 1) keep = dot;
    return text.left(keep);
  }

 private:
  // 0 until setShownDecimals is called.
  int m_shown = 0;
};

OrderTicketForm::OrderTicketForm(QWidget* parent)
    : QWidget(parent),
      m_buy(new QPushButton(tr("买入"), this)),
      m_sell(new QPushButton(tr("卖出"), this)),
      m_priceType(new QComboBox(this)),
      m_quantity(new QSpinBox(this)),
      m_price(new PriceBox(this)),
      m_name(new QLabel(this)),
      m_lot(new QLabel(this)),
      m_tick(new QLabel(this)),
      m_last(figure(QStringLiteral("lastPrice"), this)),
      m_bid(figure(QStringLiteral("bidPrice"), this)),
      m_ask(figure(QStringLiteral("askPrice"), this)),
      m_order(new QPushButton(tr("下  单"), this)) {
  setObjectName("orderTicket");
  m_buy->setObjectName("buyButton");
  m_sell->setObjectName("sellButton");
  m_priceType->setObjectName("priceType");
  m_quantity->setObjectName("quantity");
  m_price->setObjectName("price");
  m_name->setObjectName("contractName");
  m_lot->setObjectName("lotText");
  m_tick->setObjectName("tickText");
  m_order->setObjectName("orderButton");

  for (QPushButton* side : {m_buy, m_sell}) {
    side->setCheckable(true);
    side->setMinimumWidth(80);
  }
  m_buy->setStyleSheet(
      QStringLiteral("QPushButton:checked { background: rgb(150,30,30); color: white;"
                     " border: 1px solid rgb(255,64,64); }"));
  m_sell->setStyleSheet(
      QStringLiteral("QPushButton:checked { background: rgb(0,110,60); color: white;"
                     " border: 1px solid rgb(0,204,102); }"));
  // A QButtonGroup is exclusive by default, so exactly one of buy and sell stays checked; buy
  // starts checked.
  auto* sides = new QButtonGroup(this);
  sides->addButton(m_buy);
  sides->addButton(m_sell);
  m_buy->setChecked(true);

  // Shown translated; the ticket carries the Chinese words the desk reads.
  m_priceType->addItem(tr("市价"), QStringLiteral("市价"));
  // Each item's data holds the untranslated word that ticket() sends; only the displayed text is
  // translated. Index 0 is the one treated as market.
  m_priceType->addItem(tr("限价"), QStringLiteral("限价"));
  m_priceType->addItem(tr("条件止损价"), QStringLiteral("条件止损价"));
  // The currentIndexChanged connection is made later, so this default does not call
  // priceTypeChanged; the price box starts enabled, which suits index 1.
  m_priceType->setCurrentIndex(1);

  // The C locale: no group separators, "." as the decimal point, so the
  // texts read back as the host expects them.
  m_quantity->setLocale(QLocale::c());
  // The minimum quantity is 1, so a ticket never carries 0.
  m_quantity->setRange(1, std::numeric_limits<int>::max());
  m_quantity->setAlignment(Qt::AlignRight);
  m_price->setLocale(QLocale::c());
  // A price above 1e9 is refused by validate.
  m_price->setRange(0, 1e9);
  m_price->setShownDecimals(0);
  m_price->setAlignment(Qt::AlignRight);
  // With keyboard tracking on, value() follows each keystroke.
  m_price->setKeyboardTracking(true);

  m_name->setFont(theme::songTi(11, true));
  m_name->setStyleSheet(QStringLiteral("color: rgb(255,176,32);"));
  m_name->setMinimumHeight(22);
  for (QLabel* small : {m_lot, m_tick}) small->setStyleSheet(QStringLiteral("color: rgb(150,150,150);"));
  m_last->setStyleSheet(QStringLiteral("color: rgb(232,232,232);"));
  m_bid->setStyleSheet(QStringLiteral("color: rgb(255,64,64);"));
  m_ask->setStyleSheet(QStringLiteral("color: rgb(0,204,102);"));
  m_order->setStyleSheet(
      QStringLiteral("QPushButton { background: rgb(255,176,32); color: black; border: none;"
                     " font-weight: bold; min-height: 26px; }"
                     "QPushButton:hover { background: rgb(255,196,80); }"
                     "QPushButton:pressed { background: rgb(220,150,20); }"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);
  int row = 0;
  grid->addWidget(m_name, row++, 0, 1, 2);
  auto* quotes = new QGridLayout;
  quotes->setHorizontalSpacing(4);
  quotes->addWidget(caption(tr("最新"), this), 0, 0);
  quotes->addWidget(m_last, 0, 1);
  quotes->addWidget(caption(tr("买价"), this), 1, 0);
  quotes->addWidget(m_bid, 1, 1);
  quotes->addWidget(caption(tr("卖价"), this), 2, 0);
  quotes->addWidget(m_ask, 2, 1);
  grid->addLayout(quotes, row++, 0, 1, 2);
  auto* sideRow = new QHBoxLayout;
  sideRow->addWidget(m_buy);
  sideRow->addWidget(m_sell);
  grid->addWidget(caption(tr("买卖"), this), row, 0);
  grid->addLayout(sideRow, row++, 1);
  grid->addWidget(caption(tr("类型"), this), row, 0);
  grid->addWidget(m_priceType, row++, 1);
  grid->addWidget(caption(tr("数量"), this), row, 0);
  grid->addWidget(m_quantity, row++, 1);
  grid->addWidget(m_lot, row++, 1);
  grid->addWidget(caption(tr("价格"), this), row, 0);
  grid->addWidget(m_price, row++, 1);
  grid->addWidget(m_tick, row++, 1);
  grid->addWidget(m_order, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);

  // The price lines take a click (the price into the ticket) and a double click (an order at it).
  for (QLabel* line : {m_last, m_bid, m_ask}) {
    // The form filters the labels' mouse events in eventFilter; the hand cursor shows the lines
    // can be clicked.
    line->installEventFilter(this);
    line->setCursor(Qt::PointingHandCursor);
  }
  m_buy->setToolTip(tr("买入开仓或平空仓"));
  m_sell->setToolTip(tr("卖出开仓或平多仓"));
  m_priceType->setToolTip(
      tr("市价：按当前市场价成交；限价：按所填价格或更优价格成交；条件止损价：价格触及所填价格后按市价成交"));
  m_quantity->setToolTip(tr("委托数量（手）"));
  m_price->setToolTip(tr("委托价格，按合约的最小变动价位调整；市价单不用"));
  m_last->setToolTip(tr("最新成交价：单击填入价格，双击按此价格下单"));
  m_bid->setToolTip(tr("买一价：单击填入价格，双击按此价格下单"));
  m_ask->setToolTip(tr("卖一价：单击填入价格，双击按此价格下单"));
  m_order->setToolTip(tr("按以上合约、方向、类型、数量和价格下单"));
  connect(m_order, &QPushButton::clicked, this, &OrderTicketForm::sendTicket);
  connect(m_priceType, &QComboBox::currentIndexChanged, this, &OrderTicketForm::priceTypeChanged);
  // The labels and spin box settings are filled through the same path as every later update.
  setContractInfo(desk::PanelContractInfo{});
}

void OrderTicketForm::setContractInfo(const desk::PanelContractInfo& info) {
  // Quantity and price are reset only for a different name or a set boardChanged, so repeated
  // quote updates for the same contract keep what the user entered.
  const bool newContract = info.name != m_info.name || info.boardChanged != 0;
  m_info = info;
  m_name->setText(info.name.empty() ? tr("请选择合约") : fromUtf8(info.name));
  auto orDash = [](const std::string& t) { return t.empty() ? QStringLiteral("---") : fromUtf8(t); };
  m_last->setText(orDash(info.last));
  m_bid->setText(orDash(info.bid));
  m_ask->setText(orDash(info.ask));
  m_lot->setText(info.lotText.empty() ? QString() : tr("每手 %1").arg(fromUtf8(info.lotText)));
  m_tick->setText(info.tickText.empty() ? QString() : tr("最小变动 %1").arg(fromUtf8(info.tickText)));

  // The precision is clamped to 0..8, matching PriceBox's eight internal decimals.
  const int precision = std::clamp(info.precision, 0, 8);
  m_price->setShownDecimals(precision);
  // The price step is the tick parsed from its text: "0.2" steps by 0.2, while empty text or a
  // value of zero or less steps by 1.
  const double tick = QString::fromStdString(info.tickText).toDouble();
  m_price->setSingleStep(tick > 0 ? tick : 1.0);
  // Quantity steps by the lot; a lot of 0 or less steps by 1.
  m_quantity->setSingleStep(std::max(info.lot, 1));
  if (newContract) {
    m_quantity->setValue(std::max(info.lot, 1));
    bool ok = false;
    // A last price that does not parse, such as empty text, puts 0 in the price box.
    const double last = QString::fromStdString(info.last).toDouble(&ok);
    m_price->setValue(ok ? last : 0.0);
  }
}

desk::OrderTicket OrderTicketForm::ticket() const {
  desk::OrderTicket t;
  // The side is the untranslated source word, as the desk reads it.
  t.texts[0] = m_buy->isChecked() ? "买入" : "卖出";
  t.texts[1] = toUtf8(m_priceType->currentData().toString());
  t.texts[2] = toUtf8(QString::number(m_quantity->value()));
  t.texts[3] = m_info.name;
  t.lot = m_info.lot;
  // The price goes through textFromValue, so digits typed past the precision (3.123 at precision
  // 2) are sent as typed.
  t.texts[7] = toUtf8(m_price->textFromValue(m_price->value()));
  t.texts[12] = m_info.tickText;
  return t;
}

void OrderTicketForm::sendTicket() {
  // A value typed but not yet committed (no Enter, no focus change) counts.
  m_quantity->interpretText();
  m_price->interpretText();
  // Without a send callback the ticket is dropped.
  if (m_send) m_send(ticket());
}

bool OrderTicketForm::eventFilter(QObject* watched, QEvent* event) {
  // qobject_cast gives null for anything that is not a label. Only the three quote lines are
  // handled, and their press and double click are consumed.
  auto* line = qobject_cast<QLabel*>(watched);
  if (line != nullptr && (line == m_last || line == m_bid || line == m_ask)) {
    // A double click arrives after a press, so takePrice has already run by the time orderAt runs.
    if (event->type() == QEvent::MouseButtonPress) {
      takePrice(line->text());
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      orderAt(line->text());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OrderTicketForm::takePrice(const QString& price) {
  bool ok = false;
  const double value = QLocale::c().toDouble(price.trimmed(), &ok);
  if (!ok || value <= 0) return;  // "---": nothing to take
  // A market ticket switches to limit; the index change calls priceTypeChanged, which enables the
  // price box.
  if (m_priceType->currentIndex() == 0) m_priceType->setCurrentIndex(1);
  // setValue clamps the price into 0..1e9.
  m_price->setValue(value);
}

// The ticket is built from the current widgets, and the side word is passed through tr so it is
// shown translated.
QString OrderTicketForm::clickOrderQuestion() const {
  const desk::OrderTicket t = ticket();
  return tr("确认下单？\n买卖：%1\n数量：%2\n合约：%3\n价格：%4")
      .arg(tr(t.side().c_str()), fromUtf8(t.quantity()), fromUtf8(t.contractName()), fromUtf8(t.price()));
}

void OrderTicketForm::orderAt(const QString& price) {
  bool ok = false;
  const double value = QLocale::c().toDouble(price.trimmed(), &ok);
  // Nothing happens without a selected contract or with a price that is not positive.
  if (!ok || value <= 0 || m_info.name.empty()) return;
  takePrice(price);
  // Commits a quantity typed but not yet entered; the price was already set by takePrice.
  m_quantity->interpretText();
  if (m_confirmClickOrders) {
    const QString question = clickOrderQuestion();
    // The injected ask is used when set, otherwise the form's own OK / Cancel box; Cancel sends
    // nothing.
    const bool yes = m_askConfirm ? m_askConfirm(question) : ui::askOkCancelBox(this, question);
    if (!yes) return;
  }
  if (m_send) m_send(ticket());
}

void OrderTicketForm::focusEntry() {
  // Selecting the text lets the next keystrokes replace the quantity.
  m_quantity->setFocus(Qt::ShortcutFocusReason);
  m_quantity->selectAll();
}

// The price box is enabled for every type except index 0, the stop type included.
void OrderTicketForm::priceTypeChanged() {
  // A market order carries no price of its own.
  m_price->setEnabled(m_priceType->currentIndex() != 0);
}

}  // namespace velmora::components
