#pragma once

#include <string>

#include "client/market/bar_list.h"
#include "client/market/kline_bar_text.h"

namespace velmora::market {

// What a chart load got: 2 no data, 3 data (1 while it runs, 0 before).
enum class KLineLoadState : int { Idle = 0, Loading = 1, NoData = 2, Loaded = 3 };

// Socket time-outs given to each call, in seconds; off leaves gSOAP's own.
struct KLineCallSettings {
  bool timeoutsOn = true;
  int connectSeconds = 1;
  int sendSeconds = 1;
  int receiveSeconds = 2;
};

// The SOAP K-line service: one operation per period (onemin ... oneday),
// each with the first and last date as yyyymmdd integers and the contract
// key ("text2@text7@text8" of the chart request). Every call makes and
// releases its own gSOAP context, so any thread may call; the chart worker
// does, never the GUI thread (a call blocks for up to its time-outs).
class KLineServiceClient {
 public:
  explicit KLineServiceClient(std::string endpoint = {}, KLineCallSettings settings = {})
      : m_endpoint(std::move(endpoint)), m_settings(settings) {}

  void setEndpoint(std::string endpoint) { m_endpoint = std::move(endpoint); }
  const std::string& endpoint() const { return m_endpoint; }

  // The operation's result text; empty on a transport error, a SOAP fault,
  // a time-out, no result, or a period without an operation (10 among them:
  // declared by the service, never called). Period 0 is the day operation,
  // -100 (time-share) the one-minute one.
  std::string call(int period, int firstDate, int lastDate, const std::string& contractKey) const;

  // Minute bars of the range; `state` says whether data came.
  BarList fetchMinuteBars(int period, const KLineRange& range, const std::string& contractKey,
                          KLineLoadState& state) const;
  // Day bars; today's line is left out (the live quote draws it).
  BarList fetchDayBars(const std::string& contractKey, int firstDate, int lastDate, const std::string& today,
                       KLineLoadState& state) const;

  // Up to three attempts while the result is empty, as the loader does for
  // every contract but A-shares.
  static constexpr int kAttempts = 3;

 private:
  std::string m_endpoint;
  KLineCallSettings m_settings;
};

// The contract key of a chart request: texts 2, 7 and 8 joined by "@".
std::string kLineContractKey(const std::string& text2, const std::string& text7, const std::string& text8);

}  // namespace velmora::market
