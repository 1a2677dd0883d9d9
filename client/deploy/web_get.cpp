/*
 * Runs one blocking HTTP GET with libcurl and returns either the status and body or an error text.
 * A small sink struct carries the result's body string, the size cap and the keep flag into the
 * write callback, which drops the data, appends it, or stops the transfer once the cap would be
 * passed. The options set the allowed protocols, both timeouts and, when asked, no-cache request
 * headers.
 */
#include "client/deploy/web_get.h"

#include <curl/curl.h>

#include <memory>

namespace velmora::deploy {

namespace {

struct Sink {
  std::string* body;
  std::size_t max;
  bool keep;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t n = size * count;
  if (!sink->keep) return n;
  // libcurl treats a returned count other than the bytes offered as a write error, so the perform
  // call then fails and the partial body stays in the result.
  if (sink->body->size() + n > sink->max) return 0;  // too large: abort the transfer
  sink->body->append(data, n);
  return n;
}

}  // namespace

WebGetResult webGet(const std::string& url, const WebGetOptions& options) {
  WebGetResult result;
  if (url.empty()) {
    result.error = "no address";
    return result;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = "curl_easy_init failed";
    return result;
  }
  Sink sink{&result.body, options.maxBody, options.keepBody};
  curl_slist* headers = nullptr;
  if (options.noCache) {
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  // Keeps libcurl from using signals for its timeouts, which matters when this runs on a worker
  // thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (headers != nullptr) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    result.error = curl_easy_strerror(code);
    return result;
  }
  // An HTTP 404 or 500 still counts as transferred, with that status, because no option turns HTTP
  // errors into a failed perform.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  result.transferred = true;
  return result;
}

}  // namespace velmora::deploy
