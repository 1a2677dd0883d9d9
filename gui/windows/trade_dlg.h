#pragma once

#include <QPoint>
#include <QWidget>

#include "client/desk/trade_panel_contract.h"

namespace velmora::components {
class TradingPanel;
}

namespace velmora::ui {

class FrameWindow;

// The host of the trading panel: a child of the main window that keeps the
// panel sized to itself and lets it be hidden, floated as a window of its
// own and docked again. While floating it can be dragged by the panel's top
// strip; Escape never closes it. GUI thread.
class CTradeDlg final : public QWidget {
  Q_OBJECT
 public:
  enum State : int { Hidden = -1, Floating = 0, Docked = 1 };
  // Presses within this many pixels of the top drag a floating host, except
  // in the rightmost kDragRightMargin pixels (the panel's own buttons there).
  static constexpr int kDragStripHeight = 30;
  static constexpr int kDragRightMargin = 80;
  // A floating host starts this far above the bottom of the main window's client area.
  static constexpr int kFloatLift = 100;

  CTradeDlg(FrameWindow& mainWindow, desk::ITradePanelHost* host);
  ~CTradeDlg() override;

  desk::ITradePanel& panel();
  components::TradingPanel& panelWidget() { return *m_panel; }
  void setHost(desk::ITradePanelHost* host);

  int state() const { return m_state; }
  // "隐藏": hidden, the main window lays out without it.
  void hidePanel();
  // "浮动": docked -> floating, floating -> docked; nothing while hidden.
  void toggleFloating();
  // Back in the main window's lower area, whatever the state.
  void showDocked();

 signals:
  // The main window re-lays out its client area on every change.
  void stateChanged(int state);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setState(State state);
  void becomeChild();
  void becomeFloating();

  FrameWindow& m_main;
  components::TradingPanel* m_panel;
  State m_state = Docked;
  bool m_dragging = false;
  QPoint m_pressPoint;
  QPoint m_pressPosition;
};

}  // namespace velmora::ui
