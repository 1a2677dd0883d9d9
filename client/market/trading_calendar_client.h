#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/app_config.h"
#include "client/market/service_http.h"

namespace velmora::market {

// The trading-calendar service: whether a date is a trading day, and the
// trading days before a date, with the client's own rules that turn those
// answers into the day a chart shows. Requests are encrypted like the quote
// services' token; answers are plain JSON. Every failure is quiet. Blocks
// the calling thread for the exchange; keeps no state between calls.
//
// Dates are "YYYYMMDD" (local calendar); the service's dates are
// "YYYY-MM-DD".
class TradingCalendarClient {
 public:
  using Clock = std::function<std::time_t()>;

  // `now` is the local clock (time(nullptr) when empty).
  explicit TradingCalendarClient(shell::AppConfig config, HttpTimeouts timeouts = {}, Clock now = {});

  // True only when "returnCode" is the string "200" and "status" the string "Y".
  bool isMarketDay(const std::string& date, const std::string& type) const;
  // The listed dates in answer order; none on any failure.
  std::vector<std::string> tradingDaysBefore(const std::string& date, int count, const std::string& type) const;
  // The earliest listed date before now (the first listed date when none
  // lies before now), without "-"; without dates, count calendar days back
  // from date (today when empty).
  std::string earliestTradingDayBefore(const std::string& date, int count, const std::string& type) const;
  // The same rule over dates already fetched (no request).
  std::string earliestOf(const std::vector<std::string>& dates, const std::string& date, int count) const;
  // The day a time-share chart shows: today when it is a trading day and
  // the session (startTime "HH:MM") has begun, else the last trading day.
  std::string chooseTimeShareDay(const std::string& startTime, const std::string& marketCode) const;

  // "ASHARE" for A-share market codes (beginning with "CSM"), else "".
  static std::string marketType(const std::string& marketCode);

 private:
  std::optional<std::string> post(const char* path, const std::string& requestJson) const;
  std::time_t now() const { return m_now ? m_now() : std::time(nullptr); }

  shell::AppConfig m_config;
  HttpTimeouts m_timeouts;
  Clock m_now;
};

// The two answers taken apart, apart from the exchange. A market-day answer
// says yes only when "returnCode" is the string "200" and "status" the
// string "Y". A calendar answer lists its dates in answer order, none when
// it is no list; an encrypted "code" field is opened with `passphrase`.
bool marketDayAnswer(std::string_view answer);
std::vector<std::string> calendarAnswerDates(std::string_view answer, const std::optional<std::string>& passphrase);

// Local-calendar arithmetic of the calendar rules, exposed for tests.
// "YYYYMMDD" (or "YYYY-MM-DD") at 00:00:01 local time.
std::time_t localDayStart(const std::string& date);
std::string localDateText(std::time_t t);  // "%d%02d%02d"

}  // namespace velmora::market
