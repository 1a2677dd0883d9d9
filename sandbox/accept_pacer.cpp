#include "sandbox/accept_pacer.h"

#include <sys/resource.h>

#include <algorithm>

namespace velmora::sandbox {

namespace {

// Listening sockets, control links (at most 64), the state and accounts files,
// the I/O machinery: what must stay free when the connections are all taken.
constexpr std::size_t kReservedDescriptors = 128;

}  // namespace

void AcceptPacer::next(const asio::error_code& result, std::function<void()> again) {
  if (m_cancelled || result == asio::error::operation_aborted) return;
  if (!result) {
    m_pause = std::chrono::milliseconds(0);
    again();
    return;
  }
  ++m_failures;
  m_pause = m_pause.count() == 0 ? kFirstPause : std::min(m_pause * 2, kMaxPause);
  m_timer.expires_after(m_pause);
  m_timer.async_wait([this, again = std::move(again)](asio::error_code ec) {
    if (ec || m_cancelled) return;
    again();
  });
}

void AcceptPacer::cancel() {
  m_cancelled = true;
  m_timer.cancel();
}

std::size_t connectionCapForDescriptorLimit(std::size_t ceiling) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
  auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  std::size_t cap = descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2;
  return std::clamp<std::size_t>(cap, 1, ceiling);
}

}  // namespace velmora::sandbox
