#pragma once

#include <QWidget>

#include "client/desk/trade_panel_contract.h"

class QLabel;
class QPushButton;

namespace velmora::components {

// The panel's top strip: the four texts of the status record, each in its
// colour and font, and at the right the "浮动" and "隐藏" buttons. The host
// drags a floating panel by this strip, outside the buttons. GUI thread.
class StatusStrip final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 28;
  // The buttons keep to the rightmost pixels that the drag leaves alone.
  static constexpr int kButtonsWidth = 78;

  explicit StatusStrip(QWidget* parent = nullptr);

  void setStatus(const desk::PanelStatusRecord& record);
  QString text(int index) const;  // 0..3
  QPushButton* floatButton() const { return m_float; }
  QPushButton* hideButton() const { return m_hide; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_texts[4];
  QPushButton* m_float;
  QPushButton* m_hide;
};

}  // namespace velmora::components
