/*
 * Saves and restores the engine's and market's books as one JSON object tagged with a version.
 * loadState reads cash, then positions, then orders, then the next order id, then quotes, passing
 * each to the restore calls of the engine or market. saveState builds the same keys from their
 * accessors and hands the compact text to writePrivateFile. Entries that fail their checks are
 * skipped instead of failing the whole load.
 */
#include "sandbox/state_file.h"

#include "sandbox/private_file.h"

#include <jansson.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmora::sandbox {

namespace {

// Lets a Json own one reference and drop it on every early return.
struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

constexpr int kVersion = 1;

// A missing key or a value of the wrong JSON type reads as zero, so a real such as 3.0 stored
// under an integer key also gives 0; real and text below default the same way.
std::int64_t integer(json_t* object, const char* key) {
  json_t* v = json_object_get(object, key);
  return json_is_integer(v) ? static_cast<std::int64_t>(json_integer_value(v)) : 0;
}

double real(json_t* object, const char* key) {
  json_t* v = json_object_get(object, key);
  return json_is_number(v) ? json_number_value(v) : 0.0;
}

// Uses the stored length, so a string with an embedded NUL is kept whole.
std::string text(json_t* object, const char* key) {
  json_t* v = json_object_get(object, key);
  return json_is_string(v) ? std::string(json_string_value(v), json_string_length(v)) : std::string();
}

// json_object_set_new takes over the new value's reference, so nothing is released here.
void setText(json_t* object, const char* key, const std::string& value) {
  json_object_set_new(object, key, json_stringn(value.data(), value.size()));
}

void setInt(json_t* object, const char* key, std::int64_t value) {
  json_object_set_new(object, key, json_integer(static_cast<json_int_t>(value)));
}

// State and origin are stored by name and side and type as one-letter strings, so the file does
// not depend on how the enums are numbered.
json_t* orderJson(const Order& o) {
  json_t* j = json_object();
  setInt(j, "id", o.id);
  setText(j, "account", o.account);
  setText(j, "origin", std::string(originName(o.origin)));
  setText(j, "cid", o.cid);
  setText(j, "code", o.code);
  setText(j, "price", o.priceText);
  setText(j, "side", std::string(1, o.side));
  setText(j, "type", std::string(1, o.type));
  setInt(j, "quantity", o.quantity);
  setInt(j, "priceTicks", o.priceTicks);
  setInt(j, "filled", o.filled);
  setInt(j, "valueTicks", o.valueTicks);
  json_object_set_new(j, "fee", json_real(o.fee));
  setText(j, "state", std::string(stateName(o.state)));
  setText(j, "time", o.time);
  json_object_set_new(j, "triggered", json_boolean(o.triggered));
  return j;
}

// A record without a known state and origin, a positive id, an account, or a one-character side
// and type gives false, and the caller skips it.
bool orderFromJson(json_t* j, Order& o) {
  if (!json_is_object(j)) return false;
  auto state = stateFromName(text(j, "state"));
  auto origin = originFromName(text(j, "origin"));
  std::string side = text(j, "side");
  std::string type = text(j, "type");
  o.id = integer(j, "id");
  o.account = text(j, "account");
  if (!state || !origin || o.id <= 0 || o.account.empty() || side.size() != 1 || type.size() != 1) return false;
  o.state = *state;
  o.origin = *origin;
  o.cid = text(j, "cid");
  o.code = text(j, "code");
  o.priceText = text(j, "price");
  o.side = side[0];
  o.type = type[0];
  o.quantity = integer(j, "quantity");
  o.priceTicks = integer(j, "priceTicks");
  o.filled = integer(j, "filled");
  o.valueTicks = integer(j, "valueTicks");
  o.fee = real(j, "fee");
  o.time = text(j, "time");
  o.triggered = json_is_true(json_object_get(j, "triggered"));
  // A working order must still make sense to the matching engine.
  if (!isFinal(o.state) && (findContract(o.code) == nullptr || o.quantity <= o.filled)) o.state = OrderState::Inactive;
  return true;
}

}  // namespace

