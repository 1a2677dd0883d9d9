#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The A-share market of the sandbox's HTTP services: a few thousand codes
// with Chinese names, real-time quotes that move (some codes suspended), and
// a bar history that keeps to the trading calendar and the session hours.
// Everything follows from the seed. Any thread: quotes are guarded.
namespace velmora::sandbox::http {

struct AShare {
  std::string code;
  std::string name;
  std::string exchange;  // "SH" or "SZ"
  double preClose = 0;
  bool suspended = false;
};

struct ShareQuote {
  double open = 0;
  double price = 0;
  double high = 0;
  double low = 0;
  long long volume = 0;  // shares
  double amount = 0;
  std::int64_t step = -1;  // last walk step applied
};

struct DayBar {
  int day = 0;       // days since 1970-01-01
  std::string time;  // "HH:MM" for intraday bars, empty for day and longer
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double preClose = 0;
  long long volume = 0;
};

class AShareMarket {
 public:
  explicit AShareMarket(std::uint64_t seed, std::size_t count = 4000);

  const std::vector<AShare>& shares() const { return m_shares; }
  const AShare* find(const std::string& code) const;

  // The quote at this moment: the walk advances once a second while asked.
  ShareQuote quote(const AShare& share, std::time_t now);

  // Daily bars from the first history day to `lastDay` (inclusive), oldest first.
  std::vector<DayBar> dailyBars(const AShare& share, int lastDay) const;
  // Week or month bars (the last trading day of each names it), oldest first.
  std::vector<DayBar> periodBars(const AShare& share, int lastDay, bool month) const;
  // Bars of `minutes` (1, 5, 15, 30, 60) within the sessions of the trading
  // days from firstDay to lastDay; on `today` only those ended by `nowMinute`.
  std::vector<DayBar> intradayBars(const AShare& share, int firstDay, int lastDay, int minutes, int today,
                                   int nowMinute) const;

  static int firstHistoryDay();

 private:
  std::uint64_t m_seed;
  std::vector<AShare> m_shares;
  std::unordered_map<std::string, std::size_t> m_byCode;
  std::mutex m_lock;
  std::vector<ShareQuote> m_quotes;  // by share index, guarded by m_lock
};

// Session minute ends of one trading day for a bar length: "09:31" ...
// "11:30", "13:01" ... "15:00" for one minute.
std::vector<int> sessionBarEnds(int minutes);

}  // namespace velmora::sandbox::http
