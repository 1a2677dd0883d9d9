#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace velmora::market {

// Transfer settings of the web services.
struct HttpTimeouts {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds total{10000};
};

// Answers larger than this fail the transfer instead of filling memory.
inline constexpr std::size_t kMaxAnswerBytes = 64u << 20;

// One form POST through libcurl: no signals, a fresh connection that is not
// kept, the answer body collected into a text. `abort`, when set, is asked
// during the transfer; true cuts it short. Nothing on a transport error, an
// abort or an answer over kMaxAnswerBytes; the HTTP status is not judged
// (the services put their verdict in the body). An empty body is not sent.
// Any thread; blocks for at most the total time-out.
std::optional<std::string> postForm(const std::string& url, const std::string& body, const HttpTimeouts& timeouts = {},
                                    const std::function<bool()>& abort = {});

}  // namespace velmora::market
