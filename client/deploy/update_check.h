#pragma once

#include <functional>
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

// The update check of the login window: one thread per run, started by the
// server-list steps. Its outcome shows in the login window; a newer release
// starts the updater, and the login window then stays disabled.
class UpdateCheck {
 public:
  // Starts the updater without waiting for it; false when it cannot start
  // (errno tells why).
  using UpdaterLauncher = std::function<bool()>;

  struct Deps {
    std::string updateListUrl;
    std::string localListPath;
    std::string tempDir;
    UpdaterLauncher launchUpdater;
    shell::IMessageBox* messageBox = nullptr;
    int pauseBeforeLaunchMs = 1000;
  };

  explicit UpdateCheck(Deps deps) : m_deps(std::move(deps)) {}
  ~UpdateCheck() { join(); }
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // Any thread; a second start while one runs is ignored.
  void start(gateway::ILogin& login);
  void join();
  // The check itself, on the calling thread.
  void run(gateway::ILogin& login);

 private:
  Deps m_deps;
  std::thread m_thread;
};

// Starts <updateDir>/velmora-update, telling it the client's process id.
bool launchInstalledUpdater(const std::string& updateDir);

}  // namespace velmora::deploy
