#include "client/shell/kavendo_dlg.h"

#include <ctime>
#include <thread>

#include "client/foundation/encrypted_text_file.h"
#include "client/foundation/usr_config.h"
#include "platform/log.h"

namespace velmora::shell {

namespace {

using platform::Message;
using platform::Msg;
using namespace std::chrono_literals;

constexpr auto kShutdownWait = 5000ms;
// Speed tests bound their own run time; this only keeps a stuck program
// from holding the exit for ever.
constexpr auto kServerListsWait = 30000ms;
// Longer than an attempt's own time-outs (connect, 300 polls of 10 ms).
constexpr auto kLoginAttemptWait = 10000ms;

template <class F, class... Args>
void call(const F& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

std::string todayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16] = {};
  std::strftime(buffer, sizeof buffer, "%y%m%d", &local);
  return std::string("20") + buffer;
}

}  // namespace

std::optional<StatusPaneText> connectionStatusText(int role, int state, bool versionNoticeShown) {
  const char* server = nullptr;
  switch (role) {
    case gateway::kRoleTrade:
      server = "交易服务器";
      break;
    case gateway::kRoleQuery:
      server = "查询服务器";
      break;
    case gateway::kRoleProxyTrade:
      server = "代理交易服务器";
      break;
    default:
      return std::nullopt;
  }
  int pane = role - 2;
  std::string prefix = std::string(server) + "：";
  switch (state) {
    case gateway::kConnecting:
      return StatusPaneText{pane, prefix + "正在连接"};
    case gateway::kLoggedIn:
      return StatusPaneText{pane, prefix + "连接成功"};
    case gateway::kForcedOut:
      return StatusPaneText{pane, prefix + "强制退出"};
    case gateway::kNoAccount:
      return StatusPaneText{pane, "未开户"};
    case gateway::kLost:
      return StatusPaneText{pane, prefix + (versionNoticeShown ? "强制退出" : "正在重连")};
    default:
      return std::nullopt;
  }
}

CKavendoDlg::CKavendoDlg(Deps deps)
    : m_hub(deps.hub),
      m_view(deps.view),
      m_paths(std::move(deps.paths)),
      m_states(deps.connectionStates),
      m_hooks(std::move(deps.hooks)),
      m_config(m_paths.binDir + "Config.ini") {
  m_serverLists = deploy::ServerLists::create(deploy::ServerLists::Deps{
      m_hub, m_view, m_paths, m_loginContext.loginResult, m_loginContext.serveListIndexAnalog,
      m_loginContext.serveListIndexTrue, std::move(deps.speedTestLauncher), [this](gateway::ILogin& login) {
        if (m_hooks.startUpdateCheck) {
          m_hooks.startUpdateCheck(login);
        } else {
          login.setProgress(100);
          login.enableInput(true);
        }
      }});
  m_loginContext.config = &m_config;
  m_loginContext.usrDir = m_paths.usrDir;
  m_loginContext.messageBox = &m_view;
  // The entries of the last parse belong to the current mode, the only one
  // the login window offers.
  m_loginContext.serverList = [lists = m_serverLists](bool) { return lists->connectionTexts(); };
}

CKavendoDlg::~CKavendoDlg() {
  for (Msg id :
       {Msg::SetCursor, Msg::SpeedTestDone, Msg::StartUpdateCheck, Msg::ConnectionState, Msg::OutdatedClient}) {
    m_hub.off(id);
  }
  for (Msg id : platform::kIgnoredMessages) m_hub.off(id);
  if (m_timersRunning) {
    m_hub.killTimer(kTimerTimeouts);
    m_hub.killTimer(kTimerPolledQuotes);
  }
}

int CKavendoDlg::run() {
  initBeforeLogin();
  if (!runLogin()) return 0;
  initAfterLogin();
  int result = m_view.runModal();
  shutdown();
  return result;
}

