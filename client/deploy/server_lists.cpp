/*
 * Loads the login window's server list for the current trading mode from an encrypted
 * arranged-list file, running an external speed-test program to rebuild that file when Config.ini
 * asks for it or the installed list is newer. load either applies the arranged list at once or,
 * when it is missing, starts a speed-test thread whose end is reported through the hub so
 * onSpeedTestDone rereads and applies the list on the GUI thread. Worker threads hold shared_ptrs
 * to this object and the login window, and startThread counts them in m_running so finish can wait
 * while the GUI keeps dispatching. m_listPresent and m_updateCheck carry state between these steps
 * and decide whether input is enabled or the update check starts.
 */
#include "client/deploy/server_lists.h"

#include <filesystem>
#include <fstream>

#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "platform/process.h"

namespace velmora::deploy {

namespace {

// An installed list written after the arranged one was made (new servers, a
// port that moved) makes the arranged one stale: it may name dead servers.
bool arrangedListIsStale(const std::string& installed, const std::string& arranged) {
  // An unreadable time for the installed list counts as not stale, and so does one for the
  // arranged list; a missing arranged list is handled later when its read fails.
  std::error_code ec;
  auto installedTime = std::filesystem::last_write_time(installed, ec);
  if (ec) return false;
  auto arrangedTime = std::filesystem::last_write_time(arranged, ec);
  return !ec && arrangedTime < installedTime;
}

}  // namespace

std::shared_ptr<ServerLists> ServerLists::create(Deps deps) {
  // Plain new because the constructor is private and make_shared could not call it.
  return std::shared_ptr<ServerLists>(new ServerLists(std::move(deps)));
}

ServerLists::ServerLists(Deps deps) : m_deps(std::move(deps)) {
  if (!m_deps.launcher) {
    // The default launcher discards the result of run, so a program that fails leaves the previous
    // arranged list in place.
    m_deps.launcher = [](const std::string& program, const std::string& argument) {
      platform::process::run(program, {argument});
    };
  }
}

ServerLists::~ServerLists() {
  // Only reached when no worker holds this object any more; threads that
  // ended are joined, one still unwinding its last reference is let go.
  std::lock_guard lock(m_threadsMutex);
  for (auto& t : m_threads) {
    // The last reference may be dropped by a worker itself, and a thread cannot join itself, so
    // that one is detached.
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else if (t.joinable()) {
      t.join();
    }
  }
}

bool ServerLists::isLive() const {
  return !config().isSimulated();
}

int ServerLists::rememberedIndex(bool live) const {
  // The index per trading mode lives in the atomics shared through Deps, not in this object.
  return (live ? m_deps.indexLive : m_deps.indexAnalog).load();
}

void ServerLists::rememberIndex(bool live, int index) {
  (live ? m_deps.indexLive : m_deps.indexAnalog).store(index);
}

std::vector<ServerEntry> ServerLists::entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

std::vector<std::string> ServerLists::connectionTexts() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> texts;
  texts.reserve(m_entries.size());
  for (const auto& e : m_entries) texts.push_back(e.connection);
  return texts;
}

bool ServerLists::readContainer(const std::string& path, std::string& text) const {
  // Without a container key in Config.ini no list can be read, and that is reported like a missing
  // file.
  auto key = config().containerKey();
  if (!key) return false;
  return shell::EncryptedTextFile(*key).readEncryptedText(path, text);
}

void ServerLists::runSpeedTest(bool live, int mode) {
  m_deps.launcher(speedTestProgramPath(m_deps.paths),
                  formatSpeedTestCommand(speedTestCommandFor(m_deps.paths, live, mode)));
}

void ServerLists::applyList(gateway::ILogin& login, const ArrangedList& list) {
  {
    std::lock_guard lock(m_mutex);
    // The entries are replaced before the labels reach the window, so a selected index maps to the
    // matching connectionTexts() entry.
    m_entries = list.entries;
  }
  login.fillServerList(list.labels());
}

void ServerLists::startLoad(const std::shared_ptr<gateway::ILogin>& login) {
  startThread([self = shared_from_this(), login] { self->load(login); });
}

