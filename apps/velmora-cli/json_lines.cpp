/*
 * Turns what the headless client receives or answers into single JSON lines for its console. Each
 * public function builds a jansson object under a JsonPtr, fills it through the set and setInt
 * helpers, and hands it to dumpJson, which writes keys in the order they were set. messageJson
 * writes the message number, then either its two raw parameters or, through addRecordFields, the
 * fields of whichever record payload it carries. messageJsonLines splits a quote batch into one
 * such line per quote. Command answers put "cmd" and "result" first.
 */
#include "apps/velmora-cli/json_lines.h"

#include <jansson.h>

#include <cstdlib>
#include <iterator>
#include <memory>

#include "apps/velmora-cli/json_text.h"
#include "client/foundation/server_clock_offset.h"
#include "client/gateway/market_congestion.h"
#include "client/gateway/requests.h"
#include "client/market/quote_service_records.h"
#include "client/records/contract_list.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"
#include "client/records/records.h"
#include "client/shell/help_texts.h"

namespace velmora::cli {

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

// The root of every line is owned by a JsonPtr, so it is released on each return path. Children
// built as raw json_t* pass to their parent through the *_new calls, which take their reference
// over, so they need no release of their own.
JsonPtr object() {
  return JsonPtr(json_object(), &json_decref);
}

// Goes through jsonText so that a field holding bytes that are not UTF-8 still appears, repaired,
// instead of json_stringn returning null and the key being lost.
json_t* text(const std::string& value) {
  return jsonText(value);
}

// Setting a key twice replaces the earlier value rather than adding a second key.
void set(json_t* o, const char* key, const std::string& value) {
  json_object_set_new(o, key, text(value));
}

void setInt(json_t* o, const char* key, long long value) {
  json_object_set_new(o, key, json_integer(value));
}

std::string dump(const JsonPtr& o) {
  return dumpJson(o.get());
}

// Returns a new object that the caller must hand to a *_new call. The table keeps the string
// fields in output order, which dumpJson preserves, and changeFlags follows last as a number.
json_t* quoteJson(const market::Quote& q) {
  json_t* o = json_object();
  const std::pair<const char*, const std::string*> fields[] = {
      {"stamp", &q.stamp},         {"code", &q.code},
      {"name", &q.name},           {"last", &q.last},
      {"bidVolume", &q.bidVolume}, {"bidPrice", &q.bidPrice},
      {"askVolume", &q.askVolume}, {"askPrice", &q.askPrice},
      {"volume", &q.volume},       {"currentHand", &q.currentHand},
      {"high", &q.high},           {"low", &q.low},
      {"open", &q.open},           {"prevClose", &q.prevClose},
      {"change", &q.change},       {"changePercent", &q.changePercent},
      {"startTime", &q.startTime}, {"stopTime", &q.stopTime}};
  for (const auto& [key, value] : fields) set(o, key, *value);
  setInt(o, "changeFlags", q.changeFlags);
  return o;
}

// Works for any container whose rows have label, price and volume usable as std::string. Levels
// keep the container's own order, so asks and bids print in the order the book holds them.
template <class Rows>
json_t* depthRows(const Rows& rows) {
  json_t* levels = json_array();
  for (const auto& row : rows) {
    json_t* level = json_object();
    set(level, "label", row.label);
    set(level, "price", row.price);
    set(level, "volume", row.volume);
    json_array_append_new(levels, level);
  }
  return levels;
}

// Tries each payload type in turn and writes only the first that matches, each branch running only
// when payload<T>() yields a non-null pointer. A payload that is none of these falls to the last
// branch, which writes the raw wparam and lparam instead.
void addRecordFields(json_t* o, const platform::Message& m) {
  using namespace gateway;
  if (const auto* r = m.payload<OrderInfo>()) {
    set(o, "cid", r->cid);
    set(o, "fnum", r->fnum);
    set(o, "oid", r->oid);
    set(o, "st", r->st);
    set(o, "mg", r->mg);
    set(o, "ps", r->ps);
    set(o, "ot", r->ot);
    // "rs" appears only when non-empty, so readers must treat it as optional.
    if (!r->rs.empty()) set(o, "rs", r->rs);
  } else if (const auto* u = m.payload<UserOrderRow>()) {
    set(o, "clientname", u->clientName);
    set(o, "cid", u->cid);
    set(o, "fnum", u->fnum);
    set(o, "mg", u->mg);
    set(o, "oid", u->oid);
    set(o, "ps", u->ps);
    set(o, "st", u->st);
    set(o, "ty", u->ty);
    set(o, "an", u->an);
    set(o, "ot", u->ot);
    set(o, "cn", u->cn);
    set(o, "qy", u->qy);
    set(o, "op", u->op);
  } else if (const auto* p = m.payload<PositionResult>()) {
    set(o, "code", p->code);
    set(o, "name", p->name);
    set(o, "third", p->third);
    set(o, "direction", p->direction);
    set(o, "quantity", p->quantity);
    set(o, "averageCost", p->averageCost);
    set(o, "multiplier", p->multiplier);
    set(o, "currency", p->currency);
  } else if (const auto* s = m.payload<SummaryResult>()) {
    set(o, "netLiquidation", s->netLiquidation);
    set(o, "initialMargin", s->initialMargin);
    set(o, "maintenanceMargin", s->maintenanceMargin);
    set(o, "availableFunds", s->availableFunds);
    set(o, "excessLiquidity", s->excessLiquidity);
    set(o, "dayTradesCount", s->dayTradesCount);
  } else if (const auto* page = m.payload<SubmittedOrdersPage>()) {
    // Each submitted order becomes an array of its string columns, without key names. The count
    // comes from the message's lparam, not from the number of items.
    json_t* items = json_array();
    for (const auto& item : page->items) {
      json_t* row = json_array();
      for (const auto& field : item.s) json_array_append_new(row, text(field));
      json_array_append_new(items, row);
    }
    setInt(o, "count", m.lparam());
    json_object_set_new(o, "items", items);
  } else if (const auto* e = m.payload<ExecOrdersResult>()) {
    set(o, "head", e->head);
    set(o, "tail", e->tail);
    set(o, "field1", e->field1);
    set(o, "field2", e->field2);
    set(o, "field3", e->field3);
  } else if (const auto* pw = m.payload<PasswordChangeReply>()) {
    set(o, "result", pw->result);
  } else if (const auto* list = m.payload<CustomerListText>()) {
    set(o, "text", list->text);
  } else if (const auto* q = m.payload<market::QuoteMessage>()) {
    // Only the number of ticks is written, beside the latest quote, not the ticks themselves.
    setInt(o, "stale", q->stale);
    setInt(o, "connection", q->connectionId);
    json_object_set_new(o, "quote", quoteJson(q->latest));
    setInt(o, "ticks", static_cast<long long>(q->ticks.size()));
  } else if (const auto* congestion = m.payload<gateway::MarketCongestion>()) {
    setInt(o, "connection", congestion->connectionId);
    json_object_set_new(o, "congested", json_boolean(congestion->congested));
    // The status text is written only while congested; a cleared line has "congested":false and no
    // "status".
    if (congestion->congested) set(o, "status", gateway::kCongestionText);
    setInt(o, "marketShed", static_cast<long long>(congestion->shedItems));
  } else if (const auto* c = m.payload<market::ContractList>()) {
    set(o, "marketCode", c->header.marketCode);
    set(o, "boardName", c->header.boardName);
    set(o, "boardNote", c->header.boardNote);
    json_t* contracts = json_array();
    // The map key is not written; each row takes its code from the entry itself.
    for (const auto& [code, entry] : c->contracts) {
      json_t* row = json_object();
      set(row, "code", entry.code);
      set(row, "name", entry.name);
      setInt(row, "sortWeight", entry.sortWeight);
      set(row, "extra", entry.extra);
      json_array_append_new(contracts, row);
    }
    json_object_set_new(o, "contracts", contracts);
  } else if (const auto* d = m.payload<market::DepthBook>()) {
    set(o, "code", d->code);
    json_object_set_new(o, "asks", depthRows(d->asks));
    json_object_set_new(o, "bids", depthRows(d->bids));
  } else if (const auto* shares = m.payload<market::ShareList>()) {
    setInt(o, "count", static_cast<long long>(shares->size()));
    json_t* items = json_array();
    for (const auto& item : *shares) {
      json_t* row = json_object();
      set(row, "index", item.index);
      set(row, "code", item.code);
      set(row, "name", item.name);
      set(row, "type", item.type);
      json_array_append_new(items, row);
    }
    json_object_set_new(o, "items", items);
  } else if (const auto* n = m.payload<gateway::NewOrderRequest>()) {
    // Typed by the user: a refused order may be a megabyte long.
    set(o, "code", echoed(n->code));
    set(o, "price", echoed(n->price));
    set(o, "quantity", echoed(n->quantity));
    set(o, "side", echoed(n->side));
    set(o, "priceType", echoed(n->priceType));
    set(o, "cid", n->clientReference);
  } else {
    // For example, wparam 3 and lparam 0 print as "wparam":3,"lparam":0 after the message number.
    setInt(o, "wparam", m.wparam());
    setInt(o, "lparam", m.lparam());
  }
}

}  // namespace

