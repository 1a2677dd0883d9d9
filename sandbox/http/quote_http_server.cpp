#include "sandbox/http/quote_http_server.h"

#include <sys/socket.h>

#include <httplib.h>
#include <jansson.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "sandbox/http/ashare_calendar.h"
#include "sandbox/http/ashare_market.h"
#include "sandbox/http/form_body.h"
#include "sandbox/http/service_crypto.h"

namespace velmora::sandbox::http {

namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// 1 MiB.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr int kMaxCalendarDays = 1000;
// Also the number of bars a size of "all" keeps.
constexpr std::size_t kMaxBars = 5000;

Json object() {
  return Json(json_object(), &json_decref);
}

// json_object_set_new takes over the new string's reference, and json_stringn takes the length, so
// a value is not cut at a NUL byte.
void put(json_t* o, const char* key, const std::string& value) {
  json_object_set_new(o, key, json_stringn(value.data(), value.size()));
}

std::string price(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

void reply(httplib::Response& res, int status, const Json& body) {
  // json_dumps returns allocated text or null; null falls back to an empty object.
  char* text = json_dumps(body.get(), JSON_COMPACT);
  res.status = status;
  res.set_content(text != nullptr ? text : "{}", "application/json; charset=utf-8");
  std::free(text);
}

// The HTTP status and returnCode carry the same number.
void refuse(httplib::Response& res, int code, const char* message) {
  auto body = object();
  json_object_set_new(body.get(), "returnCode", json_integer(code));
  put(body.get(), "returnMsg", message);
  reply(res, code, body);
}

struct LocalNow {
  int day = 0;     // days since 1970-01-01, local calendar
  int minute = 0;  // minutes since local midnight
  std::string date;
  std::string time;
};

// Uses the process's local time zone, so day, minute and date follow the host clock.
LocalNow localNow(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalNow now;
  now.day = daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  now.minute = tm.tm_hour * 60 + tm.tm_min;
  now.date = dashedDate(now.day);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  now.time = time;
  return now;
}

json_t* barJson(const DayBar& bar, const std::string& code) {
  json_t* o = json_object();
  put(o, "code", code);
  put(o, "date", dashedDate(bar.day));
  put(o, "time", bar.time);
  put(o, "openPrice", price(bar.open));
  put(o, "closePrice", price(bar.close));
  // Close, high, low and volume each appear under two keys with the same value.
  put(o, "price", price(bar.close));
  put(o, "maxPrice", price(bar.high));
  put(o, "high", price(bar.high));
  put(o, "minPrice", price(bar.low));
  put(o, "low", price(bar.low));
  put(o, "pre_close", price(bar.preClose));
  json_object_set_new(o, "volume", json_integer(bar.volume));
  json_object_set_new(o, "maxVolume", json_integer(bar.volume));
  return o;
}

int minutesOfType(const std::string& type) {
  // Any other type gives 0, which kData takes as not intraday.
  static const std::map<std::string, int> kinds = {
      {"minute1", 1}, {"minute5", 5}, {"minute15", 15}, {"minute30", 30}, {"hour1", 60}};
  auto it = kinds.find(type);
  return it == kinds.end() ? 0 : it->second;
}

}  // namespace

struct QuoteHttpServer::Impl {
  ServiceSettings settings;
  ServiceCrypto crypto;
  AShareMarket market;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  explicit Impl(const ServiceSettings& s) : settings(s), crypto(s.passphrase), market(s.seed) {}

  // Valid only when the token opens to a JSON object with exactly one member, a string "type"
  // equal to settings.tokenType; {"type":"x","a":1} fails on size.
  bool tokenValid(const FormFields& form) const {
    auto token = form.find("token");
    if (token == form.end()) return false;
    auto plain = crypto.open(token->second);
    if (!plain) return false;
    json_error_t error;
    Json parsed(json_loadb(plain->data(), plain->size(), 0, &error), &json_decref);
    const json_t* type = json_object_get(parsed.get(), "type");
    return json_is_object(parsed.get()) && json_object_size(parsed.get()) == 1 && json_is_string(type) &&
           settings.tokenType == json_string_value(type);
  }

