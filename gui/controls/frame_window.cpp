/*
 * A frameless top-level window that draws its own caption and border and moves, resizes and
 * maximises itself. hitTest is a pure function that places a point on a caption box, the caption
 * strip, a border edge or the client area; hitAt feeds it the live geometry. A press asks the
 * platform for a system move or resize. Only when that is refused does the window record
 * m_dragHit, the start point and the geometry, and mouseMoveEvent then moves or resizes by hand
 * until release sets the hit back to Client. placeCaptionWidgets runs on every resize and on every
 * added tab.
 */
#include "gui/controls/frame_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "gui/controls/caption_button.h"
#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

constexpr int kTitleWidth = 92;

// There is no top edge, because the top lies in the caption; every other hit maps to no edge.
Qt::Edges edgesOf(FrameWindow::Hit hit) {
  switch (hit) {
    case FrameWindow::Hit::Left:
      return Qt::LeftEdge;
    case FrameWindow::Hit::Right:
      return Qt::RightEdge;
    case FrameWindow::Hit::Bottom:
      return Qt::BottomEdge;
    case FrameWindow::Hit::BottomLeft:
      return Qt::BottomEdge | Qt::LeftEdge;
    case FrameWindow::Hit::BottomRight:
      return Qt::BottomEdge | Qt::RightEdge;
    default:
      return {};
  }
}

Qt::CursorShape cursorOf(FrameWindow::Hit hit) {
  switch (hit) {
    case FrameWindow::Hit::Left:
    case FrameWindow::Hit::Right:
      return Qt::SizeHorCursor;
    case FrameWindow::Hit::Bottom:
      return Qt::SizeVerCursor;
    case FrameWindow::Hit::BottomLeft:
      return Qt::SizeBDiagCursor;
    case FrameWindow::Hit::BottomRight:
      return Qt::SizeFDiagCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

FrameWindow::FrameWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_close(new CaptionButton(CaptionButton::Kind::Close, this)),
      m_maximize(new CaptionButton(CaptionButton::Kind::Maximize, this)),
      m_minimize(new CaptionButton(CaptionButton::Kind::Minimize, this)) {
  setMinimumSize(kMinimumSize);
  setMouseTracking(true);
  // paintEvent fills every pixel, so Qt may skip erasing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_close->setObjectName("captionClose");
  m_maximize->setObjectName("captionMaximize");
  m_minimize->setObjectName("captionMinimize");
  connect(m_close, &QAbstractButton::clicked, this, [this] { close(); });
  connect(m_maximize, &QAbstractButton::clicked, this, [this] { toggleMaximized(); });
  connect(m_minimize, &QAbstractButton::clicked, this, [this] { showMinimized(); });
}

QRect FrameWindow::clientRect() const {
  // The client area is inset by kBorder on the left, right and bottom, and begins below the
  // caption.
  return QRect(kBorder, kCaptionHeight, width() - 2 * kBorder, height() - kCaptionHeight - kBorder);
}

FrameWindow::Hit FrameWindow::hitTest(QSize size, QPoint p, bool maximized, const QRect& closeBox,
                                      const QRect& maximizeBox, const QRect& minimizeBox) {
  // Order matters: the boxes lie inside the caption strip, and the caption is tested before the
  // edges, so the top corners move the window rather than resize it. A maximised window has no
  // resize edges.
  if (closeBox.contains(p)) return Hit::Close;
  if (maximizeBox.contains(p)) return Hit::Maximize;
  if (minimizeBox.contains(p)) return Hit::Minimize;
  if (p.y() < kCaptionHeight) return Hit::Caption;
  if (maximized) return Hit::Client;
  bool left = p.x() < kBorder;
  bool right = p.x() >= size.width() - kBorder;
  bool bottom = p.y() >= size.height() - kBorder;
  // Corners come before single edges, so the bottom-left corner gives a diagonal resize, not a
  // plain bottom one.
  if (bottom && left) return Hit::BottomLeft;
  if (bottom && right) return Hit::BottomRight;
  if (bottom) return Hit::Bottom;
  if (left) return Hit::Left;
  if (right) return Hit::Right;
  return Hit::Client;
}

FrameWindow::Hit FrameWindow::hitAt(QPoint p) const {
  return hitTest(size(), p, isMaximized(), m_close->geometry(), m_maximize->geometry(), m_minimize->geometry());
}

CaptionButton* FrameWindow::addCaptionTab(const QString& text) {
  auto* tab = new CaptionButton(CaptionButton::Kind::Tab, this);
  tab->setText(text);
  tab->setCheckable(true);
  // The index is read before the push, so the first tab is "captionTab0".
  tab->setObjectName(QStringLiteral("captionTab%1").arg(m_tabs.size()));
  m_tabs.push_back(tab);
  placeCaptionWidgets();
  tab->show();
  return tab;
}

void FrameWindow::placeCaptionWidgets() {
  const int top = 4;
  const int h = kCaptionHeight - 8;
  int x = width() - kBorder;
  // The boxes are laid out right to left, close, maximise then minimise, 40 pixels each; the tabs
  // follow the title area with 2-pixel gaps, so a 64-wide tab puts the next one 66 pixels on.
  for (CaptionButton* b : {m_close, m_maximize, m_minimize}) {
    x -= 40;
    b->setGeometry(x, top, 40, h);
  }
  int tx = kBorder + kTitleWidth;
  for (CaptionButton* tab : m_tabs) {
    int w = tab->sizeHint().width();
    tab->setGeometry(tx, top, w, h);
    tx += w + 2;
  }
}

void FrameWindow::toggleMaximized() {
  if (isMaximized()) {
    showNormal();
  } else {
    showMaximized();
  }
}

void FrameWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kBorder);
  p.fillRect(QRect(0, 0, width(), kCaptionHeight), theme::kCaption);
  p.fillRect(clientRect(), theme::kClient);
  // The mark and the title.
  QRect mark(kBorder + 2, (kCaptionHeight - 18) / 2, 18, 18);
  theme::drawCaptionMark(p, mark, QRect(mark.right() + 6, 0, kTitleWidth - 26, kCaptionHeight), windowTitle());
  p.setPen(theme::kGrid);
  p.drawLine(0, kCaptionHeight - 1, width(), kCaptionHeight - 1);
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
  placeCaptionWidgets();
  QWidget::resizeEvent(event);
}

void FrameWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  Hit hit = hitAt(event->position().toPoint());
  QWindow* window = windowHandle();
  if (hit == Hit::Caption) {
    // When the system takes the move or resize, no manual state is kept; when it refuses, the code
    // falls through to record a manual drag.
    if (window && window->startSystemMove()) return;
  } else if (Qt::Edges edges = edgesOf(hit); edges) {
    if (window && window->startSystemResize(edges)) return;
  } else {
    return QWidget::mousePressEvent(event);
  }
  m_dragHit = hit;
  m_dragStart = event->globalPosition().toPoint();
  m_dragGeometry = geometry();
}

void FrameWindow::mouseMoveEvent(QMouseEvent* event) {
  // Client means no manual drag is running. Because of mouse tracking, this only shows the resize
  // cursor over an edge.
  if (m_dragHit == Hit::Client) {
    setCursor(cursorOf(hitAt(event->position().toPoint())));
    return QWidget::mouseMoveEvent(event);
  }
  QPoint delta = event->globalPosition().toPoint() - m_dragStart;
  QRect g = m_dragGeometry;
  switch (m_dragHit) {
    case Hit::Caption:
      // A manual caption drag shifts the recorded geometry by the pointer's travel, and does
      // nothing while maximised.
      if (!isMaximized()) move(g.topLeft() + delta);
      return;
    case Hit::Left:
    case Hit::BottomLeft:
      // The left edge is clamped against the recorded right edge, so a narrowing drag stops at
      // about the minimum width.
      g.setLeft(std::min(g.left() + delta.x(), g.right() - kMinimumSize.width()));
      break;
    case Hit::Right:
    case Hit::BottomRight:
      g.setRight(g.right() + delta.x());
      break;
    default:
      break;
  }
  // The vertical part is applied apart from the switch, for all three bottom hits.
  if (m_dragHit == Hit::Bottom || m_dragHit == Hit::BottomLeft || m_dragHit == Hit::BottomRight) {
    g.setBottom(g.bottom() + delta.y());
  }
  setGeometry(g);
}

void FrameWindow::mouseReleaseEvent(QMouseEvent* event) {
  // Release ends any manual drag, so later moves only update the cursor.
  m_dragHit = Hit::Client;
  QWidget::mouseReleaseEvent(event);
}

void FrameWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && hitAt(event->position().toPoint()) == Hit::Caption) {
    toggleMaximized();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // The maximise box shows Restore while the window is maximised, and Maximize otherwise.
    m_maximize->setKind(isMaximized() ? CaptionButton::Kind::Restore : CaptionButton::Kind::Maximize);
    if (isMinimized()) windowMinimized();
  } else if (event->type() == QEvent::WindowTitleChange) {
    // The title is painted in the caption, so a new title needs a repaint.
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace velmora::ui
