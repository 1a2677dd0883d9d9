#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

namespace velmora::ui {

class CaptionButton;

// A top-level window that draws its own frame: a 38-pixel caption and
// 8-pixel borders around the client area, caption buttons at the right
// (close, maximise/restore, minimise) and caption tab buttons at the left.
// Dragging the caption moves the window, dragging a border resizes it.
class FrameWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCaptionHeight = 38;
  static constexpr int kBorder = 8;
  static constexpr QSize kMinimumSize{600, 300};

  enum class Hit { Client, Caption, Close, Maximize, Minimize, Left, Right, Bottom, BottomLeft, BottomRight };

  explicit FrameWindow(QWidget* parent = nullptr);

  // The client area inside the frame, in window coordinates.
  QRect clientRect() const;

  // Where a point of a window of `size` falls. Borders do not resize a
  // maximised window; there they count as client.
  static Hit hitTest(QSize size, QPoint point, bool maximized, const QRect& closeBox, const QRect& maximizeBox,
                     const QRect& minimizeBox);

  CaptionButton* closeButton() const { return m_close; }
  CaptionButton* maximizeButton() const { return m_maximize; }
  CaptionButton* minimizeButton() const { return m_minimize; }
  // Adds a checkable tab button to the caption, after the earlier ones.
  CaptionButton* addCaptionTab(const QString& text);

 protected:
  // Called after the window was minimised.
  virtual void windowMinimized() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Hit hitAt(QPoint p) const;
  void placeCaptionWidgets();
  void toggleMaximized();

  CaptionButton* m_close;
  CaptionButton* m_maximize;
  CaptionButton* m_minimize;
  std::vector<CaptionButton*> m_tabs;

  // Fallback drag when the platform cannot move or resize for us.
  Hit m_dragHit = Hit::Client;
  QPoint m_dragStart;
  QRect m_dragGeometry;
};

}  // namespace velmora::ui