  // The form of a quote request with a valid token; nothing (and the
  // refusal sent) otherwise.
  std::optional<FormFields> admitted(const httplib::Request& req, httplib::Response& res) const {
    auto form = parseFormBody(req.body);
    if (!tokenValid(form)) {
      refuse(res, 403, "token refused");
      return std::nullopt;
    }
    return form;
  }

  void shareList(const httplib::Request& req, httplib::Response& res) {
    // admitted has already written the 403 reply when it refuses.
    if (!admitted(req, res)) return;
    Json list(json_array(), &json_decref);
    std::size_t count = market.shares().size();
    for (std::size_t i = 0; i < count; ++i) {
      const AShare& share = market.shares()[i];
      json_t* item = json_object();
      // Counts down: with 4000 shares the first listed gets "4000" and the last "1".
      put(item, "index", std::to_string(count - i));
      put(item, "code", share.code);
      put(item, "name", share.name);
      put(item, "type", share.exchange);
      json_array_append_new(list.get(), item);
    }
    char* text = json_dumps(list.get(), JSON_COMPACT);
    auto body = object();
    json_object_set_new(body.get(), "returnCode", json_integer(200));
    put(body.get(), "returnMsg", "ok");
    // The whole list is serialized, sealed and percent-encoded into one string field, with "[]"
    // sealed if serialization fails.
    put(body.get(), "list", percentEncode(crypto.seal(text != nullptr ? text : "[]")));
    std::free(text);
    reply(res, 200, body);
  }

  void timely(const httplib::Request& req, httplib::Response& res) {
    auto form = admitted(req, res);
    if (!form) return;
    LocalNow now = localNow(std::time(nullptr));
    Json list(json_array(), &json_decref);
    std::string codes = (*form)["codes"];
    // Runs while start ≤ size so the piece after the last comma is looked up too; "600000,,000001"
    // gives three pieces, and the empty one finds no share and is skipped.
    for (std::size_t start = 0; start <= codes.size();) {
      std::size_t comma = codes.find(',', start);
      if (comma == std::string::npos) comma = codes.size();
      const AShare* share = market.find(codes.substr(start, comma - start));
      start = comma + 1;
      if (share == nullptr) continue;
      // Each listed code advances its own walk, so asking twice in one second returns the same
      // quote.
      ShareQuote q = market.quote(*share, std::time(nullptr));
      json_t* item = json_object();
      put(item, "code", share->code);
      put(item, "name", percentEncode(share->name));
      put(item, "open", price(q.open));
      put(item, "pre_close", price(share->preClose));
      put(item, "price", price(q.price));
      put(item, "high", price(q.high));
      put(item, "low", price(q.low));
      put(item, "bid", price(q.price));
      put(item, "ask", price(q.price + 0.01));
      json_object_set_new(item, "volume", json_integer(q.volume));
      put(item, "amount", price(q.amount));
      put(item, "date", now.date);
      put(item, "time", now.time);
      // Five levels a side one cent apart: b1 is the price itself, so at 10.00 level 3 gives a3 =
      // 10.03 and b3 = 9.98.
      for (int level = 1; level <= 5; ++level) {
        std::string a = "a" + std::to_string(level);
        std::string b = "b" + std::to_string(level);
        bool open = !share->suspended;
        put(item, (a + "_p").c_str(), open ? price(q.price + 0.01 * level) : "0.00");
        put(item, (b + "_p").c_str(), open ? price(q.price - 0.01 * (level - 1)) : "0.00");
        // From 100 to 50000 shares, set by the volume and the level; each bid size adds 100 ×
        // level.
        long long size = open ? 100 * static_cast<long long>((q.volume / 100 + level * 37) % 500 + 1) : 0;
        put(item, (a + "_v").c_str(), std::to_string(size));
        put(item, (b + "_v").c_str(), std::to_string(size + 100 * level));
      }
      put(item, "utime", std::to_string(std::time(nullptr)));
      put(item, "status", share->suspended ? "3" : "1");
      json_array_append_new(list.get(), item);
    }
    auto body = object();
    json_object_set_new(body.get(), "returnCode", json_integer(200));
    put(body.get(), "returnMsg", "ok");
    json_object_set_new(body.get(), "list", list.release());
    reply(res, 200, body);
  }

