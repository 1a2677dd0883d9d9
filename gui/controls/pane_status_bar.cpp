#include "gui/controls/pane_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

// Fixed widths of panes 1..; pane 0 stretches.
constexpr int kPaneWidths[] = {0, 190, 190, 210, 150, 250};  // pane 5: the server date and time

}  // namespace

PaneStatusBar::PaneStatusBar(int paneCount, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  for (int i = 0; i < paneCount; ++i) {
    auto* pane = new QLabel(this);
    pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
    pane->setFont(theme::songTi(9));
    pane->setStyleSheet(QStringLiteral("QLabel { color: rgb(%1,%2,%3); padding-left: 6px; }")
                            .arg(theme::kText.red())
                            .arg(theme::kText.green())
                            .arg(theme::kText.blue()));
    int width = i < static_cast<int>(std::size(kPaneWidths)) ? kPaneWidths[i] : 150;
    if (i == 0) {
      layout->addWidget(pane, 1);
    } else {
      pane->setFixedWidth(width);
      layout->addWidget(pane);
    }
    m_panes.push_back(pane);
  }
}

void PaneStatusBar::setPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= paneCount()) return;
  m_panes[static_cast<std::size_t>(pane)]->setText(text);
}

QString PaneStatusBar::paneText(int pane) const {
  if (pane < 0 || pane >= paneCount()) return {};
  return m_panes[static_cast<std::size_t>(pane)]->text();
}

void PaneStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kCaption);
  p.setPen(theme::kGrid);
  p.drawLine(0, 0, width(), 0);
  // A sunken line before every pane but the first.
  for (std::size_t i = 1; i < m_panes.size(); ++i) {
    int x = m_panes[i]->x() - 2;
    p.setPen(QColor(8, 8, 10));
    p.drawLine(x, 4, x, height() - 5);
    p.setPen(theme::kGrid.lighter(140));
    p.drawLine(x + 1, 4, x + 1, height() - 5);
  }
}

}  // namespace velmora::ui
