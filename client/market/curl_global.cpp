/*
 * Runs libcurl's global initialisation exactly once per process, however many threads call it.
 */
#include "client/market/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace velmora::market {

void ensureCurlGlobal() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace velmora::market
