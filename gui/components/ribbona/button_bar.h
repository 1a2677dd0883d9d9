#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>

namespace velmora::platform {
class Hub;
}

namespace velmora::components {

// One button of the bar: text, checked and hover states drawn by hand.
class RibbonButton final : public QAbstractButton {
  Q_OBJECT
 public:
  explicit RibbonButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void nextCheckState() override;

 private:
  bool m_hover = false;
};

// The button bar: thirteen buttons in a row, 25 pixels high. A press sends
// the number registered for that button to the main window through the hub
// (on the GUI thread, so the handler runs at once). The checked state is
// only what the owner sets. GUI thread.
class ButtonBar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kButtonCount = 13;
  static constexpr int kHeight = 25;

  explicit ButtonBar(platform::Hub& hub, QWidget* parent = nullptr);

  void registerMessage(int index, int messageId);
  int registeredMessage(int index) const;
  void setButtonChecked(int index, bool checked);
  void setButtonEnabled(int index, bool enabled);
  RibbonButton* button(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void pressed(int index);

  platform::Hub& m_hub;
  std::array<RibbonButton*, kButtonCount> m_buttons{};
  std::array<int, kButtonCount> m_messages{};
};

// The component's functions, as the main window calls them.
ButtonBar* dll_ShowRibbona(platform::Hub& hub);
void dll_SetRibbonaParent(ButtonBar* bar, QWidget* parent);
void dll_RibbonaRegistMsgID(ButtonBar* bar, int index, int messageId);
void dll_SetButtonChecked(ButtonBar* bar, int index, bool checked);
void dll_SetButtonEnable(ButtonBar* bar, int index, bool enabled);

}  // namespace velmora::components
