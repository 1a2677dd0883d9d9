/*
 * Builds a market that follows from one seed. The constructor fixes each share's code, distinct
 * name, exchange, previous close and suspension; everything else is derived from the seed and the
 * share's index. quote is the only call that changes state: it starts each share's quote on first
 * use and then walks it forward under m_lock. dailyBars regenerates a share's whole history on
 * every call, and periodBars and intradayBars both build on it, so a given day's bar does not
 * depend on the lastDay asked for.
 */
#include "sandbox/http/ashare_market.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

#include "sandbox/http/ashare_calendar.h"

namespace velmora::sandbox::http {

namespace {

constexpr std::array<const char*, 50> kNameHeads = {
    "华夏", "中兴", "东方", "南方", "北辰", "长江", "黄河", "泰山", "天宇", "金桥", "海达", "宏图", "新元",
    "恒信", "瑞丰", "鼎盛", "安泰", "永安", "同济", "汇通", "联创", "盛世", "国信", "光明", "春晖", "青松",
    "明珠", "蓝天", "锦程", "翔宇", "星河", "远航", "嘉禾", "富春", "丰源", "正泰", "德邦", "华力", "凯旋",
    "博远", "思源", "晨光", "海川", "云山", "铭泰", "启明", "众诚", "华英", "信达", "广宇"};
constexpr std::array<const char*, 80> kNameTails = {
    "科技", "股份", "电子", "医药", "能源", "控股", "实业", "集团", "电气", "机械", "化工", "材料", "传媒", "食品",
    "建设", "银行", "证券", "保险", "地产", "物流", "环保", "汽车", "航空", "港口", "水务", "农业", "纺织", "钢铁",
    "有色", "煤业", "电力", "通信", "软件", "信息", "生物", "制药", "矿业", "旅游", "百货", "酒业", "家电", "光电",
    "智能", "精工", "新材", "重工", "轻工", "发展", "投资", "交通", "装备", "数据", "网络", "微电", "动力", "新能",
    "船舶", "化纤", "造纸", "印务", "文化", "教育", "体育", "环境", "设计", "检测", "医疗", "健康", "乳业", "饮料",
    "种业", "渔业", "林业", "燃气", "热电", "铝业", "铜业", "稀土", "锂电", "芯片"};

// Code ranges: prefix, first number, how many.
struct CodeRange {
  const char* prefix;
  int first;
  int count;
  const char* exchange;
};
// The counts sum to 4000, the number of head and tail name pairs, so the default count uses every
// range and every name.
constexpr CodeRange kRanges[] = {
    {"600", 0, 1000, "SH"}, {"601", 0, 500, "SH"}, {"000", 1, 800, "SZ"}, {"002", 1, 900, "SZ"}, {"300", 1, 800, "SZ"}};

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

double cents(double price) {
  return std::round(price * 100.0) / 100.0;
}

int weekIndex(int day) {
  // Day 0, a Thursday, gives week 0 and day 4, the next Monday, gives week 1, so the index changes
  // on each Monday.
  return (day + 3) / 7;  // weeks start on Monday
}

int monthIndex(int day) {
  int y = 0;
  int m = 0;
  int d = 0;
  civilFromDays(day, y, m, d);
  return y * 12 + m;
}

}  // namespace

std::vector<int> sessionBarEnds(int minutes) {
  std::vector<int> ends;
  // Minutes since midnight: for 60-minute bars the ends are 630, 690, 840 and 900, that is 10:30,
  // 11:30, 14:00 and 15:00, with none in the midday break.
  for (int m = 570 + minutes; m <= 690; m += minutes) ends.push_back(m);
  for (int m = 780 + minutes; m <= 900; m += minutes) ends.push_back(m);
  return ends;
}

int AShareMarket::firstHistoryDay() {
  return daysFromCivil(2015, 1, 5);
}

AShareMarket::AShareMarket(std::uint64_t seed, std::size_t count) : m_seed(seed) {
  std::mt19937_64 random(mix(seed));
  // Indexes every head and tail pair once, shuffled, so taking them in order gives each share a
  // different name.
  std::vector<std::size_t> names(kNameHeads.size() * kNameTails.size());
  std::iota(names.begin(), names.end(), 0);
  std::shuffle(names.begin(), names.end(), random);
  std::uniform_real_distribution<double> price(3.0, 80.0);
  std::size_t suspendedEvery = 97;
  // Every 97th share, starting at an offset set by the seed, is suspended.
  std::size_t suspendedAt = seed % suspendedEvery;
  for (const auto& range : kRanges) {
    // Stops at count or when the names run out, whichever comes first; codes fill the ranges in
    // table order, e.g. "000" with first 1 starts at "000001".
    for (int n = 0; n < range.count && m_shares.size() < count && m_shares.size() < names.size(); ++n) {
      AShare share;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03d", range.first + n);
      share.code = std::string(range.prefix) + digits;
      std::size_t name = names[m_shares.size()];
      share.name = std::string(kNameHeads[name / kNameTails.size()]) + kNameTails[name % kNameTails.size()];
      share.exchange = range.exchange;
      share.preClose = cents(price(random));
      share.suspended = m_shares.size() % suspendedEvery == suspendedAt;
      m_byCode.emplace(share.code, m_shares.size());
      m_shares.push_back(std::move(share));
    }
  }
  m_quotes.resize(m_shares.size());
}

const AShare* AShareMarket::find(const std::string& code) const {
  auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : &m_shares[it->second];
}

ShareQuote AShareMarket::quote(const AShare& share, std::time_t now) {
  // at throws for a share not from this market; the index map never changes after construction, so
  // it is read before taking the lock.
  std::size_t index = m_byCode.at(share.code);
  std::lock_guard lock(m_lock);
  ShareQuote& q = m_quotes[index];
  std::int64_t step = static_cast<std::int64_t>(now);
  // First call for this share: the open is the previous close moved by a normal gap from a stream
  // seeded only by seed and index, so it is the same whenever the quote starts.
  if (q.step < 0) {
    std::mt19937_64 random(mix(m_seed ^ mix(index)));
    std::normal_distribution<double> gap(0.0, 0.01);
    q.open = share.suspended ? share.preClose : cents(share.preClose * (1.0 + gap(random)));
    q.price = q.high = q.low = q.open;
    q.volume = share.suspended ? 0 : 100 * static_cast<long long>(1000 + random() % 50000);
    q.amount = static_cast<double>(q.volume) * q.price;
    q.step = step;
    return q;
  }
  // Suspended shares keep their opening quote; a repeated or earlier second returns the quote
  // unchanged.
  if (share.suspended || step <= q.step) return q;
  // One step per elapsed second, at most 30, so a share asked after a long pause moves only 30
  // steps.
  std::int64_t steps = std::min<std::int64_t>(step - q.step, 30);
  std::mt19937_64 random(mix(m_seed ^ mix(index) ^ static_cast<std::uint64_t>(step)));
  std::normal_distribution<double> move(0.0, 0.003);
  for (std::int64_t i = 0; i < steps; ++i) {
    double next = cents(q.price * (1.0 + move(random)));
    // Each step is held within 10% of the previous close, in cents.
    q.price = std::clamp(next, cents(share.preClose * 0.9), cents(share.preClose * 1.1));
    q.high = std::max(q.high, q.price);
    q.low = std::min(q.low, q.price);
    long long traded = 100 * static_cast<long long>(random() % 200);
    q.volume += traded;
    q.amount += static_cast<double>(traded) * q.price;
  }
  q.step = step;
  return q;
}

std::vector<DayBar> AShareMarket::dailyBars(const AShare& share, int lastDay) const {
  std::size_t index = m_byCode.at(share.code);
  // A stream apart from the quote's, restarted at the first history day on each call, so earlier
  // bars never depend on lastDay.
  std::mt19937_64 random(mix(m_seed ^ mix(index + 0x5A5A)));
  std::normal_distribution<double> gap(0.0, 0.01);
  std::normal_distribution<double> body(0.0, 0.02);
  std::uniform_real_distribution<double> wick(0.0, 0.01);
  double close = share.preClose;
  std::vector<DayBar> bars;
  for (int day = firstHistoryDay(); day <= lastDay; ++day) {
    if (!isTradingDay(day)) continue;
    DayBar bar;
    bar.day = day;
    bar.preClose = close;
    // Open and close both stay within 10% of the previous day's close; high and low widen the
    // larger and smaller of them by up to 1%.
    bar.open = cents(std::clamp(close * (1.0 + gap(random)), close * 0.9, close * 1.1));
    bar.close = cents(std::clamp(bar.open * (1.0 + body(random)), close * 0.9, close * 1.1));
    bar.high = cents(std::max(bar.open, bar.close) * (1.0 + wick(random)));
    bar.low = cents(std::min(bar.open, bar.close) * (1.0 - wick(random)));
    bar.volume = 100 * static_cast<long long>(10000 + random() % 500000);
    if (bar.close < 1.0) bar.close = 1.0;  // keep prices positive over long walks
    close = bar.close;
    bars.push_back(bar);
  }
  return bars;
}

std::vector<DayBar> AShareMarket::periodBars(const AShare& share, int lastDay, bool month) const {
  std::vector<DayBar> bars;
  for (const auto& day : dailyBars(share, lastDay)) {
    int period = month ? monthIndex(day.day) : weekIndex(day.day);
    // A new bar starts when the period changes; otherwise the daily bar is folded in, keeping the
    // first day's open and previous close.
    if (bars.empty() || (month ? monthIndex(bars.back().day) : weekIndex(bars.back().day)) != period) {
      bars.push_back(day);
      continue;
    }
    DayBar& bar = bars.back();
    bar.day = day.day;
    bar.close = day.close;
    bar.high = std::max(bar.high, day.high);
    bar.low = std::min(bar.low, day.low);
    bar.volume += day.volume;
  }
  return bars;
}

std::vector<DayBar> AShareMarket::intradayBars(const AShare& share, int firstDay, int lastDay, int minutes, int today,
                                               int nowMinute) const {
  std::vector<DayBar> bars;
  auto ends = sessionBarEnds(minutes);
  std::size_t index = m_byCode.at(share.code);
  for (const auto& day : dailyBars(share, lastDay)) {
    if (day.day < firstDay) continue;
    // Seeded per share and day, so a day's intraday shape repeats on each call.
    std::mt19937_64 random(mix(m_seed ^ mix(index) ^ mix(static_cast<std::uint64_t>(day.day))));
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    double previous = day.open;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      // On today, bars ending after nowMinute are cut: at 10:45 with 60-minute bars only the 10:30
      // bar is returned.
      if (day.day == today && ends[i] > nowMinute) break;
      double f = ends.size() > 1 ? static_cast<double>(i) / static_cast<double>(ends.size() - 1) : 1.0;
      // Moves linearly from open at the first end to close at the last, plus noise of up to 30% of
      // the day's range, clamped into it; with 60-minute bars f is 0, 1/3, 2/3 and 1.
      double target = day.open + (day.close - day.open) * f + noise(random) * (day.high - day.low);
      double close = cents(std::clamp(target, day.low, day.high));
      if (i + 1 == ends.size()) close = day.close;
      DayBar bar;
      bar.day = day.day;
      char time[32];
      std::snprintf(time, sizeof time, "%02d:%02d", ends[i] / 60, ends[i] % 60);
      bar.time = time;
      bar.preClose = day.preClose;
      // Each bar opens at the previous bar's close, the first at the day's open, and its high and
      // low span only these two prices.
      bar.open = previous;
      bar.close = close;
      bar.high = cents(std::max(previous, close));
      bar.low = cents(std::min(previous, close));
      // Split evenly; any remainder of the day's volume is dropped.
      bar.volume = day.volume / static_cast<long long>(ends.size());
      previous = close;
      bars.push_back(bar);
    }
  }
  return bars;
}

}  // namespace velmora::sandbox::http
