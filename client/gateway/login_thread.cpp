/*
 * Runs one login attempt on a worker thread. runLoginAttempt takes the address from the quote-only
 * setting or from the live or simulated server list, calls CLoginProcess::login and polls its
 * status. It then reports success or failure to the ILogin window and the LoginContext.
 * LoginThread allows one attempt at a time, reuses the same process and context, and joins a
 * finished thread before starting another.
 */
#include "client/gateway/login_thread.h"

#include <cstdlib>

#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/foundation/i_message_box.h"
#include "client/foundation/usr_config.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_reply.h"
#include "client/gateway/user_profile.h"
#include "platform/log.h"

namespace velmora::gateway {

namespace {

struct ServerAddress {
  std::string host;
  int port = 0;
  std::string rangeCode;
};

// "host:port[:range code]"; nothing without a host and a port.
std::optional<ServerAddress> parseAddress(const std::string& text) {
  // Splits at every ":", so "h:80:R" gives host "h", port 80 and range code "R"; pieces after the
  // third are ignored.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(':', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.size() < 2 || parts[0].empty()) return std::nullopt;
  const int port = portFromText(parts[1]);
  // A port that portFromText reads as 0 is rejected, the same as a missing port.
  if (port == 0) return std::nullopt;
  return ServerAddress{parts[0], port, parts.size() > 2 ? parts[2] : std::string()};
}

const char* failureText(int status) {
  switch (status) {
    case kLoginRefused:
      return login_text::kRefused;
    case kLoginNetworkError:
      return login_text::kNetworkError;
    case kLoginUnreadable:
      return login_text::kServerDataError;
    case kLoginServerBusy:
      return login_text::kServerBusy;
    // Idle and Connected, the states left when polling runs out, are reported as a time-out.
    default:
      return login_text::kTimeout;
  }
}

void backToInput(ILogin& window) {
  window.enableInput(true);
  window.returnToInput();
}

void saveUsrConfig(const LoginContext& context, const std::string& user) {
  // Nothing is saved when there is no config or it gives no container key.
  if (context.config == nullptr) return;
  auto key = context.config->containerKey();
  if (!key) return;
  shell::UsrConfig config;
  config.userName = user;
  config.serveListIndexAnalog = context.serveListIndexAnalog.load();
  config.serveListIndexTrue = context.serveListIndexTrue.load();
  config.save(shell::EncryptedTextFile(*key), context.usrDir + shell::kUsrConfigFileName);
}

}  // namespace

void runLoginAttempt(LoginContext& context, CLoginProcess& process, ILogin& window, const std::string& typedUser,
                     const std::string& typedPassword, int serverIndex) {
  // The quote-only gateway checks neither field, but the login request needs
  // both: empty fields get stand-ins, as users press "行情登录" without typing.
  const bool quoteOnly = serverIndex == ILogin::kQuoteOnlyIndex;
  const std::string user = quoteOnly && typedUser.empty() ? std::string(kQuoteOnlyStandIn) : typedUser;
  const std::string password = quoteOnly && typedPassword.empty() ? std::string(kQuoteOnlyStandIn) : typedPassword;
  window.enableInput(false);
  window.showStatus(login_text::kConnecting);

  // Without a config, the attempt counts as simulated.
  bool live = context.config != nullptr && !context.config->isSimulated();
  std::string address;
  if (quoteOnly) {
    UserProfile::instance().update([](ProfileFields& f) { f.liveTrading = 0; });
    // quoteOnly is 1 for this attempt and 0 for a server-list attempt; it is set before the
    // address is read.
    context.quoteOnly.store(1);
    if (context.config != nullptr) address = context.config->quoteOnlyServer();
  } else if (!user.empty() && !password.empty()) {
    context.quoteOnly.store(0);
    UserProfile::instance().update([&](ProfileFields& f) { f.liveTrading = live ? 1 : 0; });
    // With no serverList callback the list is empty, so any index fails as an invalid address.
    auto servers = context.serverList ? context.serverList(live) : std::vector<std::string>();
    // An index outside the list has no address, the same as a bad one.
    if (serverIndex >= 0 && static_cast<std::size_t>(serverIndex) < servers.size()) {
      address = servers[static_cast<std::size_t>(serverIndex)];
    }
  } else {
    // A server-list login with an empty user or password returns to input without a message.
    backToInput(window);
    return;
  }

  auto server = parseAddress(address);
  if (!server) {
    if (context.messageBox != nullptr) context.messageBox->showMessage(login_text::kInvalidAddress);
    backToInput(window);
    return;
  }

  const char* failure = login_text::kConnectFailed;
  // Any non-zero result from login() (empty field, no request, failed connect or failed send) is
  // reported as kConnectFailed.
  if (process.login(server->host, server->port, user, password, server->rangeCode) == 0) {
    int status = process.loginStatus();
    // Polls up to pollCount times and stops early on acceptance or any negative status, so the
    // wait is at most about pollCount × pollInterval.
    for (int i = 0; i < context.timing.pollCount; ++i) {
      status = process.loginStatus();
      if (status == kLoginAccepted || status < 0) break;
      std::this_thread::sleep_for(context.timing.pollInterval);
    }
    // Read once more, so a reply that arrived during the last sleep still counts.
    status = process.loginStatus();
    if (status == kLoginAccepted) {
      platform::log::info("login of " + user + " at " + server->host + ":" + std::to_string(server->port) +
                          ": accepted");
      window.showStatus(login_text::kSuccess);
      // The quote-only index -100 is neither remembered nor saved. A list index is stored under
      // the mode in use, then written with the user name to the encrypted user config.
      if (serverIndex >= 0) {
        (live ? context.serveListIndexTrue : context.serveListIndexAnalog).store(serverIndex);
        saveUsrConfig(context, user);
      }
      std::this_thread::sleep_for(context.timing.successDelay);
      // loginResult becomes 1 only after the success pause; every failure sets it to -2.
      context.loginResult.store(1);
      window.endAfterSuccess();
      return;
    }
    failure = failureText(status);
  }
  platform::log::warn("login of " + user + " at " + server->host + ":" + std::to_string(server->port) + ": " + failure);
  window.showStatus(failure);
  context.loginResult.store(-2);
  // The connection is stopped on every failure, including a connect that never succeeded.
  process.stop();
  backToInput(window);
}

LoginThread::~LoginThread() {
  join();
}

bool LoginThread::start(ILogin& window, const std::string& user, const std::string& password, int serverIndex) {
  std::lock_guard lock(m_mutex);
  // A second request while an attempt runs is refused. The worker holds the window by reference,
  // so the window must outlive the attempt.
  if (m_running.load()) return false;
  // A finished thread must be joined before it is replaced, because assigning to a joinable
  // std::thread terminates the program.
  if (m_thread.joinable()) m_thread.join();
  m_running.store(true);
  m_thread = std::thread([this, &window, user, password, serverIndex] {
    runLoginAttempt(m_context, m_process, window, user, password, serverIndex);
    // Cleared only after the last window call, so start() can never overlap a running attempt.
    m_running.store(false);
  });
  return true;
}

ILogin::LoginHandler LoginThread::handler() {
  return [this](ILogin& window, const std::string& user, const std::string& password, int serverIndex) {
    return start(window, user, password, serverIndex);
  };
}

void LoginThread::join() {
  std::lock_guard lock(m_mutex);
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace velmora::gateway
