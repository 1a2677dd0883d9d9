#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/foundation/i_message_box.h"
#include "client/gateway/i_login.h"

namespace velmora::deploy {

// The version of an update list text: the integer after the first "=" of the
// first (local list) or the last (remote list) line holding "Version"; 0
// without such a line.
int updateListVersion(const std::vector<std::string>& lines, bool last);
std::vector<std::string> splitLines(const std::string& text);

// The local list, <root>/update/UpdateList.ini; 0 when it cannot be read.
int localUpdateVersion(const std::string& updateListPath);

// The remote update list: downloaded with libcurl (connect time-out 3000 ms,
// never from a cache, status 200 required) and copied, one "\n" after each
// line, to VelmoraUpdate.ini in the temporary folder.
class CUpdateList {
 public:
  explicit CUpdateList(std::string url) : m_url(std::move(url)) {}
  bool download(const std::string& tempDir, std::string* error = nullptr);
  const std::vector<std::string>& lines() const { return m_lines; }
  int remoteVersion() const { return updateListVersion(m_lines, true); }

 private:
  std::string m_url;
  std::vector<std::string> m_lines;
};

inline constexpr const char* kCheckingText = "正在检测更新。。。";
inline constexpr const char* kUpdateServerFailedText = "更新服务器连接失败！";
inline constexpr const char* kNewUpdateText = "发现新更新。。。";
inline constexpr const char* kUpToDateText = "当前已是最新版本！";
inline constexpr const char* kUpdateReadyText = "更新已准备就绪，关闭所有客户端后自动安装。";
inline constexpr const char* kUpdateTriedText = "此版本的更新本次已尝试过，请使用当前版本登录。";

// The reason shown in the login window when the updater ended without
// installing (its exit code), followed by the user's way on.
std::string updaterFailureText(int exitCode);

// A started updater: its process and the read end of its stdout (-1: none
// to watch).
struct UpdaterProcess {
  pid_t pid = -1;
  int output = -1;
};

// The update check of the login window: started by the server-list steps.
// Its outcome shows in the login window, which it keeps disabled while it
// runs. A newer release starts the updater once per version and run; the
// login window stays disabled while the release is pending, and is enabled
// with the reason when the updater gives up (the installed version then
// logs in).
class UpdateCheck {
 public:
  // Starts the updater without waiting for it; nothing when it cannot start
  // (errno tells why).
  using UpdaterLauncher = std::function<std::optional<UpdaterProcess>()>;

  struct Deps {
    std::string updateListUrl;
    std::string localListPath;
    std::string tempDir;
    UpdaterLauncher launchUpdater;
    shell::IMessageBox* messageBox = nullptr;
    int pauseBeforeLaunchMs = 1000;
  };

  explicit UpdateCheck(Deps deps) : m_deps(std::move(deps)) {}
  ~UpdateCheck();
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // Any thread; a second start while one runs is ignored.
  void start(gateway::ILogin& login);
  void join();
  // The check itself, on the calling thread. Returns once the updater has
  // staged the release or ended.
  void run(gateway::ILogin& login);

 private:
  void watchUpdater(gateway::ILogin& login, const UpdaterProcess& updater);

  Deps m_deps;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_attemptedVersion{0};
};

// Starts <updateDir>/velmora-update with its stdout on a pipe.
std::optional<UpdaterProcess> launchInstalledUpdater(const std::string& updateDir);

}  // namespace velmora::deploy
