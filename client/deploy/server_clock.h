#pragma once

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hub.h"
#include "platform/stop_event.h"

namespace velmora::platform::windows {
class Window;
}

namespace velmora::deploy {

// The status-bar text of message StatusBarText: pane and text.
struct StatusBarText {
  int pane = 0;
  std::string text;
};

// What the client knows of the server's clock, for the connections panel.
struct ClockReading {
  bool measured = false;  // Horavel answered
  int offset = 0;
  long serverDate = 0;      // yyyymmdd
  std::time_t takenAt = 0;  // local moment of the answer
};

// "服务器时间:  20yy-mm-dd hh:mm:ss": the local date and the server time of
// day for the local moment `now`.
std::string serverClockStatusText(std::time_t now);

// The server clock of the client: starts Horavel hidden, asks it through the
// window registry for the offset (1912), keeps it, and runs the clock thread
// that shows the server time in the status bar. Created and started on the
// GUI thread; stop() from a thread that is not blocking the GUI thread's
// dispatching (the shutdown thread) or after the hub is closed.
class ServerClock {
 public:
  static constexpr int kStatusPane = 5;

  struct Deps {
    platform::Hub& hub;
    std::string horavelProgram;  // full path; empty: Horavel is not started
    std::string configPath;      // Config.ini handed to Horavel
  };

  explicit ServerClock(Deps deps);
  ~ServerClock();
  ServerClock(const ServerClock&) = delete;
  ServerClock& operator=(const ServerClock&) = delete;

  // Opens the main window's endpoint, registers 1912 and starts the launch
  // thread: Horavel hidden, its window looked for during 3000 ms, then asked.
  void startHoravelLaunch();
  // The 300 ms clock thread; the text goes through the hub as StatusBarText.
  void startClockThread();
  void stop();

  ClockReading reading() const;
  // Process id of the Horavel this clock started (0 before), for the tests.
  pid_t horavelPid() const { return m_horavelPid; }

 private:
  int onServerTime(std::int64_t date, std::int64_t offset);
  void launch();
  void clockLoop();

  platform::Hub& m_hub;
  std::string m_program;
  std::string m_configPath;
  platform::StopEvent m_stop;
  std::unique_ptr<platform::windows::Window> m_window;
  std::thread m_launchThread;
  std::thread m_clockThread;
  std::atomic<pid_t> m_horavelPid{0};
  std::atomic<bool> m_answered{false};
  mutable std::mutex m_mutex;
  ClockReading m_reading;
  bool m_registered = false;
};

}  // namespace velmora::deploy
