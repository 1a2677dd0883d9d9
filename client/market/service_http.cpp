/*
 * Sends one blocking form POST with libcurl. postForm sets up a handle owned by a unique_ptr and a
 * Transfer on its own stack. collect appends each received chunk to that Transfer, and progress
 * asks the caller's abort function through it. The answer is returned only when the transfer
 * succeeded and stayed under kMaxAnswerBytes.
 */
#include "client/market/service_http.h"

#include <curl/curl.h>

#include <memory>

#include "client/market/curl_global.h"

namespace velmora::market {

namespace {

struct Transfer {
  std::string answer;
  bool tooLarge = false;
  // Points at the caller's function and is valid only while postForm runs; stays null without an
  // abort, when progress is never installed.
  const std::function<bool()>* abort = nullptr;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  // With 63 MiB held, a 2 MiB chunk would pass the 64 MiB limit, so nothing of it is kept and the
  // flag is set.
  if (transfer->answer.size() + bytes > kMaxAnswerBytes) {
    transfer->tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  transfer->answer.append(data, bytes);
  return bytes;
}

// A nonzero return makes libcurl abort the transfer, which then fails in postForm.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return (*transfer->abort)() ? 1 : 0;
}

}  // namespace

std::optional<std::string> postForm(const std::string& url, const std::string& body, const HttpTimeouts& timeouts,
                                    const std::function<bool()>& abort) {
  ensureCurlGlobal();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::nullopt;
  Transfer transfer;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // An empty body is omitted: nothing is posted but the empty form.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  // An explicit size means libcurl does not measure the body with strlen.
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
  // Worker threads: libcurl must not use signals for its time-outs.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Together with FORBID_REUSE, each call opens its own connection and closes it afterwards.
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (abort) {
    transfer.abort = &abort;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the transfer-info function only while NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode result = curl_easy_perform(h);
  // A too-large answer already fails as a write error; the flag is checked as well.
  if (result != CURLE_OK || transfer.tooLarge) return std::nullopt;
  return std::move(transfer.answer);
}

}  // namespace velmora::market
