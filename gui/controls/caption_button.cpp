/*
 * Paints a flat caption button by hand and tracks the pointer so the fill can follow it. The
 * constructor fixes the focus and cursor and gives Tab buttons a theme font. setKind and the enter
 * and leave handlers only change state and call update. paintEvent then reads the kind and the
 * pressed, hover and checked state to pick a fill. A Tab button draws its text and an accent
 * underline; every other kind draws a small glyph centred in the button.
 */
#include "gui/controls/caption_button.h"

#include <QPainter>

#include "gui/controls/theme.h"

namespace velmora::ui {

CaptionButton::CaptionButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
  // With no focus, clicking a caption button does not take keyboard focus from the window's
  // content.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  if (kind == Kind::Tab) setFont(theme::songTi(10, true));
}

void CaptionButton::setKind(Kind kind) {
  // Lets the frame turn its Maximize box into Restore without building a new button.
  m_kind = kind;
  update();
}

QSize CaptionButton::sizeHint() const {
  // A tab's width is its text plus 24 pixels, so text 40 pixels wide gives 64x30; the boxes are
  // always 40x30.
  if (m_kind == Kind::Tab) return {fontMetrics().horizontalAdvance(text()) + 24, 30};
  return {40, 30};
}

void CaptionButton::enterEvent(QEnterEvent* event) {
  m_hover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event) {
  m_hover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  QRect r = rect();
  QColor back = theme::kCaption;
  // Pressed wins over hover, and hover over a checked tab; Close uses its own hover colour, with
  // darker(120) of it while pressed.
  if (isDown()) {
    back = m_kind == Kind::Close ? theme::kCloseHover.darker(120) : theme::kPressed;
  } else if (m_hover) {
    back = m_kind == Kind::Close ? theme::kCloseHover : theme::kHover;
  } else if (m_kind == Kind::Tab && isChecked()) {
    back = theme::kHover;
  }
  p.fillRect(r, back);

  if (m_kind == Kind::Tab) {
    // The checked tab's underline is a 3-pixel bar that ends on the bottom row.
    if (isChecked()) p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), theme::kAccent);
    p.setPen(isChecked() ? theme::kAccent : theme::kCaptionText);
    p.setFont(font());
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text());
    return;
  }

  p.setPen(QPen(theme::kCaptionText, 1));
  QPoint c = r.center();
  switch (m_kind) {
    case Kind::Close:
      // Only the close cross is antialiased, with a 1.4 pen, so the other glyphs stay crisp
      // 1-pixel lines.
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(theme::kCaptionText, 1.4));
      p.drawLine(c + QPoint(-5, -5), c + QPoint(5, 5));
      p.drawLine(c + QPoint(-5, 5), c + QPoint(5, -5));
      break;
    case Kind::Maximize:
      p.drawRect(QRect(c.x() - 5, c.y() - 5, 10, 10));
      break;
    case Kind::Restore:
      // An 8x8 box shifted down-left, plus two lines for the corner of the box behind it.
      p.drawRect(QRect(c.x() - 5, c.y() - 3, 8, 8));
      p.drawLine(c.x() - 3, c.y() - 5, c.x() + 5, c.y() - 5);
      p.drawLine(c.x() + 5, c.y() - 5, c.x() + 5, c.y() + 3);
      break;
    case Kind::Minimize:
      p.drawLine(c.x() - 5, c.y() + 1, c.x() + 5, c.y() + 1);
      break;
    // Tab buttons returned above; this case only keeps the switch complete.
    case Kind::Tab:
      break;
  }
}

}  // namespace velmora::ui
