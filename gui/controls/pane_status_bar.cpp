#include "gui/controls/pane_status_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

// Widths of panes 1.. when there is room; pane 0 takes the rest.
constexpr int kPaneWidths[] = {0, 190, 190, 210, 150, 250};  // pane 5: the server date and time
constexpr int kMargin = 4;
constexpr int kSpacing = 2;
constexpr int kTextPadding = 14;  // the label's left padding and a little air

}  // namespace

PaneStatusBar::PaneStatusBar(int paneCount, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  for (int i = 0; i < paneCount; ++i) {
    auto* pane = new QLabel(this);
    pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
    pane->setFont(theme::songTi(9));
    pane->setStyleSheet(QStringLiteral("QLabel { color: rgb(%1,%2,%3); padding-left: 6px; }")
                            .arg(theme::kText.red())
                            .arg(theme::kText.green())
                            .arg(theme::kText.blue()));
    m_panes.push_back(pane);
    m_texts.push_back(QString());
  }
}

void PaneStatusBar::setPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= paneCount()) return;
  m_texts[static_cast<std::size_t>(pane)] = text;
  placePanes();
}

QString PaneStatusBar::paneText(int pane) const {
  if (pane < 0 || pane >= paneCount()) return {};
  return m_texts[static_cast<std::size_t>(pane)];
}

QString PaneStatusBar::shownText(int pane) const {
  if (pane < 0 || pane >= paneCount()) return {};
  return m_panes[static_cast<std::size_t>(pane)]->text();
}

void PaneStatusBar::resizeEvent(QResizeEvent*) {
  placePanes();
}

// The connection panes keep their whole text: when the bar is narrow the
// welcome pane gives way first, then the spare room of the other panes,
// and only then are texts shortened (the whole text stays as the tooltip).
void PaneStatusBar::placePanes() {
  const std::size_t count = m_panes.size();
  if (count == 0) return;
  const QFontMetrics metrics(m_panes.front()->font());
  std::vector<int> need(count), wish(count), widths(count);
  for (std::size_t i = 0; i < count; ++i) {
    need[i] = m_texts[i].isEmpty() ? 0 : metrics.horizontalAdvance(m_texts[i]) + kTextPadding;
    const int preferred = i < std::size(kPaneWidths) ? kPaneWidths[i] : 150;
    wish[i] = i == 0 ? need[i] : std::max(preferred, need[i]);
  }
  const int available = std::max(0, width() - 2 * kMargin - kSpacing * static_cast<int>(count - 1));
  int fixed = 0;
  for (std::size_t i = 1; i < count; ++i) fixed += wish[i];
  if (fixed <= available) {
    for (std::size_t i = 1; i < count; ++i) widths[i] = wish[i];
    widths[0] = available - fixed;
  } else {
    // Give back the spare room of panes 1.., the last ones first.
    int over = fixed - available;
    for (std::size_t i = count - 1; i >= 1; --i) {
      const int spare = std::min(over, wish[i] - need[i]);
      widths[i] = wish[i] - spare;
      over -= spare;
    }
    // Still too wide: shorten the texts, the last panes first.
    for (std::size_t i = count - 1; i >= 1 && over > 0; --i) {
      const int cut = std::min(over, widths[i]);
      widths[i] -= cut;
      over -= cut;
    }
    widths[0] = 0;
  }
  int x = kMargin;
  for (std::size_t i = 0; i < count; ++i) {
    QLabel* pane = m_panes[i];
    pane->setGeometry(x, 2, widths[i], kHeight - 4);
    const bool cut = widths[i] < need[i];
    // Cut in the middle: the server's name and its state both stay readable;
    // the last pane (the server clock) loses its label before its time.
    const Qt::TextElideMode mode = i + 1 == count ? Qt::ElideLeft : Qt::ElideMiddle;
    pane->setText(cut ? metrics.elidedText(m_texts[i], mode, std::max(0, widths[i] - kTextPadding)) : m_texts[i]);
    pane->setToolTip(cut ? m_texts[i] : QString());
    pane->setVisible(widths[i] > 0);
    x += widths[i] + kSpacing;
  }
  update();
}

void PaneStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kCaption);
  p.setPen(theme::kGrid);
  p.drawLine(0, 0, width(), 0);
  // A sunken line before every shown pane but the first.
  for (std::size_t i = 1; i < m_panes.size(); ++i) {
    if (!m_panes[i]->isVisible()) continue;
    int x = m_panes[i]->x() - 2;
    p.setPen(QColor(8, 8, 10));
    p.drawLine(x, 4, x, height() - 5);
    p.setPen(theme::kGrid.lighter(140));
    p.drawLine(x + 1, 4, x + 1, height() - 5);
  }
}

}  // namespace velmora::ui
