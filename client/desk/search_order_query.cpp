/*
 * Turns rows of the local order database into the history dialog's texts. Day strings are parsed
 * and checked against the calendar, a day range becomes a time range over the order time, and each
 * found order maps to thirteen column texts with side and status names and an average price.
 */
#include "client/desk/search_order_query.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace velmora::desk {

namespace {

// Digits only, so a sign or a space fails even where from_chars would take it; a value too large
// for int also fails.
bool readNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

std::string dayText(const CalendarDay& d, const char* time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", d.year, d.month, d.day, time);
  return text;
}

double readDecimal(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<CalendarDay> parseCalendarDay(std::string_view text) {
  std::string_view y;
  std::string_view m;
  std::string_view d;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  } else if (text.size() == 8) {
    y = text.substr(0, 4), m = text.substr(4, 2), d = text.substr(6, 2);
  } else {
    return std::nullopt;
  }
  CalendarDay day;
  if (!readNumber(y, day.year) || !readNumber(m, day.month) || !readNumber(d, day.day)) return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(day.year), std::chrono::month(static_cast<unsigned>(day.month)),
                                  std::chrono::day(static_cast<unsigned>(day.day))};
  // A month 13, or a 31st day in a 30-day month, reads as numbers but fails here.
  if (!ymd.ok()) return std::nullopt;
  return day;
}

std::string sideText(const std::string& an) {
  if (an == "0" || an == "B" || an == "BUY") return "买";
  if (an == "1" || an == "S" || an == "SELL") return "卖";
  return an;
}

std::string statusText(const std::string& st) {
  if (st == "F") return "已成交";
  if (st == "P" || st == "S") return "已提交";
  if (st == "I") return "已作废";
  if (st == "C") return "已取消";
  return st;
}

std::string averagePriceText(const std::string& ps, const std::string& fnum) {
  // strtod reads empty or unparsable text as 0, which then gives "---"; "1500" over "3" gives
  // "500.000000".
  double total = readDecimal(ps);
  double filled = readDecimal(fnum);
  // Nothing filled has no average (a division by zero would show "inf").
  if (total == 0 || filled == 0) return "---";
  char text[64];
  std::snprintf(text, sizeof text, "%f", total / filled);
  return text;
}

SearchOrderRow searchOrderRow(const store::UserOrderRow& o) {
  return {o.ot,
          o.clientName,
          o.cn,
          o.ty,
          sideText(o.an),
          o.op,
          o.qy,
          o.fnum,
          statusText(o.st),
          o.mg,
          averagePriceText(o.ps, o.fnum),
          o.oid,
          o.cid};
}

std::optional<std::vector<SearchOrderRow>> searchOrders(store::CDBOrder& orders, const CalendarDay& first,
                                                        const CalendarDay& last) {
  std::vector<store::UserOrderRow> found;
  // A failed read returns nothing rather than an empty list, so the caller can tell an unreadable
  // database from a range without orders.
  if (!orders.SelectByTime(found, dayText(first, "00:00:00"), dayText(last, "23:59:59"), "ot", false, -1, 0))
    return std::nullopt;
  std::vector<SearchOrderRow> rows;
  rows.reserve(found.size());
  for (const auto& o : found) rows.push_back(searchOrderRow(o));
  return rows;
}

}  // namespace velmora::desk
