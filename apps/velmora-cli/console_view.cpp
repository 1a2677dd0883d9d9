/*
 * Stands in for the login window and main window of the headless client. ConsoleLogin stores
 * status texts under a mutex, logs the non-empty ones, and keeps the first outcome of a login
 * attempt. ConsoleView creates that login, presses it with the command-line credentials, and spins
 * the plain loop until an outcome arrives. Boxes go out as JSON when a box printer is set and as
 * log lines otherwise, and ok/cancel questions are always answered OK.
 */
#include "apps/velmora-cli/console_view.h"

#include "apps/velmora-cli/console_panel.h"
#include "platform/log.h"

namespace velmora::cli {

void ConsoleLogin::showStatus(const std::string& text) {
  {
    std::lock_guard lock(m_mutex);
    m_lastStatus = text;
  }
  if (!text.empty() && m_log) m_log(text);
}

bool ConsoleLogin::press(const std::string& user, const std::string& password, int serverIndex) {
  // Without a bound login handler this returns false and no attempt is made.
  return m_login && m_login(*this, user, password, serverIndex);
}

void ConsoleLogin::finish(bool success) {
  std::lock_guard lock(m_mutex);
  // Only the first finish counts, so a later returnToInput or endAfterSuccess cannot change the
  // outcome.
  if (!m_outcome) m_outcome = success;
}

std::optional<bool> ConsoleLogin::outcome() const {
  std::lock_guard lock(m_mutex);
  return m_outcome;
}

std::string ConsoleLogin::lastStatus() const {
  std::lock_guard lock(m_mutex);
  return m_lastStatus;
}

void ConsoleView::showMessage(const std::string& text) {
  platform::log::warn("box: " + text);
  if (m_printBox) {
    m_printBox(boxJson(text));
  } else {
    m_log("Velmora: " + text);
  }
}

bool ConsoleView::askOkCancel(const std::string& text) {
  showMessage(text);
  return true;
}

std::shared_ptr<gateway::ILogin> ConsoleView::createLoginWindow(const std::string&, bool) {
  m_login = std::make_shared<ConsoleLogin>(m_log);
  return m_login;
}

void ConsoleView::showLoginWindow(gateway::ILogin&, const std::string&, std::function<void()>) {
  // The server comes from the command line: no list to load, no speed test.
  if (!m_login->press(m_request.user, m_request.password, m_request.serverIndex)) return;
  // Events are dispatched in 20 ms slices so the loop can deliver the login replies that set the
  // outcome.
  while (!m_login->outcome()) {
    m_loop.processEventsUntil(platform::Dispatcher::Clock::now() + std::chrono::milliseconds(20));
  }
}

void ConsoleView::setStatusText(int pane, const std::string& text) {
  m_log("status " + std::to_string(pane) + ": " + text);
}

int ConsoleView::runModal() {
  m_loop.run();
  return m_result;
}

// m_result is stored before quit so that runModal returns it.
void ConsoleView::endModal(int result) {
  m_result = result;
  m_loop.quit();
}

}  // namespace velmora::cli