// The message number comes first in every line. Connection-state and server-time messages carry
// their values in wparam and lparam, and are named here (role/state, date/offset) before any
// payload is looked at.
std::string messageJson(const platform::Message& message) {
  auto o = object();
  setInt(o.get(), "msg", platform::toInt(message.id()));
  if (message.id() == platform::Msg::ConnectionState) {
    setInt(o.get(), "role", message.wparam());
    setInt(o.get(), "state", message.lparam());
  } else if (message.id() == platform::Msg::ServerTime) {
    setInt(o.get(), "date", message.wparam());
    setInt(o.get(), "offset", message.lparam());
  } else {
    addRecordFields(o.get(), message);
  }
  return dump(o);
}

std::vector<std::string> messageJsonLines(const platform::Message& message) {
  // Each quote of a batch is wrapped in a new Message with the batch's id, wparam and lparam, so
  // it prints as a single quote message would. A batch of three quotes gives three lines; an empty
  // batch gives none.
  if (const auto* batch = message.payload<market::QuoteBatch>()) {
    // A reader cycle's quotes print as the one-quote messages they stand for.
    std::vector<std::string> lines;
    lines.reserve(batch->size());
    for (const market::QuoteMessage* quote : batch->messages()) {
      lines.push_back(messageJson(platform::Message(message.id(), *quote, message.wparam(), message.lparam())));
    }
    return lines;
  }
  return {messageJson(message)};
}

