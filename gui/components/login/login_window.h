#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "client/gateway/i_login.h"

class QWidget;

namespace velmora::components {

class LoginDialog;

// The login window object: ILogin over a LoginDialog. Its slots may be
// called from any thread; calls from other threads are queued to the GUI
// thread in the order made and never wait. The handlers run on the GUI
// thread. Create and destroy it on the GUI thread (a last reference dropped
// elsewhere hands the dialog to the GUI thread for deletion).
class LoginWindow final : public gateway::ILogin {
 public:
  LoginWindow();
  ~LoginWindow() override;
  LoginWindow(const LoginWindow&) = delete;
  LoginWindow& operator=(const LoginWindow&) = delete;

  void selectServer(int index) override;
  void bindTradingModeHandler(TradingModeHandler handler) override;
  void enableInput(bool enabled) override;
  void setProgress(int position) override;
  void showStatus(const std::string& text) override;
  void fillServerList(const std::vector<std::string>& labels) override;
  void bindLoginHandler(LoginHandler handler) override;
  void bindRefreshHandler(RefreshHandler handler) override;
  void bindEmptyHandler(EmptyHandler handler) override;
  void returnToInput() override;
  void endAfterSuccess() override;

  // The trading mode the switch shows (1 live, 0 simulated); GUI thread.
  void setTradingMode(int mode);
  LoginDialog* dialog() const { return m_dialog; }

 private:
  // Runs `work` on the dialog's thread: at once when called there.
  void onGui(std::function<void(LoginDialog&)> work);

  LoginDialog* m_dialog;
  std::mutex m_mutex;
  LoginHandler m_login;
  TradingModeHandler m_tradingMode;
  RefreshHandler m_refresh;
  EmptyHandler m_empty;
};

// The component's functions, as the main window calls them.
// Prepares the drawing (fonts, look); once, before the window is created.
void SetPaintmgr();
// A login window offering `userName`; the second text is not used.
std::shared_ptr<LoginWindow> CreatLoginWnd(const std::string& userName, const std::string& unused);
// Modal: returns when the window closes. `shown` is called once, on the GUI
// thread, when the window is on screen. Does nothing for a window that is
// not a LoginWindow.
void ShowLoginWnd(gateway::ILogin& login, QWidget* parent, const std::string& caption,
                  const std::function<void(gateway::ILogin&)>& shown);

}  // namespace velmora::components
