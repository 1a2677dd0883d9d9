#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/gateway/i_login.h"

namespace velmora::shell {
class AppConfig;
class IMessageBox;
}  // namespace velmora::shell

namespace velmora::gateway {

class CLoginProcess;

// Status texts of the login window.
namespace login_text {
constexpr const char* kConnecting = "正在连接服务器....";
constexpr const char* kSuccess = "登录成功!";
constexpr const char* kRefused = "用户名或密码错误！";
constexpr const char* kNetworkError = "网络错误！";
constexpr const char* kServerDataError = "服务器数据错误！";
constexpr const char* kServerBusy = "服务器连接已满，请稍后再登录！";
constexpr const char* kTimeout = "服务器超时！";
constexpr const char* kConnectFailed = "连接服务器失败！";
constexpr const char* kInvalidAddress = "服务器地址无效!";
}  // namespace login_text

struct LoginTiming {
  int pollCount = 300;                           // reads of loginStatus at most
  std::chrono::milliseconds pollInterval{10};    // between two reads
  std::chrono::milliseconds successDelay{1000};  // "登录成功!" shown before the window ends
};

// Connection texts "host:port[:range code]" of the server list of a trading
// mode, in the order of the window's server indexes.
using ServerListSource = std::function<std::vector<std::string>(bool live)>;

// What the login thread needs of the main window, which owns it. The atomics
// are written by the login thread and read by the GUI thread.
struct LoginContext {
  std::atomic<int> loginResult{-2};  // 1 after a successful login
  std::atomic<int> quoteOnly{0};     // 1 for a quote-only login
  std::atomic<int> serveListIndexAnalog{-1};
  std::atomic<int> serveListIndexTrue{-1};

  const shell::AppConfig* config = nullptr;  // trading mode, quote-only entry, container key
  std::string usrDir;                        // folder of usrcfg.ini, ending in "/"
  ServerListSource serverList;               // loaded by the server-list code
  shell::IMessageBox* messageBox = nullptr;  // "服务器地址无效!"
  LoginTiming timing;
};

// What a quote-only login sends for an empty user name or password.
constexpr const char* kQuoteOnlyStandIn = "guest";

// One login attempt on the calling thread: the body of the login thread,
// usable directly by tests. `serverIndex` -100 is a quote-only login, which
// also works with empty fields.
void runLoginAttempt(LoginContext& context, CLoginProcess& process, ILogin& window, const std::string& user,
                     const std::string& password, int serverIndex);

// The login thread: one attempt per press of the login button.
class LoginThread {
 public:
  LoginThread(LoginContext& context, CLoginProcess& process) : m_context(context), m_process(process) {}
  // Waits for a running attempt (bounded by its time-outs).
  ~LoginThread();
  LoginThread(const LoginThread&) = delete;
  LoginThread& operator=(const LoginThread&) = delete;

  // Starts an attempt on a new thread and returns true; false, with nothing
  // started, while the previous attempt is still running.
  bool start(ILogin& window, const std::string& user, const std::string& password, int serverIndex);
  // The handler to bind to the login window.
  ILogin::LoginHandler handler();

  bool running() const { return m_running.load(); }
  // Never on a thread the attempt waits for (the GUI thread while the
  // window's calls are pending).
  void join();

 private:
  LoginContext& m_context;
  CLoginProcess& m_process;
  std::mutex m_mutex;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
};

}  // namespace velmora::gateway
