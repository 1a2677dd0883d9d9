#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/deploy/server_entry.h"
#include "client/foundation/app_config.h"
#include "client/foundation/i_message_box.h"
#include "client/foundation/install_paths.h"
#include "client/gateway/i_login.h"
#include "platform/hub.h"

namespace velmora::deploy {

// Payload of 11054 (speed test ended) and 11080 (the update check may
// start): the login window the step belongs to.
struct LoginWindowRef {
  gateway::ILogin* login = nullptr;
};

// Message texts of the server lists (message boxes captioned "Velmora").
inline constexpr const char* kListWrongText = "服务器列表错误，请重新安装程序以解决此问题！";
inline constexpr const char* kListMissingText = "服务器列表缺失，请重新安装程序以解决此问题！";
inline constexpr const char* kListDamagedText = "服务器列表损坏！";
inline constexpr const char* kTestingText = "正在测试服务器网速...请稍候...";

// The login window's server lists: loading the arranged list of the current
// trading mode, the runs of the speed-test program, refresh and the switch of
// trading mode. Always held by a shared_ptr: its worker threads keep it (and
// the login window) alive while they run.
//
// Threads: load() runs on the thread that calls it (the GUI thread for a
// trading-mode switch, a thread of its own for startLoad()); the speed test
// runs on its own thread and reports with 11054 through the hub;
// onSpeedTestDone() runs on the GUI thread. The remembered indexes and the
// entries are guarded; the accessors may be called from any thread.
class ServerLists : public std::enable_shared_from_this<ServerLists> {
 public:
  // Runs the speed-test program with its one argument and waits for it; a
  // program that cannot be started is silently skipped.
  using SpeedTestLauncher = std::function<void(const std::string& program, const std::string& argument)>;
  // Starts the update check with the login window; it enables the window
  // when it ends. GUI thread.
  using UpdateCheckStarter = std::function<void(gateway::ILogin&)>;

  struct Deps {
    platform::Hub& hub;
    shell::IMessageBox& messageBox;
    shell::InstallPaths paths;
    std::atomic<int>& loginResult;  // the main window's login state
    // The remembered server index per trading mode, shared with the login
    // thread (which saves them to usrcfg.ini).
    std::atomic<int>& indexAnalog;
    std::atomic<int>& indexLive;
    SpeedTestLauncher launcher;  // empty: run the installed program
    UpdateCheckStarter startUpdateCheck;
  };

  static std::shared_ptr<ServerLists> create(Deps deps);
  ~ServerLists();
  ServerLists(const ServerLists&) = delete;
  ServerLists& operator=(const ServerLists&) = delete;

  // --- state shared with the login thread (any thread)
  // The current trading mode, as Config.ini says.
  bool isLive() const;
  int rememberedIndex(bool live) const;
  void rememberIndex(bool live, int index);
  std::vector<ServerEntry> entries() const;
  // The connection texts of the last parse, by server index.
  std::vector<std::string> connectionTexts() const;

  // --- the login window's handlers
  // Shown handler: load() on a thread of its own.
  void startLoad(const std::shared_ptr<gateway::ILogin>& login);
  // Load the lists, on the calling thread.
  void load(const std::shared_ptr<gateway::ILogin>& login);
  // Refresh handler (GUI thread).
  void refresh(const std::shared_ptr<gateway::ILogin>& login);
  // Trading-mode handler (GUI thread): mode 1 live, 0 simulated; `index` is
  // the server selected when the user switched.
  void switchTradingMode(const std::shared_ptr<gateway::ILogin>& login, int mode, int index);
  // Message 11054 (GUI thread).
  void onSpeedTestDone(gateway::ILogin& login);

  // GUI thread, after the login window has closed: later speed-test results
  // are dropped, and the GUI keeps dispatching until the worker threads have
  // ended or `timeout` has passed (those still running are then left to end
  // on their own). True when all had ended.
  bool finish(std::chrono::milliseconds timeout);

  bool listPresentFlag() const { return m_listPresent; }
  bool updateCheckFlag() const { return m_updateCheck; }

 private:
  explicit ServerLists(Deps deps);

  shell::AppConfig config() const { return shell::AppConfig(m_deps.paths.binDir + "Config.ini"); }
  // Reads a list of the current mode through the container; false when the
  // file is missing, the key is missing or the container does not decrypt.
  bool readContainer(const std::string& path, std::string& text) const;
  void runSpeedTest(bool live, int mode);
  void backgroundTest(const std::shared_ptr<gateway::ILogin>& login, bool live);
  void startSpeedTestThread(const std::shared_ptr<gateway::ILogin>& login);
  void startThread(std::function<void()> work);
  void applyList(gateway::ILogin& login, const ArrangedList& list);

  Deps m_deps;

  mutable std::mutex m_mutex;
  std::vector<ServerEntry> m_entries;

  std::atomic<bool> m_listPresent{false};
  std::atomic<bool> m_updateCheck{true};
  std::atomic<bool> m_finished{false};

  std::mutex m_threadsMutex;
  std::vector<std::thread> m_threads;
  std::atomic<int> m_running{0};
};

}  // namespace velmora::deploy
