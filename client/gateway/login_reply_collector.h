#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "client/gateway/byte_buffer.h"

namespace velmora::gateway {

// Gathers the bytes of the login connection until they say something: a
// refusal ("loginresult@status:-1" anywhere) or a complete reply (one that
// holds "&#@"). Works on the raw wire bytes; no socket involved. Bytes past
// `limit` without either are thrown away. Not thread-safe.
class LoginReplyCollector {
 public:
  static constexpr std::size_t kDefaultLimit = 8 * 1024 * 1024;

  // kBusy: "loginresult@status:-3", the servers have no room for another login.
  enum class Outcome { kIncomplete, kRefused, kBusy, kComplete };
  struct Result {
    Outcome outcome = Outcome::kIncomplete;
    std::string reply;  // the whole reply (GBK) when kComplete
  };

  explicit LoginReplyCollector(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

  Result feed(std::string_view bytes);
  void clear() { m_buffer.release(); }
  std::size_t buffered() const { return m_buffer.size(); }

 private:
  ByteBuffer m_buffer;
  std::size_t m_limit;
};

}  // namespace velmora::gateway