  void kData(const httplib::Request& req, httplib::Response& res) {
    auto form = admitted(req, res);
    if (!form) return;
    const AShare* share = market.find((*form)["code"]);
    if (share == nullptr) return refuse(res, 404, "unknown code");
    const std::string type = (*form)["type"];
    LocalNow now = localNow(std::time(nullptr));
    int first = AShareMarket::firstHistoryDay();
    // Every end date is capped at today's local day, so no future bars are made.
    int last = now.day;
    std::vector<DayBar> bars;
    if (type == "week" || type == "month") {
      // Week and month bars ignore startDate and always begin at the first history day; an
      // unparsable requestDate means today.
      if (!parseDate((*form)["requestDate"], last)) last = now.day;
      bars = market.periodBars(*share, std::min(last, now.day), type == "month");
    } else {
      if (!parseDate((*form)["startDate"], first)) first = AShareMarket::firstHistoryDay();
      if (!parseDate((*form)["endDate"], last)) last = now.day;
      last = std::min(last, now.day);
      // Only the five intraday names give minutes above 0.
      if (int minutes = minutesOfType(type); minutes > 0) {
        bars = market.intradayBars(*share, first, last, minutes, now.day, now.minute);
      } else if (type == "day") {
        for (auto& bar : market.dailyBars(*share, last)) {
          if (bar.day >= first) bars.push_back(bar);
        }
      } else {
        return refuse(res, 400, "unknown type");
      }
    }
    std::size_t keep = kMaxBars;
    // Only "all" keeps the full 5000; anything else goes through strtol, so an absent or
    // non-numeric size keeps 0 bars and "-3" keeps 0 as well.
    if (const std::string size = (*form)["size"]; size != "all") {
      keep = std::min<std::size_t>(kMaxBars,
                                   static_cast<std::size_t>(std::max(0L, std::strtol(size.c_str(), nullptr, 10))));
    }
    // Drops the oldest bars, leaving the newest keep of them.
    if (bars.size() > keep) bars.erase(bars.begin(), bars.end() - static_cast<std::ptrdiff_t>(keep));
    // Newest first, as the service lists them.
    Json list(json_array(), &json_decref);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) json_array_append_new(list.get(), barJson(*it, share->code));
    auto body = object();
    json_object_set_new(body.get(), "returnCode", json_integer(200));
    put(body.get(), "returnMsg", "ok");
    json_object_set_new(body.get(), "list", list.release());
    reply(res, 200, body);
  }

  // The calendar's request object, sealed in the "code" field.
  Json calendarRequest(const httplib::Request& req) const {
    auto form = parseFormBody(req.body);
    // A null Json comes back when the field does not open or is not a JSON object.
    auto plain = crypto.open(form["code"]);
    if (!plain) return Json(nullptr, &json_decref);
    json_error_t error;
    Json parsed(json_loadb(plain->data(), plain->size(), 0, &error), &json_decref);
    if (!json_is_object(parsed.get())) return Json(nullptr, &json_decref);
    return parsed;
  }

  void marketDay(const httplib::Request& req, httplib::Response& res) {
    auto request = calendarRequest(req);
    const json_t* date = json_object_get(request.get(), "date");
    int day = 0;
    if (!json_is_string(date) || !parseDate(json_string_value(date), day)) {
      auto body = object();
      // A bad date gets HTTP 200 with a string returnCode "400", unlike refuse.
      put(body.get(), "returnCode", "400");
      put(body.get(), "returnMsg", "bad request");
      return reply(res, 200, body);
    }
    auto body = object();
    put(body.get(), "returnCode", "200");
    put(body.get(), "status", isTradingDay(day) ? "Y" : "N");
    reply(res, 200, body);
  }

