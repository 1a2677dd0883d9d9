#pragma once

#include <QAbstractButton>

namespace velmora::ui {

// A flat button drawn by hand: the caption's close, maximise/restore and
// minimise boxes, and the caption tab buttons (text).
class CaptionButton final : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Kind { Close, Maximize, Restore, Minimize, Tab };

  explicit CaptionButton(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return m_kind; }
  void setKind(Kind kind);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Kind m_kind;
  bool m_hover = false;
};

}  // namespace velmora::ui
