/*
 * Turns chart periods and bar counts into the form fields of a K-data request, and turns the
 * service's bars into the BarList the charts take. The period drives both halves:
 * kDataTypeForPeriod picks the type text, and buildBarList uses the same period to choose between
 * plain date keys for day, week and month and session-filtered date-time keys for every other
 * period.
 */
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
  // A five-character "HH:MM" gets ":00" appended, so "yyyy-mm-dd" with "09:31" keys as "yyyymmdd
  // 09:31:00"; any length other than 5 or 8 gives an empty key.
  if (bar.time.size() == 5) return key + bar.time + ":00";
  if (bar.time.size() == 8) return key + bar.time;
  return {};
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
    // Periods with no case of their own, such as 3 or 10, fall here along with 0.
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
  // These are minutes of the day: 09:30 is 570 and 15:00 is 900. Seconds are read but never
  // compared, so "15:00:45" still counts.
  int m = hour * 60 + minute;
  return (m >= 570 && m <= 690) || (m >= 780 && m <= 900);
}

BarList buildBarList(const std::vector<KBar>& bars, int period) {
  BarList list;
  list.header[2] = std::to_string(period);
  bool daily = isDaily(period);
  for (const auto& k : bars) {
    if (!daily && !isAShareTradingTime(k.time)) continue;
    list.append(BarNode{daily ? withoutDashes(k.date) : intradayKey(k), k.openPrice, k.maxPrice, k.minPrice,
                        k.closePrice, k.volume});
  }
  return list;
}

}  // namespace velmora::market