// result is always 0 here. The 16-byte buffer holds "HH:MM:SS" and its terminator. localtime_r
// fills this caller-owned tm rather than shared static storage. serverTime is computed from that
// same local text, so both fields describe one moment.
std::string clockJson(const deploy::ClockReading& reading, std::time_t now) {
  auto o = object();
  set(o.get(), "cmd", "clock");
  setInt(o.get(), "result", 0);
  json_object_set_new(o.get(), "measured", json_boolean(reading.measured));
  setInt(o.get(), "offset", reading.offset);
  setInt(o.get(), "serverDate", reading.serverDate);
  setInt(o.get(), "takenAt", static_cast<long long>(reading.takenAt));
  char local[16];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(local, sizeof local, "%H:%M:%S", &tm);
  set(o.get(), "serverTime", shell::serverTimeOfDay(local));
  set(o.get(), "localTime", local);
  return dump(o);
}

std::string aboutJson() {
  auto o = object();
  set(o.get(), "cmd", "about");
  setInt(o.get(), "result", 0);
  set(o.get(), "version", std::string(shell::programVersion()));
  json_t* libraries = json_array();
  for (const auto& library : shell::linkedLibraries()) {
    json_t* row = json_object();
    set(row, "name", std::string(library.name));
    set(row, "licence", std::string(library.licence));
    set(row, "use", std::string(library.use));
    json_array_append_new(libraries, row);
  }
  json_object_set_new(o.get(), "libraries", libraries);
  return dump(o);
}

