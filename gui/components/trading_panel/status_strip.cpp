/*
 * Shows the four texts of a status record in labels, each in its own colour and font, with a
 * fixed-width pair of buttons at the right. setStatus replaces all four at once and hides each
 * label whose text is empty. The constructor applies a default-constructed record, so the strip
 * starts in that record's state. The widget paints its own caption background and bottom border
 * line.
 */
#include "gui/components/trading_panel/status_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "gui/controls/core_text.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace theme = ui::theme;

namespace {

// Underlined is bold plus underline; Normal, and any value the switch does not name, get the plain
// 9-point font.
QFont fontFor(desk::PanelFont font) {
  switch (font) {
    case desk::PanelFont::Bold:
      return theme::songTi(9, true);
    case desk::PanelFont::Underlined: {
      QFont f = theme::songTi(9, true);
      f.setUnderline(true);
      return f;
    }
    case desk::PanelFont::Normal:
      break;
  }
  return theme::songTi(9);
}

void showText(QLabel* label, const std::string& text, int colorRef, desk::PanelFont font) {
  label->setText(ui::coreText(text));
  label->setFont(fontFor(font));
  // A style sheet, not the palette: the panel's sheet would win over a palette.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::readableColorRef(colorRef).name()));
  // Hiding an empty label also drops its 16-pixel spacing, so no gap is left in the row.
  label->setVisible(!text.empty());
}

}  // namespace

StatusStrip::StatusStrip(QWidget* parent)
    : QWidget(parent), m_float(new QPushButton(tr("浮动"), this)), m_hide(new QPushButton(tr("隐藏"), this)) {
  setObjectName("statusStrip");
  setFixedHeight(kHeight);
  // paintEvent fills every pixel, so Qt can skip clearing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 2, 0);
  layout->setSpacing(16);
  for (int i = 0; i < 4; ++i) {
    m_texts[i] = new QLabel(this);
    m_texts[i]->setObjectName(QStringLiteral("statusText%1").arg(i + 1));
    // The labels pass presses on, so a press on a text starts a drag.
    m_texts[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_texts[i]);
  }
  layout->addStretch(1);
  auto* buttons = new QWidget(this);
  buttons->setFixedWidth(kButtonsWidth);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // Both buttons take no focus and share one compact style so that they fit into kButtonsWidth.
  for (QPushButton* b : {m_float, m_hide}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0 4px; min-height: 20px; }"));
    row->addWidget(b);
  }
  m_float->setObjectName("floatButton");
  m_hide->setObjectName("hideButton");
  layout->addWidget(buttons);
  desk::PanelStatusRecord empty;
  setStatus(empty);
}

void StatusStrip::setStatus(const desk::PanelStatusRecord& r) {
  showText(m_texts[0], r.text1, r.colour1, r.font1);
  showText(m_texts[1], r.text2, r.int6, r.font2);
  showText(m_texts[2], r.text3, r.int9, r.font3);
  showText(m_texts[3], r.text4, r.colour4, r.font4);
}

QString StatusStrip::text(int index) const {
  // An index outside 0..3 gives an empty string.
  return index >= 0 && index < 4 ? m_texts[index]->text() : QString();
}

void StatusStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kCaption);
  p.setPen(theme::kBorder);
  // The border is drawn on the last pixel row so it stays inside the widget.
  p.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace velmora::components
