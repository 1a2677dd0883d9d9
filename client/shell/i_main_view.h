#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "client/foundation/i_message_box.h"
#include "client/gateway/i_login.h"
#include "platform/messages.h"

namespace velmora::shell {

// The main window as its core drives it. The Qt window implements it; the
// headless client and the tests implement it by printing or recording.
// GUI thread only, except showMessage (any thread, as IMessageBox says).
class IMainView : public IMessageBox {
 public:
  virtual void setWindowText(const std::string& text) = 0;

  // The menu bar ("系统", "报表", "关于"), 25 pixels high across the top.
  virtual void createMenuBar() = 0;
  // The button bar below it; button i sends messages[i] through the hub.
  virtual void createButtonBar(std::span<const platform::Msg> messages) = 0;
  virtual void setButtonChecked(int index, bool checked) = 0;

  // The login window component: created with the remembered user name and
  // the trading mode it shows first; shown modally, `shown` is called once
  // when the window is on screen. showLoginWindow returns when it closes.
  virtual std::shared_ptr<gateway::ILogin> createLoginWindow(const std::string& userName, bool live) = 0;
  virtual void showLoginWindow(gateway::ILogin& login, const std::string& caption, std::function<void()> shown) = 0;

  // The caption tab buttons ("  交易", and "  补单" for the operator only) and
  // the upper and lower areas.
  virtual void buildFrame(bool consoleTab) = 0;
  virtual void createStatusBar(int paneCount) = 0;
  virtual void setStatusText(int pane, const std::string& text) = 0;

  virtual void showWindowMaximized() = 0;
  virtual int clientHeight() const = 0;
  // y of the border between the upper and the lower area, in client pixels.
  virtual void layoutAreas(int split) = 0;
  // A system cursor by its classic identifier (32512 arrow, 32514 wait ...).
  virtual void setSystemCursor(int id) = 0;

  // Message box captioned "Velmora" with OK and Cancel; true for OK.
  virtual bool askOkCancel(const std::string& text) = 0;

  // Runs the window's modal loop until endModal() or a confirmed close;
  // kModalLogout when the user logged out (系统 > 注销).
  virtual int runModal() = 0;
  virtual void endModal(int result) = 0;
};

inline constexpr int kModalLogout = 2;

// What the window reports to its core. GUI thread.
class IMainViewEvents {
 public:
  virtual ~IMainViewEvents() = default;
  // The user asked to close; true when the window may close.
  virtual bool onCloseRequested() = 0;
  virtual void onClientResized(int clientHeight) = 0;
  // Caption tab button 0 ("  交易") or 1 ("  补单").
  virtual void onCaptionTab(int index) = 0;
};

}  // namespace velmora::shell