  void calendar(const httplib::Request& req, httplib::Response& res) {
    auto request = calendarRequest(req);
    const json_t* date = json_object_get(request.get(), "date");
    const json_t* count = json_object_get(request.get(), "day");
    int day = 0;
    auto body = object();
    // day must be an integer of at least 1; it is then capped at 1000.
    if (!json_is_string(date) || !parseDate(json_string_value(date), day) || !json_is_integer(count) ||
        json_integer_value(count) < 1) {
      json_object_set_new(body.get(), "returnCode", json_integer(400));
      put(body.get(), "code", "false");
      return reply(res, 200, body);
    }
    int wanted = static_cast<int>(std::min<json_int_t>(json_integer_value(count), kMaxCalendarDays));
    Json dates(json_array(), &json_decref);
    // Latest first, all strictly before the requested date.
    for (int d : tradingDaysBefore(day, wanted)) {
      json_t* item = json_object();
      put(item, "date", dashedDate(d));
      json_array_append_new(dates.get(), item);
    }
    char* text = json_dumps(dates.get(), JSON_COMPACT);
    json_object_set_new(body.get(), "returnCode", json_integer(200));
    // The date list goes into "code" as JSON text, unsealed, unlike the request.
    put(body.get(), "code", text != nullptr ? text : "[]");
    std::free(text);
    reply(res, 200, body);
  }
};

QuoteHttpServer::QuoteHttpServer() = default;

QuoteHttpServer::~QuoteHttpServer() {
  stop();
}

bool QuoteHttpServer::start(const ServiceSettings& settings, std::string* error) {
  // Starting twice keeps the first server and its settings.
  if (m_impl) return true;
  auto impl = std::make_unique<Impl>(settings);
  auto& server = impl->server;
  // SO_REUSEADDR only: a second sandbox on a taken port must fail, not share it.
  server.set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_payload_max_length(kMaxRequestBytes);
  server.set_read_timeout(std::chrono::seconds(5));
  server.set_write_timeout(std::chrono::seconds(5));
  // Handlers hold a raw Impl pointer, which lasts until stop destroys Impl after the server has
  // stopped and its thread is joined.
  Impl* self = impl.get();
  server.Post("/services/sharesListAll", [self](const auto& req, auto& res) { self->shareList(req, res); });
  server.Post("/services/sharesTimely", [self](const auto& req, auto& res) { self->timely(req, res); });
  server.Post("/services/sharesKData", [self](const auto& req, auto& res) { self->kData(req, res); });
  server.Post("/services/validateMarketDay", [self](const auto& req, auto& res) { self->marketDay(req, res); });
  server.Post("/services/marketCalendar", [self](const auto& req, auto& res) { self->calendar(req, res); });
  // Port 0 asks for any free port, whose number is kept in impl->port.
  if (settings.port == 0) {
    impl->port = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", settings.port)) {
    impl->port = settings.port;
  }
  // On failure impl is dropped here, so m_impl stays empty and port() reports 0.
  if (impl->port <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(settings.port) + " (HTTP services)";
    return false;
  }
  // The thread holds a reference to the server inside impl; moving the unique_ptr into m_impl
  // leaves that object where it is.
  impl->thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() only reaches a server that runs: wait until it does.
  for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_impl = std::move(impl);
  return true;
}

int QuoteHttpServer::port() const {
  return m_impl ? m_impl->port : 0;
}

// server.stop ends listen_after_bind so the join can finish; only then is Impl, with its server
// and market, destroyed.
void QuoteHttpServer::stop() {
  if (!m_impl) return;
  m_impl->server.stop();
  if (m_impl->thread.joinable()) m_impl->thread.join();
  m_impl.reset();
}

}  // namespace velmora::sandbox::http
