/*
 * Implements the speed-test program, which reads the encrypted installed server list, times a TCP
 * connect to every entry and writes the entries fastest first as the encrypted arranged list.
 * runSpeedTest runs the steps in order: parse the argument, get the key, read the list, rank it,
 * write the result. rankServers starts one thread per entry to call measureConnectTime, which
 * resolves the host and tries connectOnce on each address. The path helpers and
 * formatSpeedTestCommand build that same argument on the client side, so both sides must agree on
 * the ";" layout and on the file names.
 */
#include "client/deploy/speed_test.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <thread>

#include "client/foundation/app_config.h"
#include "client/foundation/encrypted_text_file.h"

namespace velmora::deploy {

namespace {

using Clock = std::chrono::steady_clock;

// The folder keeps its trailing "/", so "a/b/list.ini" gives "a/b/" and a bare "list.ini" gives
// "./". Callers can therefore append a file name directly.
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// One non-blocking connect bounded by `timeout`; the elapsed time when it
// connected.
std::optional<std::chrono::microseconds> connectOnce(const addrinfo& address, std::chrono::milliseconds timeout) {
  // SOCK_NONBLOCK makes connect return at once with EINPROGRESS, so poll can bound the wait by
  // `timeout` instead of the kernel's own connect time-out.
  int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) return std::nullopt;
  auto start = Clock::now();
  std::optional<std::chrono::microseconds> elapsed;
  int rc = ::connect(fd, address.ai_addr, address.ai_addrlen);
  if (rc == 0) {
    elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  } else if (errno == EINPROGRESS) {
    auto deadline = start + timeout;
    for (;;) {
      // The time left is recomputed on each pass, so a retry after EINTR never runs past the
      // deadline. For example, with a 1000 ms timeout and an interrupt at 400 ms, the next poll
      // gets about 600 ms.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      int n = ::poll(&p, 1, static_cast<int>(left.count()));
      if (n < 0 && errno == EINTR) continue;
      // Zero means the deadline passed before the socket became writable, and a negative value
      // means poll failed. Both leave elapsed empty.
      if (n <= 0) break;
      int error = 0;
      socklen_t length = sizeof error;
      // A writable socket only means the attempt has finished; SO_ERROR tells whether it connected
      // or was refused.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
      }
      break;
    }
  }
  ::close(fd);
  // Empty when the socket could not be created, connect failed at once, the deadline passed or the
  // peer refused.
  return elapsed;
}

}  // namespace

std::string formatSpeedTestCommand(const SpeedTestCommand& command) {
  // The mode goes first and the arranged path last, matching the first-";" and last-";" split in
  // parseSpeedTestCommand.
  return std::to_string(command.mode) + ";" + command.installedListPath + ";" + command.arrangedListPath;
}

std::optional<SpeedTestCommand> parseSpeedTestCommand(const std::string& argument) {
  auto first = argument.find(';');
  auto last = argument.rfind(';');
  // At least two separators are needed; with only one, first equals last.
  if (first == std::string::npos || first == last) return std::nullopt;
  std::string mode = argument.substr(0, first);
  // Only the exact texts "0" and "1" are accepted, so "01" or " 1" is refused.
  if (mode != "0" && mode != "1") return std::nullopt;
  SpeedTestCommand command;
  command.mode = mode == "1" ? 1 : 0;
  command.installedListPath = argument.substr(first + 1, last - first - 1);
  command.arrangedListPath = argument.substr(last + 1);
  // Empty paths are refused, so "1;;b" and "1;a;" both give nothing.
  if (command.installedListPath.empty() || command.arrangedListPath.empty()) return std::nullopt;
  return command;
}

std::string speedTestProgramPath(const shell::InstallPaths& paths) {
  return paths.programRoot + "/test/pingwell";
}

std::string installedListPath(const shell::InstallPaths& paths, bool live) {
  // The file name is appended with no separator, so binDir must already end in "/"; testDir below
  // works the same way.
  return paths.binDir + (live ? "ServerList_real.ini" : "ServerList_analog.ini");
}

