/*
 * Builds a JSON array of the orders kept by the engine, in the engine's own order, keeping only
 * those that match the account filter and, if one is given, the origin filter. Each order becomes
 * one flat object, and the array holds it. The array is released when the function returns, and
 * the result is the compact text, or "[]" if dumping fails.
 */
#include "sandbox/order_listing.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>

namespace velmora::sandbox {

namespace {

// Deleter for the unique_ptr. Every item is added with a _new call, so the array owns it, and one
// decref of the array frees them all on any exit path.
struct JsonFree {
  void operator()(json_t* j) const { json_decref(j); }
};

}  // namespace

std::string listOrdersJson(const TradingEngine& engine, std::string_view account, std::optional<OrderOrigin> origin) {
  std::unique_ptr<json_t, JsonFree> list(json_array());
  for (const auto& [id, o] : engine.orders()) {
    if (account != "*" && o.account != account) continue;
    if (origin && o.origin != *origin) continue;
    json_t* item = json_object();
    json_object_set_new(item, "id", json_integer(id));
    json_object_set_new(item, "account", json_string(o.account.c_str()));
    json_object_set_new(item, "origin", json_stringn(originName(o.origin).data(), originName(o.origin).size()));
    json_object_set_new(item, "cid", json_string(o.cid.c_str()));
    json_object_set_new(item, "code", json_string(o.code.c_str()));
    // side and type are single chars with no terminator, so json_stringn with length 1 turns each
    // into a one-letter string.
    json_object_set_new(item, "side", json_stringn(&o.side, 1));
    json_object_set_new(item, "type", json_stringn(&o.type, 1));
    json_object_set_new(item, "qty", json_integer(o.quantity));
    json_object_set_new(item, "filled", json_integer(o.filled));
    json_object_set_new(item, "state", json_stringn(stateName(o.state).data(), stateName(o.state).size()));
    json_object_set_new(item, "price", json_string(o.priceText.c_str()));
    json_object_set_new(item, "time", json_string(o.time.c_str()));
    // The key is left out for orders that were not refused, instead of being sent as an empty
    // string.
    if (!o.reason.empty()) json_object_set_new(item, "reason", json_string(o.reason.c_str()));
    json_array_append_new(list.get(), item);
  }
  // json_dumps returns heap text that the caller must release with free; on a null result the
  // caller still gets a valid empty array.
  char* text = json_dumps(list.get(), JSON_COMPACT);
  std::string out = text ? text : "[]";
  std::free(text);
  return out;
}

}  // namespace velmora::sandbox
