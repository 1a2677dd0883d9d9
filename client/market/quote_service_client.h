#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/foundation/app_config.h"
#include "client/market/bar_list.h"
#include "client/market/quote_service_records.h"
#include "client/market/realtime_quote_converter.h"
#include "client/market/service_cipher.h"
#include "client/market/service_http.h"
#include "client/records/depth_book.h"
#include "platform/hub.h"

namespace velmora::market {

// Where the chart windows take what the services deliver beside the hub.
// Every member is optional.
struct QuoteServiceSinks {
  // K-data worker thread: each bar of an asynchronous request, in time order.
  std::function<void(const KBar&)> barIntake;
  // Poller thread: whether a chart window shows the code, and its depth
  // (the five levels of the quote just sent as 11108).
  std::function<bool(const std::string& code)> chartShowsCode;
  std::function<void(const std::string& code, const DepthRecord&)> depthIntake;
};

// Told once how an asynchronous K-data request ended, on the K-data worker:
// its bars (after barIntake had each), or nothing when every attempt failed
// or a newer request or the stop took its place.
using KDataDone = std::function<void(std::optional<std::vector<KBar>> bars)>;

struct QuoteServiceTiming {
  HttpTimeouts timeouts;
  std::chrono::milliseconds retryPause{50};
  std::chrono::milliseconds idleStep{50};
  std::chrono::milliseconds stopWait{2000};
};

// The A-share HTTP quote services: the list thread, the real-time poller and
// the K-data worker, and the synchronous K-data call of the charts. One per
// process. The addresses, the passphrase and the token type are read from
// Config.ini each time a request is built; without a passphrase no request
// is sent and the attempt fails.
//
// The list reaches the main window as 11121 (a ShareList), quotes as 11108
// (a QuoteMessage), both with a blocking send. The operations are called on
// the GUI thread; the stops also on the shutdown thread.
class QuoteServiceClient {
 public:
  using Timing = QuoteServiceTiming;

  QuoteServiceClient(platform::Hub& hub, shell::AppConfig config, QuoteServiceSinks sinks = {},
                     QuoteServiceTiming timing = {});
  // Stops every thread (and waits for them).
  ~QuoteServiceClient();
  QuoteServiceClient(const QuoteServiceClient&) = delete;
  QuoteServiceClient& operator=(const QuoteServiceClient&) = delete;

  // Starts the list thread once; later calls do nothing.
  void startShareListThread();
  // -1 for an empty list (ignored). Otherwise starts the poller when it is not
  // running, replaces the code list and marks it pending; 0.
  int setRealtimeCodes(const std::vector<std::string>& codes);
  // -1 unless code, type and size are non-empty. Starts the K-data worker
  // when it is not running; the request replaces one not yet taken; 0.
  int requestKDataAsync(const std::string& code, const std::string& type, const std::string& size,
                        const std::string& startDate, const std::string& endDate, KDataDone done = {});
  // Another blocking service call (the trading calendar) run on the K-data
  // worker, after the calls queued before it, so that it never blocks the
  // caller; `stopping` tells it the client is stopping. Jobs still queued at
  // the stop are dropped. Any thread.
  using ServiceJob = std::function<void(const std::function<bool()>& stopping)>;
  void runOnKDataWorker(ServiceJob job);
  // The sinks; before the first request (the threads read them unguarded).
  void setSinks(QuoteServiceSinks sinks) { m_sinks = std::move(sinks); }
  // One blocking request on the calling thread (no retry); an empty list
  // when a text is empty or the request fails.
  BarList fetchKDataSync(const std::string& code, int period, int count, const std::string& startDate,
                         const std::string& endDate);

  // Each sets the stop flag, waits up to stopWait for its thread, and
  // forgets it (a thread that did not end is joined by the destructor).
  // A transfer in flight is cut short. The list thread is cut short too.
  void stopRealtime();
  void stopKData();
  void stopShareList();
  void stopAll();

  bool realtimeRunning() const { return m_poller.running.load(); }
  bool kDataRunning() const { return m_kData.running.load(); }
  // Completed poll cycles (fetches that delivered their quotes); for tests and tools.
  std::uint64_t pollCycles() const { return m_pollCycles.load(); }

 private:
  // A stoppable worker: its thread, its flags, and the wake-up for sleeps.
  struct Worker {
    std::mutex control;  // start and stop
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> pending{false};
    std::atomic<bool> jobs{false};  // the K-data worker: service jobs queued
    std::mutex lock;                // guards the pending data and the wake-up
    std::condition_variable wake;
    std::mutex doneLock;
    std::condition_variable done;
    bool finished = false;
  };

  void runShareList();
  void runPoller();
  void runKData();
  void pollOnce(const std::vector<std::string>& codes);
  std::optional<std::vector<KBar>> fetchKData(const KDataRequest& request, const std::function<bool()>& abort);
  // The keys of this moment's Config.ini; nothing without a passphrase.
  std::optional<ServiceCipher> cipher() const;
  // Sleeps one step, or less when the worker is told to stop or has work.
  void pause(Worker& worker, std::chrono::milliseconds step);
  void start(Worker& worker, void (QuoteServiceClient::*body)());
  void stop(Worker& worker);
  static void finish(Worker& worker);

  platform::Hub& m_hub;
  shell::AppConfig m_config;
  QuoteServiceSinks m_sinks;
  Timing m_timing;

  Worker m_list;
  Worker m_poller;
  Worker m_kData;
  std::once_flag m_listStarted;
  std::vector<std::string> m_codes;    // guarded by m_poller.lock
  KDataRequest m_request;              // guarded by m_kData.lock
  KDataDone m_requestDone;             // guarded by m_kData.lock
  std::deque<ServiceJob> m_jobs;       // guarded by m_kData.lock
  RealtimeQuoteConverter m_converter;  // poller thread only
  std::atomic<std::uint64_t> m_pollCycles{0};
  std::mutex m_lateLock;
  std::vector<std::thread> m_late;  // stopped too late; joined by the destructor
};

}  // namespace velmora::market