bool loadState(const std::string& path, TradingEngine& engine, Market& market, std::string* error) {
  // Only existence is checked here; unreadable or malformed content surfaces through
  // json_load_file below.
  if (::access(path.c_str(), F_OK) != 0) return true;
  json_error_t jerr;
  Json root(json_load_file(path.c_str(), 0, &jerr));
  if (!root || !json_is_object(root.get())) {
    if (error) *error = path + ": " + (root ? std::string("not a JSON object") : std::string(jerr.text));
    return false;
  }
  // A missing version reads as 0 and is refused like any number other than kVersion.
  if (integer(root.get(), "version") != kVersion) {
    if (error) *error = path + ": unknown version";
    return false;
  }
  const char* key = nullptr;
  json_t* value = nullptr;
  // An absent section gives null, and the foreach macros then run no iterations, so it restores
  // nothing; cash values that are not numbers are skipped.
  json_object_foreach(json_object_get(root.get(), "cash"), key, value) {
    if (json_is_number(value)) engine.restoreCash(key, json_number_value(value));
  }
  json_object_foreach(json_object_get(root.get(), "positions"), key, value) {
    const char* code = nullptr;
    json_t* p = nullptr;
    json_object_foreach(value, code, p) {
      // restorePosition drops zero quantities and unknown codes.
      engine.restorePosition(key, code, Position{integer(p, "quantity"), real(p, "cost")});
    }
  }
  std::size_t index = 0;
  json_t* item = nullptr;
  json_array_foreach(json_object_get(root.get(), "orders"), index, item) {
    Order o;
    // Orders come before nextOrderId, and setNextOrderId only raises the counter, so a stale or
    // missing nextOrderId cannot fall below one past the highest restored id.
    if (orderFromJson(item, o)) engine.restoreOrder(o);
  }
  engine.setNextOrderId(integer(root.get(), "nextOrderId"));
  json_object_foreach(json_object_get(root.get(), "market"), key, value) {
    QuoteState q;
    q.last = integer(value, "last");
    q.open = integer(value, "open");
    q.high = integer(value, "high");
    q.low = integer(value, "low");
    q.prevClose = integer(value, "prevClose");
    q.volume = integer(value, "volume");
    market.restore(key, q);
  }
  return true;
}

// Zero-quantity positions are left out, though an account holding only such positions still gets
// an empty object; orders appear in ascending id order because they come from a map.
bool saveState(const std::string& path, const TradingEngine& engine, const Market& market, std::string* error) {
  Json root(json_object());
  setInt(root.get(), "version", kVersion);
  setInt(root.get(), "nextOrderId", engine.nextOrderId());
  json_t* cash = json_object();
  for (const auto& [account, amount] : engine.allCash()) json_object_set_new(cash, account.c_str(), json_real(amount));
  json_object_set_new(root.get(), "cash", cash);
  json_t* positions = json_object();
  for (const auto& [account, book] : engine.allPositions()) {
    json_t* held = json_object();
    for (const auto& [code, p] : book) {
      if (p.quantity == 0) continue;
      json_t* j = json_object();
      setInt(j, "quantity", p.quantity);
      json_object_set_new(j, "cost", json_real(p.averageCost));
      json_object_set_new(held, code.c_str(), j);
    }
    json_object_set_new(positions, account.c_str(), held);
  }
  json_object_set_new(root.get(), "positions", positions);
  json_t* orders = json_array();
  for (const auto& [id, o] : engine.orders()) json_array_append_new(orders, orderJson(o));
  json_object_set_new(root.get(), "orders", orders);
  json_t* prices = json_object();
  for (const auto& [code, q] : market.quotes()) {
    json_t* j = json_object();
    setInt(j, "last", q.last);
    setInt(j, "open", q.open);
    setInt(j, "high", q.high);
    setInt(j, "low", q.low);
    setInt(j, "prevClose", q.prevClose);
    setInt(j, "volume", q.volume);
    json_object_set_new(prices, code.c_str(), j);
  }
  json_object_set_new(root.get(), "market", prices);

  // json_dumps returns malloc'd text, freed through std::free; null means encoding failed.
  std::unique_ptr<char, decltype(&std::free)> dumped(json_dumps(root.get(), JSON_COMPACT), &std::free);
  if (!dumped) {
    if (error) *error = "cannot encode the state";
    return false;
  }
  std::string bytes = std::string(dumped.get()) + "\n";
  return writePrivateFile(path, bytes, error);
}

}  // namespace velmora::sandbox
