/*
 * Builds the thirteen-button ribbon bar and the plain functions the main window uses to create,
 * place, wire and update it. Each RibbonButton paints its own states; ButtonBar lays them out in
 * one row, keeps one message number per button and, on a click, sends that number to the hub as a
 * platform::Msg. The expected order is dll_ShowRibbona, then dll_SetRibbonaParent to place and
 * show the bar, then dll_RibbonaRegistMsgID per index. Until a number is registered a button's
 * slot holds 0 and its press sends nothing. Checked and enabled states change only through the
 * setter functions.
 */
#include "gui/components/ribbona/button_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "gui/controls/theme.h"
#include "platform/hub.h"

namespace velmora::components {

namespace theme = ui::theme;

namespace {

// Button 1 has no handler in the main window; it carries the information
// label for the pages that come later.
const char* const kLabels[ButtonBar::kButtonCount] = {QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "报价"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "资讯"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "放大"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "缩小"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "分时"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "日线"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "周线"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "月线"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "1分"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "5分"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "15分"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "30分"),
                                                      QT_TRANSLATE_NOOP("velmora::components::ButtonBar", "60分")};

// The tooltip for a button, matched to kLabels by position; an index outside 0..12 gives an empty
// string, so that button shows no tooltip.
QString buttonTip(int index) {
  switch (index) {
    case 0:
      return ButtonBar::tr("报价：显示行情报价表");
    case 1:
      return ButtonBar::tr("资讯：暂未提供");
    case 2:
      return ButtonBar::tr("放大：K线图显示更少、更宽的K线");
    case 3:
      return ButtonBar::tr("缩小：K线图显示更多、更窄的K线");
    case 4:
      return ButtonBar::tr("分时：所选合约的分时图");
    case 5:
      return ButtonBar::tr("日线：所选合约的日K线图");
    case 6:
      return ButtonBar::tr("周线：所选合约的周K线图");
    case 7:
      return ButtonBar::tr("月线：所选合约的月K线图");
    case 8:
      return ButtonBar::tr("1分钟K线图");
    case 9:
      return ButtonBar::tr("5分钟K线图");
    case 10:
      return ButtonBar::tr("15分钟K线图");
    case 11:
      return ButtonBar::tr("30分钟K线图");
    case 12:
      return ButtonBar::tr("60分钟K线图");
    default:
      return {};
  }
}

}  // namespace

// Checkable so paintEvent can draw the selected state; NoFocus so a click leaves keyboard focus
// where it was.
RibbonButton::RibbonButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setFont(theme::songTi(9));
}

// Width is the text's advance plus 22 pixels of padding. Height is kHeight - 3 = 22, which fits
// the bar's layout margins of 1 on top and 2 below (25 - 1 - 2 = 22).
QSize RibbonButton::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text()) + 22, ButtonBar::kHeight - 3};
}

// QAbstractButton calls this on each click of a checkable button to toggle it. The empty body
// keeps the state unchanged, while clicked is still emitted and reaches pressed().
void RibbonButton::nextCheckState() {
  // Only the owner changes the checked state; a click does not toggle it.
}

// The hover flag is kept by hand because paintEvent draws every state itself; update() schedules
// the repaint.
void RibbonButton::enterEvent(QEnterEvent* event) {
  m_hover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RibbonButton::leaveEvent(QEvent* event) {
  m_hover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The states are tested in order of precedence: disabled, then pressed, then checked, then hover,
// then plain. A disabled button gets no background and only grid-coloured text.
void RibbonButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  if (!isEnabled()) {
    p.setPen(theme::kGrid);
  } else if (isDown()) {
    p.fillRect(r, theme::kPressed);
    p.setPen(theme::kText);
  } else if (isChecked()) {
    p.fillRect(r, theme::kHover);
    // r.bottom() is height - 1, so a 2-pixel strip starting at bottom - 1 covers the last two
    // pixel rows and marks the checked button.
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), theme::kAccent);
    p.setPen(theme::kAccent);
  } else if (m_hover) {
    p.fillRect(r, theme::kHover);
    p.setPen(theme::kText);
  } else {
    p.setPen(theme::kText);
  }
  p.setFont(font());
  p.drawText(r, Qt::AlignCenter, text());
}

