#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include <asio.hpp>

// Paces the re-arming of an acceptor. After a failed accept (out of file
// descriptors: EMFILE, ENFILE, ENOBUFS, ENOMEM) the pending connection stays
// in the backlog, so an accept armed at once fails at once again and the I/O
// thread spins; here the next accept waits, twice as long after each failure
// up to a cap, and a success brings the pace back to "at once".
// Runs on the I/O thread of the executor it is given.
namespace velmora::sandbox {

class AcceptPacer {
 public:
  static constexpr std::chrono::milliseconds kFirstPause{10};
  static constexpr std::chrono::milliseconds kMaxPause{500};

  explicit AcceptPacer(const asio::any_io_executor& executor) : m_timer(executor) {}

  // Call from the accept handler with its result: runs `again` now after a
  // success, later after an error. Nothing after cancel().
  void next(const asio::error_code& result, std::function<void()> again);

  void cancel();

  // Accepts that failed since the start, for the tests.
  std::size_t failures() const { return m_failures; }

 private:
  asio::steady_timer m_timer;
  std::chrono::milliseconds m_pause{0};
  std::size_t m_failures = 0;
  bool m_cancelled = false;
};

// How many client connections a process may hold with the descriptor limit
// it has now (RLIMIT_NOFILE): the limit less a reserve for the listeners, the
// control links and the files, never more than `ceiling`.
std::size_t connectionCapForDescriptorLimit(std::size_t ceiling);

}  // namespace velmora::sandbox
