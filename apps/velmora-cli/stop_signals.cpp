/*
 * Turns SIGINT and SIGTERM into a readable pipe: the handler writes one byte that nobody drains,
 * so the read end stays readable. StopAwareInput polls that pipe beside standard input to end
 * reading.
 */
#include "apps/velmora-cli/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::cli {

namespace {

int g_pipe[2] = {-1, -1};

void onStopSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] auto written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  // If the pipe cannot be made, no handlers are installed and fd() stays -1, so underflow polls
  // the input alone.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals() {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
}

int StopSignals::fd() const {
  return g_pipe[0];
}

StopAwareInput::int_type StopAwareInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    pollfd fds[2] = {{m_input, POLLIN, 0}, {m_stop, POLLIN, 0}};
    int ready = ::poll(fds, m_stop >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    // A stop wins over input still unread on the descriptor: once the pipe is readable, reading
    // ends even if a command is waiting.
    if (ready < 0 || (fds[1].revents & POLLIN) != 0) return traits_type::eof();
    ssize_t n = ::read(m_input, m_buffer, sizeof m_buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return traits_type::eof();
    setg(m_buffer, m_buffer, m_buffer + n);
    return traits_type::to_int_type(*gptr());
  }
}

}  // namespace velmora::cli
