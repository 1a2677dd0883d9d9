/*
 * Asks the calendar service whether a day is a trading day and which trading days come before it,
 * and picks the day a time-share chart shows. Each request is a JSON text encrypted with
 * ServiceCipher into a "code=" form body and sent by postForm; with no passphrase configured
 * nothing is sent and the call fails. marketDayAnswer and calendarAnswerDates judge answer texts
 * without any network. localDayStart and localDateText convert between date text and local time_t,
 * and every "now" comes from the injected clock.
 */
#include "client/market/trading_calendar_client.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>

#include "client/market/json_text.h"
#include "client/market/service_cipher.h"

namespace velmora::market {

namespace {

constexpr const char* kMarketDayPath = "/services/validateMarketDay";
constexpr const char* kCalendarPath = "/services/marketCalendar";

std::string dump(const json_t* object) {
  char* text = json_dumps(object, 0);
  std::string result = text != nullptr ? text : "";
  std::free(text);
  return result;
}

bool isStringValue(const json_t* value, const char* expected) {
  return json_is_string(value) && std::string(json_string_value(value), json_string_length(value)) == expected;
}

// Reads at most len digits from pos and stops at the first non-digit or the end: "12345678" at 4
// with length 2 gives 56, "1a" gives 1, nothing gives 0.
int number(const std::string& text, std::size_t pos, std::size_t len) {
  int value = 0;
  for (std::size_t i = pos; i < pos + len && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string withoutDashes(std::string text) {
  std::erase(text, '-');
  return text;
}

}  // namespace

std::time_t localDayStart(const std::string& date) {
  // Dashed text (at least ten characters, a dash at index 4) takes the month at 5 and the day at
  // 8, plain digits at 4 and 6. tm_isdst -1 lets mktime decide daylight saving, and out-of-range
  // fields are normalized, e.g. day 0 becomes the previous month's last day.
  bool dashed = date.size() >= 10 && date[4] == '-';
  std::tm tm{};
  tm.tm_year = number(date, 0, 4) - 1900;
  tm.tm_mon = number(date, dashed ? 5 : 4, 2) - 1;
  tm.tm_mday = number(date, dashed ? 8 : 6, 2);
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string localDateText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[32];
  // Eight digits without dashes, the form localDayStart reads back.
  std::snprintf(buffer, sizeof buffer, "%d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buffer;
}

TradingCalendarClient::TradingCalendarClient(shell::AppConfig config, HttpTimeouts timeouts, Clock now)
    : m_config(std::move(config)), m_timeouts(timeouts), m_now(std::move(now)) {}

std::string TradingCalendarClient::marketType(const std::string& marketCode) {
  // Only codes starting with "CSM" get a type; the others are sent with an empty one.
  return marketCode.starts_with("CSM") ? "ASHARE" : "";
}

std::optional<std::string> TradingCalendarClient::post(const char* path, const std::string& requestJson) const {
  auto passphrase = m_config.servicePassphrase();
  if (!passphrase) return std::nullopt;
  // A new cipher, and so a new key derivation, for each request.
  std::string body = "code=" + ServiceCipher(*passphrase).encryptForForm(requestJson);
  return postForm(m_config.calendarServiceUrl() + path, body, m_timeouts);
}

bool marketDayAnswer(std::string_view answer) {
  if (answer.empty()) return false;
  auto root = parseJson(answer);
  if (!root) return false;
  // Both members must be strings; an integer 200 fails.
  return isStringValue(json_object_get(root.get(), "returnCode"), "200") &&
         isStringValue(json_object_get(root.get(), "status"), "Y");
}

std::vector<std::string> calendarAnswerDates(std::string_view answer, const std::optional<std::string>& passphrase) {
  std::vector<std::string> dates;
  json_error_t error;
  auto root = parseJson(answer, &error);
  if (!root) {
    // A parse error is printed to stderr; a failed answer only yields no dates.
    std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
    return dates;
  }
  const json_t* returnCode = json_object_get(root.get(), "returnCode");
  // Only an integer other than 200 rejects; a string or missing returnCode passes, unlike in
  // marketDayAnswer.
  if (json_is_integer(returnCode) && json_integer_value(returnCode) != 200) return dates;
  const json_t* code = json_object_get(root.get(), "code");
  if (!json_is_string(code)) return dates;
  std::string_view text(json_string_value(code), json_string_length(code));
  if (text == "false") return dates;
  // The field may hold the JSON array as plain text; decryption is tried only when that parse
  // fails and a passphrase is given.
  auto list = parseJson(text);
  if (!list) {
    // A service that encrypts the field: the cipher of the requests.
    if (auto plain = passphrase ? ServiceCipher(*passphrase).decryptField(text) : std::nullopt)
      list = parseJson(*plain);
  }
  if (!list || !json_is_array(list.get())) return dates;
  std::size_t i = 0;
  const json_t* element = nullptr;
  json_array_foreach(list.get(), i, element) {
    const json_t* d = json_object_get(element, "date");
    // Elements without a string "date" are skipped.
    if (json_is_string(d)) dates.emplace_back(json_string_value(d), json_string_length(d));
  }
  return dates;
}

bool TradingCalendarClient::isMarketDay(const std::string& date, const std::string& type) const {
  JsonPtr request(json_object(), &json_decref);
  json_object_set_new(request.get(), "date", json_stringn(date.data(), date.size()));
  json_object_set_new(request.get(), "type", json_stringn(type.data(), type.size()));
  auto answer = post(kMarketDayPath, dump(request.get()));
  return answer && marketDayAnswer(*answer);
}

std::vector<std::string> TradingCalendarClient::tradingDaysBefore(const std::string& date, int count,
                                                                  const std::string& type) const {
  JsonPtr request(json_object(), &json_decref);
  json_object_set_new(request.get(), "date", json_stringn(date.data(), date.size()));
  json_object_set_new(request.get(), "day", json_integer(count));
  json_object_set_new(request.get(), "type", json_stringn(type.data(), type.size()));
  auto answer = post(kCalendarPath, dump(request.get()));
  if (!answer) return {};
  return calendarAnswerDates(*answer, m_config.servicePassphrase());
}

std::string TradingCalendarClient::earliestTradingDayBefore(const std::string& date, int count,
                                                            const std::string& type) const {
  return earliestOf(tradingDaysBefore(date, count, type), date, count);
}

std::string TradingCalendarClient::earliestOf(const std::vector<std::string>& dates, const std::string& date,
                                              int count) const {
  // Without dates the fallback counts plain 86400-second days back from the date or today, e.g.
  // count 1 gives the previous calendar day, trading or not.
  if (dates.empty()) {
    std::string from = date.empty() ? localDateText(now()) : date;
    return localDateText(localDayStart(from) - static_cast<std::time_t>(count) * 86400);
  }
  // Starting from now keeps only dates earlier than now; with none, index stays 0 and the first
  // date is returned. Ties keep the earlier index.
  std::time_t best = now();
  std::size_t index = 0;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    std::time_t t = localDayStart(dates[i]);
    if (t < best) {
      best = t;
      index = i;
    }
  }
  return withoutDashes(dates[index]);
}

std::string TradingCalendarClient::chooseTimeShareDay(const std::string& startTime,
                                                      const std::string& marketCode) const {
  std::time_t t = now();
  std::string today = localDateText(t);
  std::string type = marketType(marketCode);
  auto colon = startTime.find(':');
  // Without a colon the minute is 0; an unreadable hour parses as 0, so the session counts as
  // begun at any time.
  int hour = std::atoi(startTime.substr(0, colon).c_str());
  int minute = colon == std::string::npos ? 0 : std::atoi(startTime.substr(colon + 1).c_str());
  std::tm tm{};
  localtime_r(&t, &tm);
  bool begun = tm.tm_hour > hour || (tm.tm_hour == hour && tm.tm_min >= minute);
  // Today needs both a begun session and the service's confirmation; otherwise the service's
  // previous trading day, or yesterday when it gives no dates.
  if (begun && isMarketDay(today, type)) return today;
  return earliestTradingDayBefore(today, 1, type);
}

}  // namespace velmora::market
