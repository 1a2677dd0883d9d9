/*
 * Runs the three HTTP workers of QuoteServiceClient. Each is a Worker whose thread is created by
 * start() and ended by stop() with a bounded wait. The list thread sends the share list through
 * the hub. The poller sends each real-time item as a quote and feeds the depth sink. The K-data
 * worker serves the latest request and then queued service jobs. Each attempt builds a cipher from
 * the config of that moment, posts a form, decodes the answer and retries up to kAttempts times,
 * pausing between tries. The GUI hands over work by setting guarded data plus the pending flag
 * under the worker's lock.
 */
#include "client/market/quote_service_client.h"

#include <iostream>

#include "client/market/kdata_bars.h"
#include "client/market/quote_service_answers.h"
#include "client/market/realtime_quote_converter.h"
#include "client/market/service_cipher.h"

namespace velmora::market {

namespace {

// Attempts made without a passphrase, or whose answer fails to decode, count against this limit
// too.
constexpr int kAttempts = 3;

// {"a", "b"} gives "a,b"; an empty list gives "".
std::string joinCodes(const std::vector<std::string>& codes) {
  std::string joined;
  for (const auto& code : codes) {
    if (!joined.empty()) joined += ',';
    joined += code;
  }
  return joined;
}

}  // namespace

QuoteServiceClient::QuoteServiceClient(platform::Hub& hub, shell::AppConfig config, QuoteServiceSinks sinks,
                                       Timing timing)
    : m_hub(hub), m_config(std::move(config)), m_sinks(std::move(sinks)), m_timing(timing) {}

// After the stops, this joins any thread still held by a worker and then the late ones; those
// joins can block until their transfers end.
QuoteServiceClient::~QuoteServiceClient() {
  stopAll();
  for (auto* worker : {&m_list, &m_poller, &m_kData}) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  for (auto& late : m_late) {
    if (late.joinable()) late.join();
  }
}

std::optional<ServiceCipher> QuoteServiceClient::cipher() const {
  // Read on every call, so a changed passphrase takes effect at the next attempt.
  auto passphrase = m_config.servicePassphrase();
  if (!passphrase) return std::nullopt;
  return ServiceCipher(*passphrase);
}

// ---- workers -----------------------------------------------------------

void QuoteServiceClient::start(Worker& worker, void (QuoteServiceClient::*body)()) {
  std::lock_guard control(worker.control);
  if (worker.running) return;
  // A thread that ended on its own is still joinable, and assigning to a joinable std::thread
  // terminates the program.
  if (worker.thread.joinable()) worker.thread.join();  // ended, not yet joined
  worker.stop = false;
  {
    std::lock_guard done(worker.doneLock);
    // Reset under doneLock so that a later stop() waits for this run, not for the previous run's
    // finish.
    worker.finished = false;
  }
  worker.running = true;
  worker.thread = std::thread([this, &worker, body] {
    (this->*body)();
    // Runs on the worker thread after the body returns, waking any stop() waiting on done.
    finish(worker);
  });
}

void QuoteServiceClient::finish(Worker& worker) {
  std::lock_guard done(worker.doneLock);
  worker.finished = true;
  worker.running = false;
  worker.done.notify_all();
}

void QuoteServiceClient::stop(Worker& worker) {
  std::thread thread;
  {
    std::lock_guard control(worker.control);
    // A worker that was never started, or was already stopped, is left alone.
    if (!worker.thread.joinable()) return;
    worker.stop = true;
    // The thread is moved out, so a later start() can create a new one while this one may still be
    // running.
    thread = std::move(worker.thread);
  }
  {
    // Notifying under worker.lock means a pause() between its predicate check and its wait cannot
    // miss the wake-up.
    std::lock_guard lock(worker.lock);
    worker.wake.notify_all();
  }
  bool ended = false;
  {
    std::unique_lock done(worker.doneLock);
    ended = worker.done.wait_for(done, m_timing.stopWait, [&] { return worker.finished; });
  }
  if (ended) {
    thread.join();
    return;
  }
  // Threads are never killed: the destructor joins it once its transfer ends.
  std::cerr << "velmora: an HTTP quote thread did not stop in time\n";
  // Guarded because stops may come from the shutdown thread as well as the GUI thread.
  std::lock_guard late(m_lateLock);
  m_late.push_back(std::move(thread));
}

void QuoteServiceClient::pause(Worker& worker, std::chrono::milliseconds step) {
  std::unique_lock lock(worker.lock);
  // The predicate includes pending and jobs, so new work ends the sleep early, just as a stop
  // does.
  worker.wake.wait_for(lock, step, [&] { return worker.stop.load() || worker.pending.load() || worker.jobs.load(); });
}

void QuoteServiceClient::stopRealtime() {
  stop(m_poller);
}

void QuoteServiceClient::stopKData() {
  stop(m_kData);
}

void QuoteServiceClient::stopShareList() {
  stop(m_list);
}

void QuoteServiceClient::stopAll() {
  stopRealtime();
  stopKData();
  stopShareList();
}

// ---- A-share list ------------------------------------------------------

void QuoteServiceClient::startShareListThread() {
  // At most one list thread per client, even after it has been stopped.
  std::call_once(m_listStarted, [this] { start(m_list, &QuoteServiceClient::runShareList); });
}

void QuoteServiceClient::runShareList() {
  // The empty list first, so that the A股 tab is there at once.
  m_hub.send(platform::Msg::ShareList, ShareList{});
  ShareList items;
  auto abort = [this] { return m_list.stop.load(); };
  for (int attempt = 0; attempt < kAttempts && !m_list.stop; ++attempt) {
    if (attempt > 0) {
      pause(m_list, m_timing.retryPause);
      if (m_list.stop) break;
    }
    auto keys = cipher();
    if (!keys) continue;
    std::string body = "token=" + keys->token(m_config.serviceTokenType()) + "&type=CSM";
    auto answer = postForm(m_config.aMarketListUrl(), body, m_timing.timeouts, abort);
    if (!answer) continue;
    if (auto decoded = decodeShareListAnswer(*answer, *keys)) {
      items = std::move(*decoded);
      break;
    }
  }
  // When every attempt failed or a stop came, items is still empty, so the empty list is sent a
  // second time.
  m_hub.send(platform::Msg::ShareList, items);
}

// ---- real-time poller --------------------------------------------------

int QuoteServiceClient::setRealtimeCodes(const std::vector<std::string>& codes) {
  // Nothing is started or changed for an empty list.
  if (codes.empty()) return -1;
  start(m_poller, &QuoteServiceClient::runPoller);
  std::lock_guard lock(m_poller.lock);
  m_codes = codes;
  // pending is set while the lock is held. The poller copies the codes and clears pending under
  // the same lock, so a new list is never lost between those two steps.
  m_poller.pending = true;
  m_poller.wake.notify_all();
  return 0;
}

void QuoteServiceClient::runPoller() {
  while (!m_poller.stop) {
    if (!m_poller.pending) {
      pause(m_poller, m_timing.idleStep);
      continue;
    }
    std::vector<std::string> codes;
    {
      std::lock_guard lock(m_poller.lock);
      codes = m_codes;
      // Clearing pending here lets a setRealtimeCodes call made during the fetch set it again,
      // which aborts this transfer.
      m_poller.pending = false;
    }
    pollOnce(codes);
  }
}

void QuoteServiceClient::pollOnce(const std::vector<std::string>& codes) {
  // A newer code list is fetched next: the transfer of this one is cut short.
  auto abort = [this] { return m_poller.stop.load() || m_poller.pending.load(); };
  for (int attempt = 0; attempt < kAttempts && !abort(); ++attempt) {
    if (attempt > 0) {
      pause(m_poller, m_timing.retryPause);
      if (abort()) return;
    }
    auto keys = cipher();
    if (!keys) continue;
    std::string body = "token=" + keys->token(m_config.serviceTokenType()) + "&codes=" + joinCodes(codes);
    auto answer = postForm(m_config.aMarketRealtimeUrl(), body, m_timing.timeouts, abort);
    if (!answer) continue;
    auto items = decodeRealtimeAnswer(*answer);
    if (!items) continue;
    for (const auto& item : *items) {
      // Checked for each item, so a long answer stops sending once a stop is asked for.
      if (m_poller.stop) return;
      QuoteMessage message = m_converter.convert(item);
      m_hub.send(platform::Msg::Quote, message);
      m_converter.remember(message.latest);
      // Depth goes only to codes that some chart shows, and only when both sinks are set.
      if (m_sinks.depthIntake && m_sinks.chartShowsCode && m_sinks.chartShowsCode(message.latest.code)) {
        m_sinks.depthIntake(message.latest.code, depthRecordOf(item));
      }
    }
    // Counted only when a decoded answer had all its items sent. The early returns on abort or
    // stop are not counted.
    ++m_pollCycles;
    // A success ends the cycle. The poller then idles until setRealtimeCodes marks a list pending
    // again; it does not refetch on its own.
    return;
  }
}

// ---- K-data ------------------------------------------------------------

std::optional<std::vector<KBar>> QuoteServiceClient::fetchKData(const KDataRequest& request,
                                                                const std::function<bool()>& abort) {
  auto keys = cipher();
  // A single attempt; the callers decide on retries.
  if (!keys) return std::nullopt;
  std::string body = kDataRequestBody(request, keys->token(m_config.serviceTokenType()));
  auto answer = postForm(m_config.aMarketHistoryUrl(), body, m_timing.timeouts, abort);
  if (!answer) return std::nullopt;
  return decodeKDataAnswer(*answer, request.code);
}

int QuoteServiceClient::requestKDataAsync(const std::string& code, const std::string& type, const std::string& size,
                                          const std::string& startDate, const std::string& endDate, KDataDone done) {
  // Empty start or end dates are accepted here, unlike in fetchKDataSync.
  if (code.empty() || type.empty() || size.empty()) return -1;
  start(m_kData, &QuoteServiceClient::runKData);
  KDataDone replaced;
  {
    std::lock_guard lock(m_kData.lock);
    // When pending is false, the worker has already taken the callback, so there is nothing to
    // replace.
    if (m_kData.pending) replaced = std::move(m_requestDone);
    m_request = KDataRequest{code, type, size, startDate, endDate};
    m_requestDone = std::move(done);
    m_kData.pending = true;
    m_kData.wake.notify_all();
  }
  // Called outside the lock, so the callback may call back into the client without blocking on
  // m_kData.lock.
  if (replaced) replaced(std::nullopt);
  return 0;
}

void QuoteServiceClient::runOnKDataWorker(ServiceJob job) {
  if (!job) return;
  start(m_kData, &QuoteServiceClient::runKData);
  std::lock_guard lock(m_kData.lock);
  m_jobs.push_back(std::move(job));
  m_kData.jobs = true;
  m_kData.wake.notify_all();
}

void QuoteServiceClient::runKData() {
  auto abort = [this] { return m_kData.stop.load() || m_kData.pending.load(); };
  auto stopping = [this] { return m_kData.stop.load(); };
  while (!m_kData.stop) {
    // Jobs run in queue order, and only while no request is pending, so a waiting request always
    // goes first.
    if (m_kData.jobs && !m_kData.pending) {
      ServiceJob job;
      {
        std::lock_guard lock(m_kData.lock);
        if (!m_jobs.empty()) {
          job = std::move(m_jobs.front());
          m_jobs.pop_front();
        }
        m_kData.jobs = !m_jobs.empty();
      }
      // The job receives stopping, not abort, so a newer K-data request does not cut the job
      // short.
      if (job) job(stopping);
      continue;
    }
    if (!m_kData.pending) {
      pause(m_kData, m_timing.idleStep);
      continue;
    }
    KDataRequest request;
    KDataDone done;
    {
      std::lock_guard lock(m_kData.lock);
      request = m_request;
      done = std::move(m_requestDone);
      // Set to null explicitly, because the state of a moved-from std::function is unspecified.
      m_requestDone = nullptr;
      m_kData.pending = false;
    }
    std::optional<std::vector<KBar>> result;
    // abort includes pending, so a newer request cuts short both the retries and the transfer in
    // flight.
    for (int attempt = 0; attempt < kAttempts && !abort(); ++attempt) {
      if (attempt > 0) {
        pause(m_kData, m_timing.retryPause);
        if (abort()) break;
      }
      auto bars = fetchKData(request, abort);
      if (!bars) continue;
      // Every bar reaches barIntake before done is called. After a stop, done still receives the
      // whole list.
      for (const auto& bar : *bars) {
        if (m_kData.stop) break;
        if (m_sinks.barIntake) m_sinks.barIntake(bar);
      }
      result = std::move(bars);
      break;
    }
    if (done) done(std::move(result));
  }
  // Whoever waits for a request still pending hears that none comes.
  KDataDone left;
  {
    std::lock_guard lock(m_kData.lock);
    left = std::move(m_requestDone);
    m_requestDone = nullptr;
    m_jobs.clear();
    m_kData.jobs = false;
  }
  // The callback of a request that was never taken hears nothing. Queued jobs are dropped without
  // running.
  if (left) left(std::nullopt);
}

BarList QuoteServiceClient::fetchKDataSync(const std::string& code, int period, int count, const std::string& startDate,
                                           const std::string& endDate) {
  KDataRequest request{code, kDataTypeForPeriod(period), kDataSize(count), startDate, endDate};
  BarList empty;
  // Even the empty list carries the requested period in header[2].
  empty.header[2] = std::to_string(period);
  if (request.code.empty() || request.startDate.empty() || request.endDate.empty()) return empty;
  // Runs on the caller's thread with no abort, so neither a stop nor a newer request cuts it
  // short.
  auto bars = fetchKData(request, {});
  if (!bars) return empty;
  return buildBarList(*bars, period);
}

}  // namespace velmora::market
