#pragma once

#include <string>

namespace velmora::deploy {

struct WebGetOptions {
  long connectTimeoutMs = 3000;
  long totalTimeoutMs = 15000;
  bool noCache = true;   // always from the server, never from a cache
  bool keepBody = true;  // false: the answer is read and dropped
  std::size_t maxBody = 64 * 1024 * 1024;
};

struct WebGetResult {
  bool transferred = false;  // a complete HTTP answer arrived
  long status = 0;
  std::string body;
  std::string error;  // why not, when not transferred
};

// One HTTP GET with libcurl, on the calling thread. No proxy from the
// environment is refused: the system's settings apply as for any download.
WebGetResult webGet(const std::string& url, const WebGetOptions& options = {});

}  // namespace velmora::deploy
