#pragma once

#include <QWidget>
#include <vector>

class QLabel;

namespace velmora::ui {

// A status bar of text panes side by side; pane 0 takes the spare width.
class PaneStatusBar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  explicit PaneStatusBar(int paneCount, QWidget* parent = nullptr);

  int paneCount() const { return static_cast<int>(m_panes.size()); }
  void setPaneText(int pane, const QString& text);
  QString paneText(int pane) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QLabel*> m_panes;
};

}  // namespace velmora::ui
