/*
 * Starts a child program, takes the server clock offset and date from its single reply, and keeps
 * a thread that writes the server time into a status pane. startHoravelLaunch registers the hub
 * handler and a window endpoint, then a launch thread starts the child, posts it this process id
 * and reaps it; the endpoint passes the child's reply through the hub to onServerTime, which
 * stores the reading under m_mutex. stop sets the shared stop event, joins both threads and only
 * then drops the endpoint, and the destructor also unregisters the hub handler.
 */
#include "client/deploy/server_clock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/foundation/server_clock_offset.h"
#include "platform/horavel_protocol.h"
#include "platform/process.h"
#include "platform/window_registry.h"

namespace velmora::deploy {

namespace {

using namespace std::chrono_literals;
constexpr auto kFindWindowTime = 3000ms;
constexpr auto kClockPeriod = 300ms;
constexpr auto kReapPoll = 50ms;

}  // namespace

// The year is printed as '20' followed by strftime's two-digit %y, and only the time of day passes
// through serverTimeOfDay, so the date stays local.
std::string serverClockStatusText(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  std::strftime(date, sizeof date, "服务器时间:  20%y-%m-%d", &local);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return std::string(date) + " " + shell::serverTimeOfDay(time);
}

ServerClock::ServerClock(Deps deps)
    : m_hub(deps.hub), m_program(std::move(deps.horavelProgram)), m_configPath(std::move(deps.configPath)) {}

ServerClock::~ServerClock() {
  stop();
  if (m_registered) m_hub.off(platform::Msg::ServerTime);
}

void ServerClock::startHoravelLaunch() {
  // A second call while a launch thread exists, or a call with no program configured, does
  // nothing.
  if (m_launchThread.joinable() || m_program.empty()) return;
  m_hub.on(platform::Msg::ServerTime,
           [this](const platform::Message& m) { return onServerTime(m.wparam(), m.lparam()); });
  m_registered = true;
  // Only the Horavel started here may answer, and only once.
  m_window = std::make_unique<platform::windows::Window>(
      servertime::kMainWindowCaption, [this](int msg, std::int64_t wparam, std::int64_t lparam, pid_t sender) {
        // Rejects other messages, a sender of 0, any pid but the started child's and every reply
        // after the first; exchange marks the reply as taken in one atomic step.
        if (msg != servertime::kServerTimeMessage || sender == 0 || sender != m_horavelPid.load() ||
            m_answered.exchange(true)) {
          return std::int64_t{0};
        }
        return static_cast<std::int64_t>(m_hub.send(platform::Msg::ServerTime, static_cast<std::intptr_t>(wparam),
                                                    static_cast<std::intptr_t>(lparam)));
      });
  // When the endpoint could not be opened no child is started, while the hub handler stays
  // registered until destruction.
  if (!m_window->ok()) return;
  m_launchThread = std::thread([this] { launch(); });
}

void ServerClock::launch() {
  auto pid = platform::process::start(m_program, {"--config", m_configPath});
  if (!pid) return;
  // Stored before the window lookup and the post, so the endpoint's sender check already accepts
  // the child's reply when it arrives.
  m_horavelPid = *pid;
  if (platform::windows::findWindow(servertime::kHoravelCaption, *pid, kFindWindowTime)) {
    platform::windows::postMessage(servertime::kHoravelCaption, *pid, servertime::kServerTimeMessage, ::getpid(), 0);
  }
  // Horavel ends by itself (it bounds its own waits); a stop ends it sooner.
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(*pid, &status, WNOHANG);
    // Ends once the child has been reaped, or when waitpid fails for any reason other than an
    // interrupting signal.
    if (done == *pid || (done < 0 && errno != EINTR)) return;
    // Polls every 50 ms; a set stop event ends the child with SIGTERM and then waits for it so it
    // is reaped.
    if (m_stop.waitFor(kReapPoll)) {
      ::kill(*pid, SIGTERM);
      ::waitpid(*pid, &status, 0);
      return;
    }
  }
}

int ServerClock::onServerTime(std::int64_t date, std::int64_t offset) {
  // The offset is set process-wide before the lock is taken; the 64-bit arguments are narrowed to
  // the int and long the reading stores.
  shell::setServerClockOffset(static_cast<int>(offset));
  std::lock_guard lock(m_mutex);
  m_reading = ClockReading{true, static_cast<int>(offset), static_cast<long>(date), std::time(nullptr)};
  return 0;
}

ClockReading ServerClock::reading() const {
  std::lock_guard lock(m_mutex);
  return m_reading;
}

void ServerClock::startClockThread() {
  if (m_clockThread.joinable()) return;
  m_clockThread = std::thread([this] { clockLoop(); });
}

void ServerClock::clockLoop() {
  std::string shown;
  while (!m_stop.waitFor(kClockPeriod)) {
    std::string text = serverClockStatusText(std::time(nullptr));
    // A text is sent only when it changes, so at most once a second although the loop wakes every
    // 300 ms.
    if (text == shown) continue;
    shown = text;
    m_hub.send(platform::Msg::StatusBarText, StatusBarText{kStatusPane, text});
  }
}

void ServerClock::stop() {
  m_stop.set();
  if (m_clockThread.joinable()) m_clockThread.join();
  if (m_launchThread.joinable()) m_launchThread.join();
  // The endpoint is closed only after both threads have ended.
  m_window.reset();
}

}  // namespace velmora::deploy
