/*
 * Runs the login window's update check and starts the updater. UpdateCheck::start calls run on its
 * own thread. run compares the local list version with the version of the downloaded remote list,
 * then either reports the outcome or launches the updater and passes its stdout pipe to
 * watchUpdater. watchUpdater reads that pipe until the staged line arrives or the pipe closes,
 * then shows either readiness or a reason taken from the updater's exit code. m_attemptedVersion
 * outlives single runs of the object and limits launches to one per published version; m_stopping
 * lets the destructor end the watch.
 */
#include "client/deploy/update_check.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/deploy/updater.h"
#include "client/deploy/web_get.h"
#include "platform/log.h"
#include "platform/process.h"

// environ is passed to posix_spawn so the updater inherits the client's environment.
extern char** environ;

namespace velmora::deploy {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A trailing CR is dropped, so lists with CRLF endings give the same lines as lists with LF
    // endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int updateListVersion(const std::vector<std::string>& lines, bool last) {
  int version = 0;
  for (const auto& line : lines) {
    // Any line that contains "Version" anywhere matches, not only a key named exactly that.
    if (line.find("Version") == std::string::npos) continue;
    auto eq = line.find('=');
    // atoi gives 0 for text that is not a number, so "Version=12" gives 12 while "Version" with no
    // "=" gives 0.
    version = eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
    // With `last` set the loop keeps overwriting `version`, so the last matching line wins.
    if (!last) break;
  }
  return version;
}

int localUpdateVersion(const std::string& updateListPath) {
  std::ifstream file(updateListPath, std::ios::binary);
  // A missing list counts as version 0, so any published version above 0 is treated as newer.
  if (!file) return 0;
  std::ostringstream text;
  text << file.rdbuf();
  return updateListVersion(splitLines(text.str()), false);
}

bool CUpdateList::download(const std::string& tempDir, std::string* error) {
  WebGetOptions options;
  options.connectTimeoutMs = 3000;
  // The list body is capped at 1 MiB.
  options.maxBody = 1024 * 1024;
  WebGetResult answer = webGet(m_url, options);
  if (!answer.transferred || answer.status != 200) {
    // The error text tells an HTTP status apart from a transfer that never completed.
    if (error) *error = answer.transferred ? "status " + std::to_string(answer.status) : answer.error;
    return false;
  }
  m_lines = splitLines(answer.body);
  std::ofstream copy(tempDir + "/VelmoraUpdate.ini", std::ios::binary | std::ios::trunc);
  if (!copy) {
    if (error) *error = "cannot write the temporary copy";
    return false;
  }
  // Each line is rewritten with "\n", so the copy carries no CR even when the download did.
  for (const auto& line : m_lines) copy << line << "\n";
  return static_cast<bool>(copy);
}

std::string updaterFailureText(int exitCode) {
  // This fallback covers kUpdateDone, any unknown code and the -1 that watchUpdater uses when it
  // cannot read the exit status.
  const char* reason = "更新程序异常结束";
  switch (exitCode) {
    case kUpdateNotReached:
      reason = "更新下载失败";
      break;
    case kUpdateRefused:
      reason = "更新包校验失败（签名、摘要或版本不符），安装未作任何更改";
      break;
    case kUpdateFailed:
      reason = "更新安装失败";
      break;
    case kUpdatePackaged:
      reason = "此安装由软件包管理器更新（apt）";
      break;
    default:
      break;
  }
  return std::string(reason) + "，请使用当前版本登录。";
}

UpdateCheck::~UpdateCheck() {
  // The flag is set before join, so a running watchUpdater sees it within one 100 ms poll and
  // returns.
  m_stopping = true;
  join();
}

void UpdateCheck::start(gateway::ILogin& login) {
  // A thread that has finished but not been joined still counts as joinable, so start does nothing
  // until join is called.
  if (m_thread.joinable()) return;
  // `login` is captured by reference, so it must stay alive until this thread is joined.
  m_thread = std::thread([this, &login] { run(login); });
}

void UpdateCheck::join() {
  if (m_thread.joinable()) m_thread.join();
}

