/*
 * Converts between calendar dates and day numbers counted from 1970-01-01, parses and prints
 * dates, and decides trading days from the weekday and the fixed holidays. Each function that
 * works on a civil date goes through civilFromDays, so day numbers are the one form they all
 * share.
 */
#include "sandbox/http/ashare_calendar.h"

#include <cstdio>

namespace velmora::sandbox::http {

// Howard Hinnant's days-from-civil algorithm.
int daysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int z, int& year, int& month, int& day) {
  z += 719468;
  int era = (z >= 0 ? z : z - 146096) / 146097;
  int doe = z - era * 146097;
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp + (mp < 10 ? 3 : -9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

bool parseDate(const std::string& text, int& day) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c != '-') {
      return false;
    }
  }
  // Dashes anywhere are dropped, so "20240101", "2024-01-01" and "2024-0101" all reach this check
  // with eight digits.
  if (digits.size() != 8) return false;
  int y = std::stoi(digits.substr(0, 4));
  int m = std::stoi(digits.substr(4, 2));
  int d = std::stoi(digits.substr(6, 2));
  if (y < 1990 || y > 2100 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  day = daysFromCivil(y, m, d);
  int y2 = 0;
  int m2 = 0;
  int d2 = 0;
  // The round trip rejects days the month lacks: 2024-02-30 becomes the day number of 2024-03-01,
  // so the comparison fails.
  civilFromDays(day, y2, m2, d2);
  return y2 == y && m2 == m && d2 == d;
}

std::string dashedDate(int day) {
  int y = 0;
  int m = 0;
  int d = 0;
  civilFromDays(day, y, m, d);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  return buffer;
}

bool isHoliday(int day) {
  int y = 0;
  int m = 0;
  int d = 0;
  civilFromDays(day, y, m, d);
  return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7);
}

bool isTradingDay(int day) {
  // Adding 7 keeps the remainder non-negative before 1970: day -1 gives (-1 + 7 + 3) % 7 = 2, a
  // Wednesday.
  int weekday = ((day % 7) + 7 + 3) % 7;  // 0 = Monday (1970-01-01 was a Thursday)
  return weekday < 5 && !isHoliday(day);
}

std::vector<int> tradingDaysBefore(int day, int count) {
  std::vector<int> days;
  // The lower bound ends the walk after 400 + 2 × count days, so fewer than count days may come
  // back; a count of 0 or less returns empty.
  for (int d = day - 1; static_cast<int>(days.size()) < count && d > day - 400 - count * 2; --d) {
    if (isTradingDay(d)) days.push_back(d);
  }
  return days;
}

}  // namespace velmora::sandbox::http
