#include "client/deploy/update_check.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/deploy/web_get.h"
#include "platform/process.h"

namespace velmora::deploy {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int updateListVersion(const std::vector<std::string>& lines, bool last) {
  int version = 0;
  for (const auto& line : lines) {
    if (line.find("Version") == std::string::npos) continue;
    auto eq = line.find('=');
    version = eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
    if (!last) break;
  }
  return version;
}

int localUpdateVersion(const std::string& updateListPath) {
  std::ifstream file(updateListPath, std::ios::binary);
  if (!file) return 0;
  std::ostringstream text;
  text << file.rdbuf();
  return updateListVersion(splitLines(text.str()), false);
}

bool CUpdateList::download(const std::string& tempDir, std::string* error) {
  WebGetOptions options;
  options.connectTimeoutMs = 3000;
  options.maxBody = 1024 * 1024;
  WebGetResult answer = webGet(m_url, options);
  if (!answer.transferred || answer.status != 200) {
    if (error) *error = answer.transferred ? "status " + std::to_string(answer.status) : answer.error;
    return false;
  }
  m_lines = splitLines(answer.body);
  std::ofstream copy(tempDir + "/VelmoraUpdate.ini", std::ios::binary | std::ios::trunc);
  if (!copy) {
    if (error) *error = "cannot write the temporary copy";
    return false;
  }
  for (const auto& line : m_lines) copy << line << "\n";
  return static_cast<bool>(copy);
}

void UpdateCheck::start(gateway::ILogin& login) {
  if (m_thread.joinable()) return;
  m_thread = std::thread([this, &login] { run(login); });
}

void UpdateCheck::join() {
  if (m_thread.joinable()) m_thread.join();
}

void UpdateCheck::run(gateway::ILogin& login) {
  login.showStatus(kCheckingText);
  int local = localUpdateVersion(m_deps.localListPath);
  CUpdateList list(m_deps.updateListUrl);
  if (!list.download(m_deps.tempDir)) {
    login.showStatus(kUpdateServerFailedText);
    login.enableInput(true);
    return;
  }
  if (local < list.remoteVersion()) {
    login.setProgress(50);
    login.showStatus(kNewUpdateText);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_deps.pauseBeforeLaunchMs));
    if (!m_deps.launchUpdater || !m_deps.launchUpdater()) {
      int code = errno;
      if (m_deps.messageBox) m_deps.messageBox->showMessage("打开更新程序出错  :" + std::to_string(code));
    }
    return;
  }
  login.setProgress(100);
  login.showStatus(kUpToDateText);
  login.enableInput(true);
}

bool launchInstalledUpdater(const std::string& updateDir) {
  std::string program = updateDir + "velmora-update";
  if (::access(program.c_str(), X_OK) != 0) return false;
  return platform::process::start(program, {"--client-pid", std::to_string(::getpid())}).has_value();
}

}  // namespace velmora::deploy