void UpdateCheck::run(gateway::ILogin& login) {
  login.enableInput(false);
  login.showStatus(kCheckingText);
  int local = localUpdateVersion(m_deps.localListPath);
  CUpdateList list(m_deps.updateListUrl);
  std::string why;
  if (!list.download(m_deps.tempDir, &why)) {
    platform::log::warn("update check: the list at " + m_deps.updateListUrl + " was not reached: " + why);
    login.showStatus(kUpdateServerFailedText);
    login.enableInput(true);
    return;
  }
  int remote = list.remoteVersion();
  platform::log::info("update check: installed version " + std::to_string(local) + ", published " +
                      std::to_string(remote));
  // exchange stores `remote` and returns the previous value. With remote 7, the first run gets 0
  // back and launches the updater; a later run of the same object gets 7 back and stops here.
  if (local < remote && m_attemptedVersion.exchange(remote) == remote) {
    // Offered again after an attempt of this run: never a second one.
    login.setProgress(100);
    login.showStatus(kUpdateTriedText);
    login.enableInput(true);
    return;
  }
  if (local < remote) {
    login.setProgress(50);
    login.showStatus(kNewUpdateText);
    // The pause keeps the "new update" text on screen before the launch.
    std::this_thread::sleep_for(std::chrono::milliseconds(m_deps.pauseBeforeLaunchMs));
    std::optional<UpdaterProcess> updater = m_deps.launchUpdater ? m_deps.launchUpdater() : std::nullopt;
    if (!updater) {
      // errno is read straight away because the launcher reports its failure reason through errno.
      int code = errno;
      platform::log::error("update check: the updater did not start: " + std::to_string(code));
      if (m_deps.messageBox) m_deps.messageBox->showMessage("打开更新程序出错  :" + std::to_string(code));
      return;
    }
    // watchUpdater runs on this same thread, so run returns only once the updater has staged the
    // release or ended.
    watchUpdater(login, *updater);
    return;
  }
  login.setProgress(100);
  login.showStatus(kUpToDateText);
  login.enableInput(true);
}

void UpdateCheck::watchUpdater(gateway::ILogin& login, const UpdaterProcess& updater) {
  // With no pipe there is nothing to watch, and the window stays as it was last shown.
  if (updater.output < 0) return;
  std::string pending;
  bool staged = false;
  bool ended = false;
  while (!m_stopping && !staged && !ended) {
    pollfd fd{updater.output, POLLIN, 0};
    // The 100 ms timeout makes the loop check m_stopping at least that often.
    int ready = ::poll(&fd, 1, 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[256];
    ssize_t n = ::read(updater.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    // The whole collected text is searched, because the staged line may arrive split across
    // several reads.
    staged = pending.find(std::string(kUpdateStagedLine) + "\n") != std::string::npos;
  }
  ::close(updater.output);
  if (staged) {
    platform::log::info("update check: the release is staged; it is installed once the clients have ended");
    // Installed once this client (and every other of the installation) ends.
    login.setProgress(100);
    login.showStatus(kUpdateReadyText);
    return;
  }
  // Reaching here without `ended` means the loop stopped for m_stopping or a poll error, so there
  // is no wait and no message.
  if (!ended) return;  // the client is closing
  int code = -1;
  if (updater.pid > 0) {
    // The exit status picks the reason; for example, 3 gives the refused text.
    if (auto status = platform::process::wait(updater.pid)) code = *status;
  }
  login.setProgress(100);
  platform::log::warn("update check: the updater gave up (exit code " + std::to_string(code) + ")");
  login.showStatus(updaterFailureText(code));
  login.enableInput(true);
}

std::optional<UpdaterProcess> launchInstalledUpdater(const std::string& updateDir) {
  std::string program = updateDir + "velmora-update";
  if (::access(program.c_str(), X_OK) != 0) return std::nullopt;
  int pipe[2];
  // O_CLOEXEC keeps both pipe ends out of the child; dup2 clears the flag on the copy, so only the
  // child's stdout holds the write end.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (failed != 0) {
    ::close(pipe[0]);
    // errno carries the posix_spawn error back to the caller.
    errno = failed;
    return std::nullopt;
  }
  return UpdaterProcess{pid, pipe[0]};
}

}  // namespace velmora::deploy
