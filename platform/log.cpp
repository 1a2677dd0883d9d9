/*
 * Keeps one process-wide spdlog logger, which open() builds from an optional stderr sink and a
 * size-rotating file sink under the state folder, and to which the other calls forward. open()
 * swaps the new logger into g_logger under g_mutex. Each forwarding call takes a shared_ptr copy
 * under that same mutex, so a later open() cannot free the logger in the middle of a call. Until
 * open() runs, g_logger is null and every call does nothing.
 */
#include "platform/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::platform::log {

namespace {

// Rotation starts once the file passes 5 * 1024 * 1024 = 5242880 bytes.
constexpr std::size_t kFileBytes = 5 * 1024 * 1024;
constexpr std::size_t kKeptFiles = 3;

std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;

std::shared_ptr<spdlog::logger> logger() {
  std::lock_guard lock(g_mutex);
  return g_logger;
}

// Only absolute values count. A relative or empty XDG_STATE_HOME falls back to HOME, so
// HOME=/home/u gives /home/u/.local/state/Velmora. With neither variable usable the result is
// empty, and open() then skips the file.
std::string stateDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state == '/') return std::string(state) + "/Velmora";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.local/state/Velmora";
  return {};
}

}  // namespace

std::string filePath(const std::string& program) {
  std::string dir = stateDir();
  return dir.empty() ? std::string() : dir + "/" + program + ".log";
}

bool open(const std::string& program, bool verbose) {
  std::vector<spdlog::sink_ptr> sinks;
  if (verbose) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  bool fileOpened = false;
  if (std::string path = filePath(program); !path.empty()) {
    // The parent of the Velmora folder is made first, then the folder itself; mkdir failures,
    // including a folder that already exists, are ignored here.
    std::string dir = path.substr(0, path.rfind('/'));
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kFileBytes, kKeptFiles));
      ::chmod(path.c_str(), 0600);
      fileOpened = true;
    } catch (const spdlog::spdlog_ex&) {
      // Runs without a file: the log must never stop the program.
    }
  }
  // With verbose off and no file, the logger has no sinks: lines are dropped and open() returns
  // false.
  auto made = std::make_shared<spdlog::logger>(program, sinks.begin(), sinks.end());
  made->set_pattern("%Y-%m-%d %H:%M:%S.%e %n[%P] %l: %v");
  made->set_level(spdlog::level::info);
  // Every line reaches the file at once: a crash or a kill must not eat the
  // last ones, and the program writes a few lines a second at most.
  made->flush_on(spdlog::level::info);
  {
    std::lock_guard lock(g_mutex);
    g_logger = made;
  }
  return fileOpened;
}

void info(const std::string& line) {
  if (auto l = logger()) l->info(line);
}

void warn(const std::string& line) {
  if (auto l = logger()) l->warn(line);
}

void error(const std::string& line) {
  if (auto l = logger()) l->error(line);
}

void flush() {
  if (auto l = logger()) l->flush();
}

}  // namespace velmora::platform::log