std::string arrangedListPath(const shell::InstallPaths& paths, bool live) {
  return paths.testDir + (live ? "ArrangeServerList_real.ini" : "ArrangeServerList_analog.ini");
}

SpeedTestCommand speedTestCommandFor(const shell::InstallPaths& paths, bool live, int mode) {
  return SpeedTestCommand{mode, installedListPath(paths, live), arrangedListPath(paths, live)};
}

std::optional<std::chrono::microseconds> measureConnectTime(const std::string& host, int port, int tries,
                                                            std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The service is always the decimal text of `port`, so AI_NUMERICSERV skips any service-name
  // lookup.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  std::optional<std::chrono::microseconds> best;
  // Each attempt walks the resolved addresses in order and stops at the first one that connects,
  // and the smallest time is kept. For example, three tries timed at 12, 9 and 15 ms give 9 ms.
  for (int attempt = 0; attempt < tries; ++attempt) {
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
      if (auto t = connectOnce(*a, timeout)) {
        if (!best || *t < *best) best = t;
        break;
      }
    }
  }
  ::freeaddrinfo(found);
  return best;
}

SpeedTestOptions speedTestOptionsFor(int mode) {
  // Mode 1 gives 3 tries and any other mode gives 1; the timeout is 1000 ms in both cases. A dead
  // server can therefore cost up to tries × addresses seconds.
  return SpeedTestOptions{mode == 1 ? 3 : 1, std::chrono::milliseconds(1000)};
}

std::vector<ServerEntry> rankServers(const std::vector<ServerEntry>& entries, const SpeedTestOptions& options) {
  // There is one slot per entry, and each slot is written only by its own thread.
  std::vector<std::optional<std::chrono::microseconds>> times(entries.size());
  {
    // The jthreads join when this block closes, so every time is final before the sort reads it.
    std::vector<std::jthread> workers;
    workers.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      workers.emplace_back([&, i] {
        // An entry whose connection text does not split keeps an empty time and is ranked with the
        // unreachable ones.
        if (auto hp = splitConnection(entries[i].connection)) {
          times[i] = measureConnectTime(hp->host, hp->port, options.tries, options.timeout);
        }
      });
    }
  }
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // stable_sort keeps equal times, and all unmeasured entries, in their input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (times[a] && times[b]) return *times[a] < *times[b];
    // A measured entry goes before an unmeasured one; two unmeasured entries compare equal.
    return times[a].has_value() && !times[b].has_value();
  });
  std::vector<ServerEntry> ranked;
  ranked.reserve(entries.size());
  for (auto i : order) ranked.push_back(entries[i]);
  return ranked;
}

int runSpeedTest(const std::string& argument, std::ostream& err) {
  auto command = parseSpeedTestCommand(argument);
  if (!command) {
    err << "pingwell: expected MODE;INSTALLED_LIST;ARRANGED_LIST (MODE 0 or 1)\n";
    // Exit statuses: 2 for a bad argument, 1 for a missing key or an unreadable list, 3 for a
    // failed write, 0 for success.
    return 2;
  }
  std::string problem;
  // The key comes from the Config.ini in the installed list's own folder, not from the working
  // directory.
  auto key = shell::AppConfig(folderOf(command->installedListPath) + "Config.ini").containerKey(&problem);
  if (!key) {
    err << "pingwell: " << problem << "\n";
    return 1;
  }
  shell::EncryptedTextFile container(*key);
  std::string text;
  if (!container.readEncryptedText(command->installedListPath, text)) {
    err << "pingwell: cannot read the server list " << command->installedListPath << "\n";
    return 1;
  }
  // The same container, and so the same key, encrypts the arranged list.
  auto ranked = rankServers(parseInstalledList(text), speedTestOptionsFor(command->mode));
  if (!container.writeEncryptedText(command->arrangedListPath, formatArrangedList(ranked))) {
    err << "pingwell: cannot write " << command->arrangedListPath << "\n";
    return 3;
  }
  return 0;
}

}  // namespace velmora::deploy
