/*
 * Reads the K-line service's plain-text bar answers into BarLists. Both parsers split the answer
 * into lines and look in each line for the next expected yyyymmdd text from calendarDates. They
 * then hand the text from that point to parseBarLine, which checks the characters and the five
 * price and volume fields. The search through the date list only moves forward, so bars come out
 * in date order and a passed date is not accepted again; parseMinuteBars also drops bars outside
 * the range's first and last minute.
 */
#include "client/market/kline_bar_text.h"

#include <chrono>
#include <cstdio>

namespace velmora::market {

namespace {

// Caps calendarDates at twenty leap years of days, so a far-apart pair of dates cannot build an
// unbounded list.
constexpr std::size_t kMaxDates = 366 * 20;

bool validDate(int yyyymmdd, std::chrono::year_month_day& out) {
  using namespace std::chrono;
  out = year_month_day{year{yyyymmdd / 10000}, month{static_cast<unsigned>(yyyymmdd / 100 % 100)},
                       day{static_cast<unsigned>(yyyymmdd % 100)}};
  // The > 0 test rejects zero and negative values; ok() rejects months and days that do not exist,
  // such as day 31 of month 4.
  return yyyymmdd > 0 && out.ok();
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final '\n' gives no empty last line, because the loop stops once the text is used up; an
  // empty line between two '\n' is still returned.
  while (!text.empty()) {
    auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool onlyBarCharacters(std::string_view line) {
  for (char c : line) {
    // A tab, letter or comma anywhere inside the line makes the whole line ignored.
    bool ok = c == ' ' || c == ':' || c == '.' || c == '-' || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string_view> splitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    auto end = line.find(' ');
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return fields;
}

// One bar line: `dated` lines start with the date key. Returns false when the
// line is to be ignored.
bool parseBarLine(std::string_view line, bool dated, BarNode& node) {
  line = trimBlanks(line);
  if (line.empty() || !onlyBarCharacters(line)) return false;
  auto fields = splitBlanks(line);
  std::size_t first = dated ? 1 : 0;
  if (fields.size() < first + 5) return false;
  // Two blanks in a row would leave a price empty and shift the others.
  for (std::size_t i = 0; i < first + 5; ++i) {
    if (fields[i].empty()) return false;
  }
  if (dated) node.key = std::string(fields[0]);
  // The field order is open, close, high, low, volume. Fields after the fifth are ignored.
  node.open = std::string(fields[first]);
  node.close = std::string(fields[first + 1]);
  node.high = std::string(fields[first + 2]);
  node.low = std::string(fields[first + 3]);
  node.volume = std::string(fields[first + 4]);
  return true;
}

// Finds the first of dates[from..] that the line holds; npos when none.
std::size_t findExpectedDate(std::string_view line, const std::vector<std::string>& dates, std::size_t from,
                             std::size_t& position) {
  for (std::size_t i = from; i < dates.size(); ++i) {
    // The date text is matched anywhere in the line, so the position may fall inside a longer
    // number; callers check for that afterwards.
    auto at = line.find(dates[i]);
    if (at != std::string_view::npos) {
      position = at;
      return i;
    }
  }
  return std::string_view::npos;
}

int twoDigits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

}  // namespace

std::vector<std::string> calendarDates(int firstDate, int lastDate) {
  using namespace std::chrono;
  std::vector<std::string> dates;
  year_month_day first{};
  year_month_day last{};
  if (!validDate(firstDate, first) || !validDate(lastDate, last)) return dates;
  // Steps one day at a time. When first is after last the loop never runs and the list stays
  // empty.
  for (sys_days d = sys_days{first}; d <= sys_days{last} && dates.size() < kMaxDates; d += days{1}) {
    year_month_day ymd{d};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    dates.emplace_back(text);
  }
  return dates;
}

BarList parseDayBars(std::string_view result, const KLineRange& range, std::string_view today) {
  BarList list;
  list.header[2] = "0";
  auto dates = calendarDates(range.firstDate, range.lastDate);
  std::size_t next = 0;
  for (std::string_view line : splitLines(result)) {
    // An empty today skips nothing.
    if (!today.empty() && line.find(today) != std::string_view::npos) continue;
    std::size_t position = 0;
    std::size_t found = findExpectedDate(line, dates, next, position);
    if (found == std::string_view::npos) continue;
    // This is set before the line is parsed. A line whose date matches but whose fields fail still
    // uses up that date, and no later line can claim it or any earlier date.
    next = found + 1;
    BarNode node;
    // A date inside a longer number ("201703052") is not a bar's date.
    if (parseBarLine(line.substr(position), true, node) && node.key == dates[found]) list.append(std::move(node));
  }
  return list;
}

BarList parseMinuteBars(std::string_view result, const KLineRange& range, int period) {
  BarList list;
  list.header[2] = std::to_string(period);
  auto dates = calendarDates(range.firstDate, range.lastDate);
  std::size_t next = 0;
  long long previous = -1;
  for (std::string_view line : splitLines(result)) {
    std::size_t position = 0;
    std::size_t found = findExpectedDate(line, dates, next, position);
    if (found == std::string_view::npos) continue;
    next = found;  // many bars share a date
    std::string_view rest = line.substr(position + dates[found].size());
    // " HH:MM" and an optional ":SS".
    if (rest.size() < 6 || rest[0] != ' ' || rest[3] != ':') continue;
    int hour = twoDigits(rest, 1);
    int minute = twoDigits(rest, 4);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) continue;
    std::size_t after = 6;
    if (rest.size() >= 9 && rest[6] == ':' && twoDigits(rest, 7) >= 0) after = 9;
    // dates[found] always comes from calendarDates as eight digits, so stoi reads it whole.
    int date = std::stoi(dates[found]);
    int minuteOfDay = hour * 60 + minute;
    if ((date == range.firstDate && minuteOfDay < range.firstMinute) ||
        (date == range.lastDate && minuteOfDay > range.lastMinute)) {
      continue;
    }
    // Date times 10000 plus the minute of day orders stamps by date first, because a minute of day
    // is at most 1439. For example, 09:31 on date D is D*10000 + 571.
    long long stamp = static_cast<long long>(date) * 10000 + minuteOfDay;
    // Equal stamps pass, so two bars for the same minute are both kept. previous moves only on
    // bars that are appended.
    if (stamp < previous) continue;
    BarNode node;
    if (!parseBarLine(rest.substr(after), false, node)) continue;
    // The key keeps only "HH:MM"; any ":SS" read above is left out of it.
    node.key = dates[found] + " " + std::string(rest.substr(1, 5));
    previous = stamp;
    list.append(std::move(node));
  }
  return list;
}

}  // namespace velmora::market
