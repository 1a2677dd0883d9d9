#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "client/shell/i_main_view.h"
#include "platform/plain_loop_dispatcher.h"

namespace velmora::cli {

// The login window of the headless client: no window, the credentials come
// from the command line. Status texts go to stderr. Any thread.
class ConsoleLogin final : public gateway::ILogin {
 public:
  using Log = std::function<void(const std::string&)>;
  explicit ConsoleLogin(Log log) : m_log(std::move(log)) {}

  void selectServer(int) override {}
  void bindTradingModeHandler(TradingModeHandler) override {}
  void enableInput(bool) override {}
  void setProgress(int) override {}
  void showStatus(const std::string& text) override;
  void fillServerList(const std::vector<std::string>&) override {}
  void bindLoginHandler(LoginHandler handler) override { m_login = std::move(handler); }
  void bindRefreshHandler(RefreshHandler) override {}
  void bindEmptyHandler(EmptyHandler) override {}
  void returnToInput() override { finish(false); }
  void endAfterSuccess() override { finish(true); }

  // Presses the login button once; false when the handler refused.
  bool press(const std::string& user, const std::string& password, int serverIndex);
  // Until the attempt ended: true for success.
  std::optional<bool> outcome() const;
  std::string lastStatus() const;

 private:
  void finish(bool success);

  Log m_log;
  LoginHandler m_login;
  mutable std::mutex m_mutex;
  std::optional<bool> m_outcome;
  std::string m_lastStatus;
};

// The main window of the headless client: pane texts and boxes to stderr;
// the modal loop is the plain dispatcher's loop. GUI thread, except
// showMessage.
class ConsoleView final : public shell::IMainView {
 public:
  struct LoginRequest {
    std::string user;
    std::string password;
    int serverIndex = 0;
  };

  // `log` takes one line for stderr; any thread.
  ConsoleView(platform::PlainLoopDispatcher& loop, LoginRequest request, ConsoleLogin::Log log)
      : m_loop(loop), m_request(std::move(request)), m_log(std::move(log)) {}

  void showMessage(const std::string& text) override;
  void setWindowText(const std::string&) override {}
  void createMenuBar() override {}
  void createButtonBar(std::span<const platform::Msg>) override {}
  void setButtonChecked(int, bool) override {}
  std::shared_ptr<gateway::ILogin> createLoginWindow(const std::string& userName, bool live) override;
  // Presses login at once and dispatches until the attempt has ended.
  void showLoginWindow(gateway::ILogin& login, const std::string& caption, std::function<void()> shown) override;
  void buildFrame(bool) override {}
  void createStatusBar(int) override {}
  void setStatusText(int pane, const std::string& text) override;
  void showWindowMaximized() override {}
  int clientHeight() const override { return 1000; }
  void layoutAreas(int) override {}
  void setSystemCursor(int) override {}
  // Printed as {"box":...} and answered with the default button (OK).
  bool askOkCancel(const std::string& text) override;
  int runModal() override;
  void endModal(int result) override;

  const ConsoleLogin* login() const { return m_login.get(); }
  // Boxes go to this printer as JSON lines (stdout); without one to the log.
  void setBoxPrinter(ConsoleLogin::Log print) { m_printBox = std::move(print); }

 private:
  platform::PlainLoopDispatcher& m_loop;
  LoginRequest m_request;
  ConsoleLogin::Log m_log;
  ConsoleLogin::Log m_printBox;
  std::shared_ptr<ConsoleLogin> m_login;
  std::atomic<int> m_result{0};
};

}  // namespace velmora::cli