void ServerLists::load(const std::shared_ptr<gateway::ILogin>& login) {
  login->setProgress(0);
  m_deps.loginResult = -2;
  m_listPresent = true;
  bool live = isLive();

  auto cfg = config();
  // When needTest(live) is 1 or the arranged list is stale, the speed test runs in mode 1 on this
  // thread before the read; the flag is cleared either way.
  if (cfg.needTest(live) == 1 ||
      arrangedListIsStale(installedListPath(m_deps.paths, live), arrangedListPath(m_deps.paths, live))) {
    runSpeedTest(live, 1);
  }
  cfg.clearNeedTest(live);

  std::string text;
  // A missing, undecryptable or empty arranged list leads to the background test rather than an
  // error message.
  if (!readContainer(arrangedListPath(m_deps.paths, live), text) || text.empty()) {
    backgroundTest(login, live);
    return;
  }
  auto list = parseArrangedList(text);
  if (!list) {
    m_deps.messageBox.showMessage(kListWrongText);
    m_deps.loginResult = -2;
    return;
  }
  applyList(*login, *list);
  login->selectServer(rememberedIndex(live));
  // The update check is requested only while m_updateCheck is set; a trading-mode switch clears it
  // so that reload does not check again.
  if (m_updateCheck) m_deps.hub.send(platform::Msg::StartUpdateCheck, LoginWindowRef{login.get()});
}

void ServerLists::backgroundTest(const std::shared_ptr<gateway::ILogin>& login, bool live) {
  std::string installed;
  if (!readContainer(installedListPath(m_deps.paths, live), installed)) {
    m_deps.messageBox.showMessage(kListMissingText);
    m_deps.loginResult = -2;
    login->enableInput(true);
    return;
  }
  login->showStatus(m_updateCheck ? kTestingText : "");
  login->enableInput(false);
  // Cleared so the speed test runs in mode 0 and onSpeedTestDone passes the window to the update
  // check instead of enabling it.
  m_listPresent = false;
  startSpeedTestThread(login);
}

void ServerLists::startSpeedTestThread(const std::shared_ptr<gateway::ILogin>& login) {
  startThread([self = shared_from_this(), login] {
    self->runSpeedTest(self->isLive(), self->m_listPresent ? 1 : 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    self->m_deps.hub.send(platform::Msg::SpeedTestDone, LoginWindowRef{login.get()});
  });
}

void ServerLists::refresh(const std::shared_ptr<gateway::ILogin>& login) {
  // Only the existence of the installed list is tested here; it is not decrypted.
  if (std::ifstream(installedListPath(m_deps.paths, isLive()), std::ios::binary)) {
    m_listPresent = true;
    startSpeedTestThread(login);
  } else {
    m_deps.messageBox.showMessage(kListDamagedText);
    login->enableInput(true);
  }
}

void ServerLists::switchTradingMode(const std::shared_ptr<gateway::ILogin>& login, int mode, int index) {
  bool toLive = mode == 1;
  bool live = isLive();
  // Choosing the mode already in effect does nothing, so the remembered index is not overwritten.
  if (toLive == live) return;
  // The index is saved under the mode being left, before Config.ini changes, so returning to that
  // mode restores the selection.
  rememberIndex(live, index);
  config().writeTradingMode(mode);
  m_updateCheck = false;
  load(login);
}

void ServerLists::onSpeedTestDone(gateway::ILogin& login) {
  // After finish() a late report is dropped, since the login window may already be closed.
  if (m_finished) return;
  bool live = isLive();
  std::string text;
  if (!readContainer(arrangedListPath(m_deps.paths, live), text)) {
    m_deps.messageBox.showMessage(kListMissingText);
    m_deps.loginResult = -2;
  } else if (auto list = parseArrangedList(text)) {
    applyList(login, *list);
    // A fresh speed test produces a new order, so the remembered index is reset to 0 and the first
    // server is selected.
    rememberIndex(live, 0);
    login.selectServer(0);
  } else {
    m_deps.messageBox.showMessage(kListWrongText);
    m_deps.loginResult = -2;
  }
  // Input is enabled here unless this was a background test with the update check still wanted and
  // a starter given; in that case the update check enables the window when it ends.
  if (m_listPresent || !m_updateCheck || !m_deps.startUpdateCheck) {
    login.enableInput(true);
  } else {
    m_deps.startUpdateCheck(login);
  }
  // Set again so that a later load may request the update check after a mode switch cleared it.
  m_updateCheck = true;
}

void ServerLists::startThread(std::function<void()> work) {
  std::lock_guard lock(m_threadsMutex);
  ++m_running;
  // The count is raised before the thread is created, so finish never sees 0 while work has yet to
  // begin.
  m_threads.emplace_back([this, work = std::move(work)] {
    work();
    --m_running;
  });
}

bool ServerLists::finish(std::chrono::milliseconds timeout) {
  m_finished = true;
  // waitDispatching keeps the GUI thread handling messages while workers send through the hub; on
  // timeout the remaining threads are detached and end on their own.
  bool ended = m_deps.hub.waitDispatching([this] { return m_running == 0; }, timeout);
  std::lock_guard lock(m_threadsMutex);
  for (auto& t : m_threads) {
    if (ended) {
      t.join();
    } else {
      t.detach();
    }
  }
  m_threads.clear();
  return ended;
}

}  // namespace velmora::deploy