std::string connectionsJson(const deploy::ConnectionReport& report) {
  auto o = object();
  set(o.get(), "cmd", "connections");
  setInt(o.get(), "result", 0);
  json_t* rows = json_array();
  for (const auto& r : report.rows) {
    json_t* row = json_object();
    set(row, "key", r.key);
    set(row, "role", r.role);
    set(row, "name", r.name);
    set(row, "host", r.host);
    setInt(row, "port", r.port);
    set(row, "state", r.state);
    // A negative connectMicros prints as null. Otherwise microseconds become milliseconds as a
    // real number, so 2500 gives 2.5.
    json_object_set_new(row, "connectMs",
                        r.connectMicros < 0 ? json_null() : json_real(static_cast<double>(r.connectMicros) / 1000.0));
    set(row, "connectedAt", deploy::formatLocalTime(r.connectedAt));
    // The first connection is not counted as a reconnect: connects 3 gives 2, and 0 or 1 give 0,
    // so the value is never negative.
    setInt(row, "reconnects", r.connects > 0 ? r.connects - 1 : 0);
    setInt(row, "marketShed", static_cast<long long>(r.shedItems));
    json_array_append_new(rows, row);
  }
  json_object_set_new(o.get(), "connections", rows);
  // The clock object repeats the report's reading, with takenAt as formatted local time rather
  // than the raw number that clockJson writes.
  json_t* clock = json_object();
  json_object_set_new(clock, "measured", json_boolean(report.clock.measured));
  setInt(clock, "offset", report.clock.offset);
  set(clock, "takenAt", deploy::formatLocalTime(report.clock.takenAt));
  json_object_set_new(o.get(), "clock", clock);
  return dump(o);
}

// cmd and result come first, then each extra pair in the given order, all as strings. An extra key
// equal to "cmd", "result" or an earlier extra key replaces that value instead of adding a second
// key.
std::string commandJson(const std::string& command, int result,
                        const std::vector<std::pair<std::string, std::string>>& extra) {
  auto o = object();
  set(o.get(), "cmd", command);
  setInt(o.get(), "result", result);
  for (const auto& [key, value] : extra) set(o.get(), key.c_str(), value);
  return dump(o);
}

std::string hotkeyJson(const std::string& id, const std::string& label, const std::string& keys) {
  auto o = object();
  set(o.get(), "hotkey", id);
  set(o.get(), "label", label);
  set(o.get(), "keys", keys);
  return dump(o);
}

// Here result is the bar count from list.count() rather than a status code. period is the header's
// third field, and each bar's direction is written as its integer value.
std::string barListJson(const std::string& command, const market::BarList& list) {
  auto o = object();
  set(o.get(), "cmd", command);
  setInt(o.get(), "result", static_cast<long long>(list.count()));
  set(o.get(), "period", list.header[2]);
  json_t* bars = json_array();
  for (const auto& bar : list.bars) {
    json_t* row = json_object();
    setInt(row, "seq", bar.sequence);
    set(row, "key", bar.key);
    set(row, "open", bar.open);
    set(row, "high", bar.high);
    set(row, "low", bar.low);
    set(row, "close", bar.close);
    set(row, "volume", bar.volume);
    setInt(row, "direction", static_cast<int>(bar.direction));
    json_array_append_new(bars, row);
  }
  json_object_set_new(o.get(), "bars", bars);
  return dump(o);
}

std::string datesJson(const std::string& command, const std::vector<std::string>& dates, const std::string& earliest) {
  auto o = object();
  set(o.get(), "cmd", command);
  setInt(o.get(), "result", static_cast<long long>(dates.size()));
  json_t* list = json_array();
  for (const auto& d : dates) json_array_append_new(list, json_stringn(d.data(), d.size()));
  json_object_set_new(o.get(), "dates", list);
  set(o.get(), "earliest", earliest);
  return dump(o);
}

std::string errorJson(const std::string& text) {
  auto o = object();
  set(o.get(), "error", text);
  return dump(o);
}

std::string historyRowJson(const desk::SearchOrderRow& row) {
  // The keys name the row's columns in order. The static_assert stops the build if the row type
  // gains or loses a column without kKeys following, so kKeys[i] cannot run past the table.
  static constexpr const char* kKeys[] = {"time",   "account", "code", "type", "side", "price", "qty",
                                          "filled", "status",  "fee",  "avg",  "oid",  "cid"};
  static_assert(std::size(kKeys) == std::tuple_size_v<desk::SearchOrderRow>);
  json_t* fields = json_object();
  for (std::size_t i = 0; i < row.size(); ++i) set(fields, kKeys[i], row[i]);
  auto o = object();
  json_object_set_new(o.get(), "history", fields);
  return dump(o);
}

std::string loginEventJson(int result, const std::string& text) {
  auto o = object();
  set(o.get(), "event", "login");
  setInt(o.get(), "result", result);
  set(o.get(), "text", text);
  return dump(o);
}

}  // namespace velmora::cli