void CKavendoDlg::registerHandlers() {
  m_hub.on(Msg::SetCursor, [this](const Message& m) {
    m_view.setSystemCursor(static_cast<int>(m.wparam()));
    return 0;
  });
  m_hub.on(Msg::SpeedTestDone, [this](const Message& m) {
    if (const auto* ref = m.payload<deploy::LoginWindowRef>(); ref && ref->login) {
      m_serverLists->onSpeedTestDone(*ref->login);
    }
    return 0;
  });
  m_hub.on(Msg::StartUpdateCheck, [this](const Message& m) {
    if (const auto* ref = m.payload<deploy::LoginWindowRef>(); ref && ref->login) {
      if (m_hooks.startUpdateCheck) {
        m_hooks.startUpdateCheck(*ref->login);
      } else {
        ref->login->setProgress(100);
        ref->login->enableInput(true);
      }
    }
    return 0;
  });
  m_hub.on(Msg::ConnectionState, [this](const Message& m) {
    return onConnectionState(static_cast<int>(m.wparam()), static_cast<int>(m.lparam()));
  });
  m_hub.on(Msg::OutdatedClient, [this](const Message&) { return onOutdatedClient(); });
  for (Msg id : platform::kIgnoredMessages) {
    m_hub.on(id, [](const Message&) { return 0; });
  }
}

void CKavendoDlg::initBeforeLogin() {
  // 1. The window's own messages, then its caption.
  registerHandlers();
  m_view.setWindowText(kAppCaption);
  // 2.
  call(m_hooks.startUsageReport);
  call(m_hooks.startHoravelLaunch);
  // 3.
  m_replySlots.setStartValues();
  m_today = todayText();
  // 4-6. The About item lives in the menu bar's "关于" menu.
  m_view.createMenuBar();
  m_view.createButtonBar(platform::kButtonBarMessages);
  m_view.setButtonChecked(0, true);
  // 7.
  m_loginContext.loginResult = -2;
  std::string keyProblem;
  std::string configProblem = m_config.fileProblem();
  if (!configProblem.empty()) m_view.showMessage(configProblem + ".");
  if (auto key = m_config.containerKey(&keyProblem)) {
    std::string usrProblem;
    UsrConfig usr = UsrConfig::load(EncryptedTextFile(*key), m_paths.usrDir + kUsrConfigFileName, &usrProblem);
    if (!usrProblem.empty()) m_view.showMessage(usrProblem);
    m_rememberedUser = usr.userName;
    m_loginContext.serveListIndexAnalog = usr.serveListIndexAnalog;
    m_loginContext.serveListIndexTrue = usr.serveListIndexTrue;
  } else if (configProblem.empty()) {
    // Every encrypted file of the installation needs the key: say so once,
    // before the login window shows what fails for want of it.
    bool missing = m_config.readString("security", "ContainerKey", "").empty();
    // The setting's own name stays, so that it can be found in the file.
    m_view.showMessage("配置文件 " + m_config.path() +
                       (missing ? " 缺少容器密钥（[security] 节的 ContainerKey 项）"
                                : " 中的容器密钥（[security] 节的 ContainerKey 项）不是64位十六进制数字") +
                       "。\n没有容器密钥，服务器列表和用户设置（usrcfg.ini）都无法读写。");
  }
}

bool CKavendoDlg::runLogin() {
  m_login = m_view.createLoginWindow(m_rememberedUser.value_or(""), m_serverLists->isLive());
  m_login->bindTradingModeHandler(
      [this](gateway::ILogin&, int mode, int index) { m_serverLists->switchTradingMode(m_login, mode, index); });
  m_login->bindLoginHandler(
      [this](gateway::ILogin& login, const std::string& user, const std::string& password, int index) {
        return m_hooks.login ? m_hooks.login(login, user, password, index) : false;
      });
  m_login->bindRefreshHandler([this](gateway::ILogin&) { m_serverLists->refresh(m_login); });
  m_login->bindEmptyHandler([] {});
  m_view.showLoginWindow(*m_login, std::string(kAppCaption) + "客户端登录",
                         [this] { m_serverLists->startLoad(m_login); });
  // Decided when the window closed: an attempt that succeeds after the user
  // closed the window does not open the main window.
  bool succeeded = m_loginContext.loginResult == 1;
  // The workers may still ask for a message box: keep dispatching for them.
  m_serverLists->finish(kServerListsWait);
  if (m_hooks.loginAttemptRunning) {
    m_hub.waitDispatching([this] { return !m_hooks.loginAttemptRunning(); }, kLoginAttemptWait);
  }
  if (!succeeded) m_loginContext.loginResult = -2;
  return succeeded;
}

