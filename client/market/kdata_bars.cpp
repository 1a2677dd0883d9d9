#include "client/market/kdata_bars.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::market {

namespace {

bool isDaily(int period) {
  return period == kPeriodDay || period == kPeriodWeek || period == kPeriodMonth;
}

std::string withoutDashes(std::string text) {
  std::erase(text, '-');
  return text;
}

std::string intradayKey(const KBar& bar) {
  std::string key = withoutDashes(bar.date) + " ";
  if (bar.time.size() == 5) return key + bar.time + ":00";
  if (bar.time.size() == 8) return key + bar.time;
  return {};
}

// Digits before and after the point of a plain decimal text ("-" allowed).
struct Decimal {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

bool parseDecimal(std::string_view text, Decimal& out) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    out.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  auto point = text.find('.');
  out.whole = text.substr(0, point);
  out.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (out.whole.empty() && out.fraction.empty()) return false;
  for (std::string_view part : {out.whole, out.fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
  }
  while (!out.whole.empty() && out.whole.front() == '0') out.whole.remove_prefix(1);
  while (!out.fraction.empty() && out.fraction.back() == '0') out.fraction.remove_suffix(1);
  if (out.whole.empty() && out.fraction.empty()) out.negative = false;  // -0 is 0
  return true;
}

int compareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (int c = a.whole.compare(b.whole); c != 0) return c < 0 ? -1 : 1;
  if (int c = a.fraction.compare(b.fraction); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

}  // namespace

std::string kDataTypeForPeriod(int period) {
  switch (period) {
    case 1:
    case -100:
      return "minute1";
    case 5:
      return "minute5";
    case 15:
      return "minute15";
    case 30:
      return "minute30";
    case 60:
      return "hour1";
    case kPeriodWeek:
      return "week";
    case kPeriodMonth:
      return "month";
    default:
      return "day";
  }
}

std::string kDataSize(int count) {
  return count <= 0 ? "all" : std::to_string(count);
}

std::string kDataRequestBody(const KDataRequest& r, const std::string& token) {
  std::string body = "code=" + r.code + "&token=" + token + "&type=" + r.type + "&size=" + r.size;
  if (r.type == "week" || r.type == "month") return body + "&requestDate=" + r.endDate;
  return body + "&startDate=" + r.startDate + "&endDate=" + r.endDate;
}

bool isAShareTradingTime(std::string_view time) {
  if (time.size() < 5 || time.size() == 6 || time.size() == 7) return false;
  if (time.size() > 8) time = time.substr(time.size() - 8);
  std::string text(time);
  int hour = 0;
  int minute = 0;
  int second = 0;
  int read = time.size() == 8 ? std::sscanf(text.c_str(), "%d:%d:%d", &hour, &minute, &second)
                              : std::sscanf(text.c_str(), "%d:%d", &hour, &minute);
  if (read < 2) return false;
  int m = hour * 60 + minute;
  return (m >= 570 && m <= 690) || (m >= 780 && m <= 900);
}

int compareDecimal(std::string_view a, std::string_view b) {
  Decimal x;
  Decimal y;
  if (!parseDecimal(a, x) || !parseDecimal(b, y)) return 0;
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  int c = compareMagnitude(x, y);
  return x.negative ? -c : c;
}

BarList buildBarList(const std::vector<KBar>& bars, int period) {
  BarList list;
  list.header.period = std::to_string(period);
  bool daily = isDaily(period);
  std::int32_t sequence = 0;
  for (const auto& k : bars) {
    if (!daily && !isAShareTradingTime(k.time)) continue;
    Bar bar;
    bar.sequence = sequence++;
    bar.key = daily ? withoutDashes(k.date) : intradayKey(k);
    bar.open = k.openPrice;
    bar.high = k.maxPrice;
    bar.low = k.minPrice;
    bar.close = k.closePrice;
    bar.volume = k.volume;
    int c = compareDecimal(bar.close, bar.open);
    bar.direction = c > 0 ? 1 : (c < 0 ? 2 : 0);
    list.bars.push_back(std::move(bar));
  }
  list.header.count = list.bars.size();
  return list;
}

}  // namespace velmora::market