ButtonBar::ButtonBar(platform::Hub& hub, QWidget* parent) : QWidget(parent), m_hub(hub) {
  setObjectName("buttonBar");
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 1, 4, 2);
  layout->setSpacing(1);
  for (int i = 0; i < kButtonCount; ++i) {
    auto* b = new RibbonButton(tr(kLabels[i]), this);
    b->setObjectName(QStringLiteral("ribbonButton%1").arg(i));
    b->setToolTip(buttonTip(i));
    // i is captured by value, so each button's lambda reports its own index.
    connect(b, &QAbstractButton::clicked, this, [this, i] { pressed(i); });
    layout->addWidget(b);
    m_buttons[static_cast<std::size_t>(i)] = b;
    // Separators between the groups: board, chart zoom, chart periods.
    if (i == 1 || i == 3 || i == 4) layout->addSpacing(10);
  }
  // The trailing stretch keeps the buttons packed to the left at their size hints.
  layout->addStretch(1);
}

// An out-of-range index is ignored. Registering 0 turns the button off again, because pressed()
// treats 0 as "nothing registered".
void ButtonBar::registerMessage(int index, int messageId) {
  if (index >= 0 && index < kButtonCount) m_messages[static_cast<std::size_t>(index)] = messageId;
}

int ButtonBar::registeredMessage(int index) const {
  return index >= 0 && index < kButtonCount ? m_messages[static_cast<std::size_t>(index)] : 0;
}

// setChecked here is the only way the state changes, since a click does not toggle it.
void ButtonBar::setButtonChecked(int index, bool checked) {
  if (auto* b = button(index)) {
    b->setChecked(checked);
  }
}

void ButtonBar::setButtonEnabled(int index, bool enabled) {
  if (auto* b = button(index)) b->setEnabled(enabled);
}

// Returns nullptr outside 0..12, and every setter checks for that.
RibbonButton* ButtonBar::button(int index) const {
  return index >= 0 && index < kButtonCount ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

// For example, if index 5 was registered with 1234, a press calls m_hub.send(Msg(1234)). The
// number is cast unchecked.
void ButtonBar::pressed(int index) {
  int id = registeredMessage(index);
  if (id != 0) m_hub.send(static_cast<platform::Msg>(id));
}

// Fills the panel colour and draws a one-pixel grid line along the bottom row (y = height - 1).
void ButtonBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPanel);
  p.setPen(theme::kGrid);
  p.drawLine(0, height() - 1, width(), height() - 1);
}

// Created without a parent, so the caller holds it until dll_SetRibbonaParent; after that the Qt
// parent deletes it with itself.
ButtonBar* dll_ShowRibbona(platform::Hub& hub) {
  // Shown when it gets its parent.
  return new ButtonBar(hub);
}

// A null bar is ignored. setParent hides a widget in Qt, so show() is needed after every
// reparenting.
void dll_SetRibbonaParent(ButtonBar* bar, QWidget* parent) {
  if (!bar) return;
  bar->setParent(parent);
  bar->show();
}

void dll_RibbonaRegistMsgID(ButtonBar* bar, int index, int messageId) {
  if (bar) bar->registerMessage(index, messageId);
}

// This and the two neighbouring wrappers do nothing for a null bar and pass everything else to the
// bar's own range checks.
void dll_SetButtonChecked(ButtonBar* bar, int index, bool checked) {
  if (bar) bar->setButtonChecked(index, checked);
}

void dll_SetButtonEnable(ButtonBar* bar, int index, bool enabled) {
  if (bar) bar->setButtonEnabled(index, enabled);
}

}  // namespace velmora::components
