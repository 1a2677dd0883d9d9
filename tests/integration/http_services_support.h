/*
 * Helpers for tests that run the client against local HTTP services. A Config.ini writer points
 * every market and calendar URL at one base address. A recording window owns a plain loop
 * dispatcher and a hub built on that loop. Its constructor registers two handlers that copy typed
 * payloads into vectors, and a test reads those vectors after wait() has dispatched until its
 * condition held.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/market/quote_service_records.h"
#include "client/records/quote.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {

// A shared default, so the config written below and a sandbox's servicePassphrase can be given the
// same value.
inline constexpr const char* kServicePassphrase = "kfd~toqu~zet";

// A Config.ini whose web services live at base (http://127.0.0.1:PORT).
inline std::string writeServiceConfig(const TempDir& dir, const std::string& base,
                                      const std::string& passphrase = kServicePassphrase) {
  // CalendarServiceUrl is the base itself, with no path, unlike the three market URLs. The text
  // ends inside [security] with a newline, so a caller can append more keys to that section.
  dir.write("Config.ini", "[system]\nAMarketListUrl=" + base + "/services/sharesListAll\nAmarketRealtimeUrl=" + base +
                              "/services/sharesTimely\nAmarketHistoryUrl=" + base +
                              "/services/sharesKData\nCalendarServiceUrl=" + base +
                              "\n[security]\nServicePassphrase=" + passphrase + "\nServiceTokenType=velmora\n");
  return dir.file("Config.ini");
}

// The GUI thread of a test: a hub whose 11121 and 11108 handlers record
// what arrives. The constructing thread dispatches (wait()).
class RecordingMainWindow {
 public:
  RecordingMainWindow() {
    hub.on(platform::Msg::ShareList, [this](const platform::Message& m) {
      // A message whose payload is not a ShareList is skipped. The handler returns 0 either way.
      if (const auto* list = m.payload<market::ShareList>()) lists.push_back(*list);
      return 0;
    });
    hub.on(platform::Msg::Quote, [this](const platform::Message& m) {
      if (const auto* q = m.payload<market::QuoteMessage>()) quotes.push_back(*q);
      return 0;
    });
  }
  ~RecordingMainWindow() { hub.close(); }

  // Dispatches until the condition holds (bounded).
  bool wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return hub.waitDispatching(condition, timeout);
  }
  std::size_t quotesFor(const std::string& code) const {
    std::size_t n = 0;
    for (const auto& q : quotes) n += q.latest.code == code ? 1 : 0;
    return n;
  }

  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  std::vector<market::ShareList> lists;
  std::vector<market::QuoteMessage> quotes;
};

}  // namespace velmora::testing
