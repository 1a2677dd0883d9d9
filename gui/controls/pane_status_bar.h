#pragma once

#include <QWidget>
#include <vector>

class QLabel;

namespace velmora::ui {

// A status bar of text panes side by side; pane 0 takes the spare width and
// gives way first when the bar is narrow.
class PaneStatusBar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  explicit PaneStatusBar(int paneCount, QWidget* parent = nullptr);

  int paneCount() const { return static_cast<int>(m_panes.size()); }
  void setPaneText(int pane, const QString& text);
  QString paneText(int pane) const;
  // The text as drawn: shortened in the middle ("…") only when even the
  // spare room of the other panes could not hold it.
  QString shownText(int pane) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placePanes();

  std::vector<QLabel*> m_panes;
  std::vector<QString> m_texts;
};

}  // namespace velmora::ui
