/*
 * Generates the K-line text deterministically. The contract code is hashed with hashText() and
 * scrambled with mix() into a base value, and every day bar and minute bar draws its random bits
 * from mix() of that base combined with the day or minute number. nextBar() turns one draw into a
 * bar around a starting price, and appendLine() formats it with the contract's tick formatting.
 * klineText() walks the dates, skips weekends and stops at the present local minute.
 */
#include "sandbox/kline_bars.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sandbox/contracts.h"

namespace velmora::sandbox {

namespace {

// kMaxLines limits the output to kMaxLines * 48 characters, and kMaxDays limits the span of dates.
constexpr std::size_t kMaxLines = 20000;
constexpr int kMaxDays = 3700;

// Scrambles the bits so that neighbouring inputs, such as consecutive day numbers, give unrelated
// values.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Folds in each byte by xor and then multiply, so that each code gets its own stream of bars.
std::uint64_t hashText(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  return h;
}

bool toDays(int yyyymmdd, std::chrono::sys_days& out) {
  using namespace std::chrono;
  year_month_day ymd{year{yyyymmdd / 10000}, month{static_cast<unsigned>(yyyymmdd / 100 % 100)},
                     day{static_cast<unsigned>(yyyymmdd % 100)}};
  // Rejects zero, negative values and impossible dates, such as day 31 of a 30-day month.
  if (yyyymmdd <= 0 || !ymd.ok()) return false;
  out = sys_days{ymd};
  return true;
}

void dateText(std::chrono::sys_days d, char (&out)[16]) {
  std::chrono::year_month_day ymd{d};
  std::snprintf(out, sizeof out, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
}

// "09:30:00" gives 9 * 60 + 30 = 570; text shorter than five characters gives 0.
int minuteOf(const std::string& hhmmss) {
  if (hhmmss.size() < 5) return 0;
  return std::atoi(hhmmss.substr(0, 2).c_str()) * 60 + std::atoi(hhmmss.substr(3, 2).c_str());
}

// One bar moving from `open` by a step drawn from `r`, in whole ticks.
struct Bar {
  std::int64_t open, close, high, low, volume;
};

Bar nextBar(const ContractSpec& c, std::int64_t open, std::uint64_t r, std::int64_t scale) {
  std::int64_t range = std::max<std::int64_t>(1, c.stepTicks * scale);
  // The move is uniform in [-range, range]: with stepTicks 3 and scale 2, range is 6 and the move
  // is r % 13 - 6.
  std::int64_t move = static_cast<std::int64_t>(r % static_cast<std::uint64_t>(2 * range + 1)) - range;
  // Pull back towards the start price so that long histories stay sensible.
  if (open + move < c.startTicks / 2 || open + move > c.startTicks * 2) move = -move;
  std::int64_t close = std::max<std::int64_t>(1, open + move);
  // The wick and the volume take higher bits of r (from bit 20 and from bit 40) than the move
  // does, so the three do not all depend on the same low bits.
  std::int64_t wick = static_cast<std::int64_t>((r >> 20) % static_cast<std::uint64_t>(range + 1));
  std::int64_t high = std::max(open, close) + wick / 2;
  std::int64_t low = std::max<std::int64_t>(1, std::min(open, close) - wick / 2);
  // Volumes in the contract's trading units, on the scale its quotes use.
  std::int64_t volume = static_cast<std::int64_t>(100 + (r >> 40) % 5000) * std::max<std::int64_t>(1, c.unitStep);
  return {open, close, high, low, volume};
}

void appendLine(std::string& out, const ContractSpec& c, const char* key, const Bar& b) {
  out += key;
  out += ' ' + formatTicks(c, b.open) + ' ' + formatTicks(c, b.close) + ' ' + formatTicks(c, b.high) + ' ' +
         formatTicks(c, b.low) + ' ' + std::to_string(b.volume) + '\n';
}

}  // namespace

std::string klineText(std::uint64_t seed, int period, int firstDate, int lastDate, const std::string& contractKey) {
  using namespace std::chrono;
  auto at = contractKey.find('@');
  // "market@ABC@1" gives "ABC"; a key without '@' is taken whole as the code.
  std::string code = at == std::string::npos ? contractKey : contractKey.substr(at + 1);
  code = code.substr(0, code.find('@'));
  const ContractSpec* contract = findContract(code);
  sys_days first{};
  sys_days last{};
  if (contract == nullptr || !toDays(firstDate, first) || !toDays(lastDate, last) || first > last) return {};
  // Keeps only the last kMaxDays days of a longer range.
  if ((last - first).count() > kMaxDays) first = last - days{kMaxDays};
  const MarketSpec* market = findMarket(contract->market);
  int open = market ? minuteOf(market->startTime) : 9 * 60;
  int close = market ? minuteOf(market->stopTime) : 15 * 60;
  int session = close - open;
  // Handles a session that ends past midnight: 21:00 to 02:30 gives 150 - 1260 + 1440 = 330
  // minutes.
  if (session <= 0) session += 24 * 60;
  int step = period > 0 ? period : 1;

  // Nothing after the present minute: the history ends where the day is.
  std::time_t nowTime = std::time(nullptr);
  std::tm local{};
  localtime_r(&nowTime, &local);
  // Builds the present as yyyymmddHHMM, which compares directly with each bar's date and minute.
  long long now =
      static_cast<long long>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday) * 10000 +
      local.tm_hour * 100 + local.tm_min;

  std::string out;
  std::uint64_t base = mix(seed ^ hashText(code));
  for (sys_days d = first; d <= last && out.size() < kMaxLines * 48; d += days{1}) {
    weekday wd{d};
    if (wd == Saturday || wd == Sunday) continue;
    char date[16];
    dateText(d, date);
    auto dayNumber = static_cast<std::uint64_t>(d.time_since_epoch().count());
    // The day's opening price depends only on the contract and the date.
    std::int64_t dayOpen = contract->startTicks + static_cast<std::int64_t>(mix(base ^ (dayNumber / 7)) % 41) - 20;
    dayOpen = std::max<std::int64_t>(1, dayOpen);
    // Dates ascend, so the first future date ends the walk.
    if (std::atoll(date) > now / 10000) break;
    if (period == 0) {
      appendLine(out, *contract, date, nextBar(*contract, dayOpen, mix(base ^ dayNumber), 20));
      continue;
    }
    std::int64_t price = dayOpen;
    // Each minute bar opens at the previous bar's close, which chains the day's prices together.
    for (int m = 0; m < session; m += step) {
      int minute = (open + m) % (24 * 60);
      // A session past midnight carries on into the next date.
      char barDate[16];
      dateText(open + m >= 24 * 60 ? d + days{1} : d, barDate);
      // Each minute bar is seeded by its own day and minute, so a bar's values do not depend on
      // the range that was asked for.
      Bar b = nextBar(*contract, price, mix(base ^ (dayNumber * 1440 + static_cast<std::uint64_t>(minute))), 2);
      price = b.close;
      char key[32];
      std::snprintf(key, sizeof key, "%s %02d:%02d", barDate, minute / 60, minute % 60);
      // Bars come in time order, so the first bar after the present minute ends this day's loop.
      if (std::atoll(barDate) * 10000 + minute / 60 * 100 + minute % 60 > now) break;
      appendLine(out, *contract, key, b);
    }
  }
  return out;
}

}  // namespace velmora::sandbox
