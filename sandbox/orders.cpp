/*
 * Converts order states and origins to their wire names and back, using two fixed tables of pairs
 * that are searched in order. An enum value not in a table falls back to "Inactive" or "trade". A
 * name not in a table gives nullopt, so callers parsing input can tell when a name is unknown.
 */
#include "sandbox/orders.h"

#include <array>
#include <utility>

namespace velmora::sandbox {

namespace {

constexpr std::array<std::pair<OrderState, std::string_view>, 7> kStates = {{
    {OrderState::Received, "Received"},
    {OrderState::PreSubmitted, "PreSubmitted"},
    {OrderState::Submitted, "Submitted"},
    {OrderState::PendingCancel, "PendingCancel"},
    {OrderState::Cancelled, "Cancelled"},
    {OrderState::Filled, "Filled"},
    {OrderState::Inactive, "Inactive"},
}};

constexpr std::array<std::pair<OrderOrigin, std::string_view>, 3> kOrigins = {{
    {OrderOrigin::Trade, "trade"},
    {OrderOrigin::ProxyTrade, "proxytrade"},
    {OrderOrigin::Simulated, "simulated"},
}};

}  // namespace

// Linear search over the seven pairs; the final return is only a fallback for a value outside the
// table.
std::string_view stateName(OrderState state) {
  for (const auto& [s, name] : kStates) {
    if (s == state) return name;
  }
  return "Inactive";
}

// The match is exact and case-sensitive: "filled" gives nullopt, while "Filled" gives
// OrderState::Filled.
std::optional<OrderState> stateFromName(std::string_view name) {
  for (const auto& [s, n] : kStates) {
    if (n == name) return s;
  }
  return std::nullopt;
}

// The states an order never leaves. Every other state counts as working; for example, the query
// server's kind 2 takes exactly the orders for which this is false.
bool isFinal(OrderState state) {
  return state == OrderState::Filled || state == OrderState::Cancelled || state == OrderState::Inactive;
}

std::string_view originName(OrderOrigin origin) {
  for (const auto& [o, name] : kOrigins) {
    if (o == origin) return name;
  }
  return "trade";
}

std::optional<OrderOrigin> originFromName(std::string_view name) {
  for (const auto& [o, n] : kOrigins) {
    if (n == name) return o;
  }
  return std::nullopt;
}

}  // namespace velmora::sandbox