void CKavendoDlg::initAfterLogin() {
  bool quoteOnly = m_loginContext.quoteOnly != 0;
  // 10.
  call(m_hooks.chooseKLineEndpoints, m_serverLists->isLive() && !quoteOnly);
  call(m_hooks.buildAccountDataFolder);
  call(m_hooks.createTradingPanel);
  // 11.
  call(m_hooks.buildConnections, quoteOnly);
  // 12.
  m_operatorLogin = !quoteOnly && m_hooks.hasProxyTradeConnection && m_hooks.hasProxyTradeConnection();
  m_view.buildFrame(m_operatorLogin);
  call(m_hooks.createBoards);
  call(m_hooks.createConsole);
  call(m_hooks.startShareListThread);
  if (quoteOnly) m_states.setAll(gateway::kNoAccount);
  m_view.createStatusBar(kStatusPaneCount);
  sendInitialStates();
  call(m_hooks.startServerClock);
  call(m_hooks.createCharts);
  // 13.
  call(m_hooks.loadWatchlist);
  call(m_hooks.startReaders);
  // 14.
  m_view.showWindowMaximized();
  m_hub.setTimer(kTimerTimeouts, 1000ms, [this] { call(m_hooks.deskTimeoutTick); });
  m_hub.setTimer(kTimerPolledQuotes, 3000ms, [this] { m_hub.send(Msg::RefreshPolledQuotes); });
  m_timersRunning = true;
  // 15.
  onClientResized(m_view.clientHeight());
}

void CKavendoDlg::sendInitialStates() {
  m_hub.send(Msg::ConnectionState, gateway::kRoleTrade, m_states.trade.load());
  m_hub.send(Msg::ConnectionState, gateway::kRoleQuery, m_states.query.load());
  // After a quote-only login the third pane says "未开户" as well, although
  // no third connection exists.
  bool third =
      m_loginContext.quoteOnly != 0 || (m_hooks.hasProxyTradeConnection ? m_hooks.hasProxyTradeConnection() : false);
  if (third) m_hub.send(Msg::ConnectionState, gateway::kRoleProxyTrade, m_states.proxyTrade.load());
}

int CKavendoDlg::onConnectionState(int role, int state) {
  if (auto pane = connectionStatusText(role, state, m_versionNoticeShown)) {
    platform::log::info("connection " + std::to_string(role) + " state " + std::to_string(state) + ": " + pane->text);
    m_view.setStatusText(pane->pane, pane->text);
    call(m_hooks.connectionNotice, role, state);
  }
  return 0;
}

int CKavendoDlg::onOutdatedClient() {
  if (m_versionNoticeShown) return 0;
  // Marked before the box: its loop dispatches, and a second notice must
  // find the mark.
  m_versionNoticeShown = true;
  call(m_hooks.stopAllConnections);
  m_view.showMessage(kOutdatedClientText);
  return 0;
}

bool CKavendoDlg::onCloseRequested() {
  return m_view.askOkCancel(kCloseQuestion);
}

void CKavendoDlg::onClientResized(int clientHeight) {
  m_view.layoutAreas(splitPosition(clientHeight));
}

void CKavendoDlg::onCaptionTab(int index) {
  if (index == 0) {
    call(m_hooks.showTradingDesk);
  } else if (index == 1 && m_operatorLogin) {
    call(m_hooks.toggleConsole);
  }
}

void CKavendoDlg::shutdown() {
  if (m_timersRunning) {
    m_hub.killTimer(kTimerTimeouts);
    m_hub.killTimer(kTimerPolledQuotes);
    m_timersRunning = false;
  }
  call(m_hooks.saveWatchlist);
  call(m_hooks.savePendingProxyOrders);

  // Readers may be blocked in a send to this thread: keep dispatching while
  // the shutdown thread stops them.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([work = m_hooks.shutdownThreadWork, quotes = m_hooks.stopQuoteServices, done] {
    if (work) work();
    if (quotes) quotes();
    *done = true;
  });
  if (m_hub.waitDispatching([&] { return done->load(); }, kShutdownWait)) {
    worker.join();
  } else {
    worker.detach();  // never killed; it ends on its own or with the process
  }

  call(m_hooks.stopAllConnections);
}

}  // namespace velmora::shell
