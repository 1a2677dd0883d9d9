#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/deploy/server_lists.h"
#include "client/foundation/app_config.h"
#include "client/foundation/install_paths.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/desk_busy_state.h"
#include "client/gateway/i_login.h"
#include "client/gateway/login_thread.h"
#include "client/gateway/reply_slots.h"
#include "client/shell/i_main_view.h"
#include "platform/hub.h"

namespace velmora::shell {

// Message numbers under which the decoders deliver replies.
using ReplySlots = desk::ReplySlots;

// The places where the subsystems built later plug into the main window.
// Every hook is optional; an empty one is skipped. All run on the GUI thread
// except shutdownThreadWork, which runs on the shutdown thread.
struct MainWindowHooks {
  // Initialisation, before the login.
  std::function<void()> startUsageReport;
  std::function<void()> startHoravelLaunch;
  // The login handler of the login window: starts the login thread (which
  // works on loginContext()). Empty: a press of the login button does nothing.
  gateway::ILogin::LoginHandler login;
  // True while a login attempt runs; the window waits for it after closing.
  std::function<bool()> loginAttemptRunning;
  // 11080 and the end of a background speed test: the update check, which
  // enables the login window when it ends. Empty: the window is enabled at once.
  std::function<void(gateway::ILogin&)> startUpdateCheck;

  // Initialisation after a successful login, in this order.
  std::function<void(bool live)> chooseKLineEndpoints;
  std::function<void()> buildAccountDataFolder;
  std::function<void()> createTradingPanel;
  std::function<void(bool quoteOnly)> buildConnections;
  std::function<void()> createBoards;
  std::function<void()> createConsole;
  std::function<void()> startShareListThread;
  std::function<bool()> hasProxyTradeConnection;
  std::function<void()> startServerClock;
  std::function<void()> createCharts;
  std::function<void()> loadWatchlist;
  std::function<void()> startReaders;

  // Running.
  std::function<void()> deskTimeoutTick;                      // timer 1
  std::function<void()> showTradingDesk;                      // caption tab "  交易"
  std::function<void()> toggleConsole;                        // caption tab "  补单"
  std::function<void(int role, int state)> connectionNotice;  // trading panel notices of 11102
  // After the server accepted a new password; the profile already holds it.
  std::function<void(const std::string& newPassword)> passwordChanged;
  // The market (role name) of the contract the chart windows show; empty
  // while they show none. The depth display (1030, 1029) switches its depth
  // connection.
  std::function<std::string()> chartMarket;
  // A contract pick or a board selection: the contract the charts show.
  std::function<void(const std::string& code)> showChartContract;
  // A board row was selected (the code; empty when the selection was
  // cleared); called again when the selected row's quote changes.
  std::function<void(const std::string& code)> boardSelection;
  // The A-share codes the HTTP real-time poller fetches (11122), sorted.
  std::function<void(const std::vector<std::string>& codes)> setRealtimeCodes;
  // Codes of the open positions: their A-share codes are always polled.
  std::function<std::vector<std::string>()> heldPositionCodes;
  // A quote of the code reached the store: a position in it takes its
  // floating profit from the new last price.
  std::function<void(const std::string& code)> positionQuote;

  // Shutdown, in this order.
  std::function<void()> saveWatchlist;
  std::function<void()> savePendingProxyOrders;
  std::function<void()> shutdownThreadWork;  // stops the clock and the readers
  std::function<void()> stopQuoteServices;   // then the HTTP threads, on the same thread
  std::function<void()> stopAllConnections;  // also used by the outdated-client notice
};

// Status-bar pane text of message 11102 (role 3, 4, 5; state as in
// connection_states.h). Nothing for roles and states that show nothing.
struct StatusPaneText {
  int pane = 0;
  std::string text;
};
std::optional<StatusPaneText> connectionStatusText(int role, int state, bool versionNoticeShown);

inline constexpr const char* kCloseQuestion = "您确定要关闭程序吗？";
inline constexpr const char* kOutdatedClientText = "发现新版本，请重新运行程序！";
inline constexpr int kStatusPaneCount = 6;
inline constexpr int kTimerTimeouts = 1;
inline constexpr int kTimerPolledQuotes = 2;

// The core of the main window: runs the login, owns the server lists and the
// start-up and shutdown sequences, and handles the window's own messages.
// Lives on the GUI thread; threads reach it only through the hub.
class CKavendoDlg final : public IMainViewEvents {
 public:
  struct Deps {
    platform::Hub& hub;
    IMainView& view;
    InstallPaths paths;
    gateway::ConnectionStates& connectionStates;
    MainWindowHooks hooks;
    deploy::ServerLists::SpeedTestLauncher speedTestLauncher;  // empty: the installed program
  };

  explicit CKavendoDlg(Deps deps);
  ~CKavendoDlg() override;
  CKavendoDlg(const CKavendoDlg&) = delete;
  CKavendoDlg& operator=(const CKavendoDlg&) = delete;

  // The whole life of the window: initialisation, login, the modal loop,
  // shutdown. 0 when the login was abandoned.
  int run();

  // The steps of run(), public so that the tests can drive them.
  void initBeforeLogin();  // steps 1-7
  bool runLogin();         // steps 8-9: true after a successful login
  void initAfterLogin();   // steps 10-15
  void shutdown();

  // Split between the upper and the lower area for a client height.
  static int splitPosition(int clientHeight) { return clientHeight >= 480 ? clientHeight - 380 : 100; }

  // IMainViewEvents
  bool onCloseRequested() override;
  void onClientResized(int clientHeight) override;
  void onCaptionTab(int index) override;

  // What the login thread works on: login result, quote-only flag, the
  // remembered server indexes, Config.ini, the user folder, the server list.
  gateway::LoginContext& loginContext() { return m_loginContext; }
  std::atomic<int>& loginResult() { return m_loginContext.loginResult; }
  ReplySlots& replySlots() { return m_replySlots; }
  desk::DeskBusyState& deskBusyState() { return m_deskBusy; }
  const std::string& today() const { return m_today; }
  const std::optional<std::string>& rememberedUserName() const { return m_rememberedUser; }
  deploy::ServerLists& serverLists() { return *m_serverLists; }
  const InstallPaths& paths() const { return m_paths; }
  bool versionNoticeShown() const { return m_versionNoticeShown; }
  MainWindowHooks& hooks() { return m_hooks; }
  platform::Hub& hub() { return m_hub; }
  IMainView& view() { return m_view; }

 private:
  void registerHandlers();
  int onConnectionState(int role, int state);
  int onOutdatedClient();
  void sendInitialStates();

  platform::Hub& m_hub;
  IMainView& m_view;
  InstallPaths m_paths;
  gateway::ConnectionStates& m_states;
  MainWindowHooks m_hooks;

  AppConfig m_config;
  gateway::LoginContext m_loginContext;
  ReplySlots m_replySlots;
  desk::DeskBusyState m_deskBusy{&m_view};
  std::string m_today;
  std::optional<std::string> m_rememberedUser;
  std::atomic<bool> m_versionNoticeShown{false};
  bool m_timersRunning = false;
  // Logged in with the proxy servers: the console is the operator's.
  bool m_operatorLogin = false;

  std::shared_ptr<deploy::ServerLists> m_serverLists;
  std::shared_ptr<gateway::ILogin> m_login;
};

}  // namespace velmora::shell
