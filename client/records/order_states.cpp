/*
 * Maps server order states, order types and sides to display names by scanning small fixed tables,
 * and tells which display names end an order.
 */
#include "client/records/order_states.h"

#include <array>
#include <utility>

namespace velmora::gateway {

namespace {

using NamePair = std::pair<std::string_view, std::string_view>;

// Several states share a label, so the label alone cannot tell them apart: PendingCancel shows 已取消
// and therefore counts as final.
constexpr std::array<NamePair, 8> kStates{{
    {"Received", kStateReceivedLabel},
    {"PreSubmitted", kStateSubmittedLabel},
    {"Submitted", kStateSubmittedLabel},
    {"PendingSubmit", kStateSubmittedLabel},
    {"Filled", kStateFilledLabel},
    {"Inactive", kStateInactiveLabel},
    {"Cancelled", kStateCancelledLabel},
    {"PendingCancel", kStateCancelledLabel},
}};

constexpr std::array<NamePair, 3> kOrderTypes{{{"MKT", "市价"}, {"LMT", "限价"}, {"STP", "条件止损价"}}};
constexpr std::array<NamePair, 2> kSides{{{"BUY", "买"}, {"SELL", "卖"}}};

// Exact, case-sensitive match: "Filled" gives 已成交, while "filled" comes back as is.
template <std::size_t N>
std::string lookUp(const std::array<NamePair, N>& table, std::string_view key) {
  for (const auto& [from, to] : table) {
    if (from == key) return std::string(to);
  }
  return std::string(key);
}

}  // namespace

std::string orderStateDisplayName(std::string_view serverState) {
  return lookUp(kStates, serverState);
}

// Takes display names: "Filled" itself is not final until mapped to 已成交.
bool isFinalStateLabel(std::string_view displayName) {
  return displayName == kStateFilledLabel || displayName == kStateInactiveLabel || displayName == kStateCancelledLabel;
}

std::string orderTypeDisplayName(std::string_view orderType) {
  return lookUp(kOrderTypes, orderType);
}

std::string sideDisplayName(std::string_view side) {
  return lookUp(kSides, side);
}

}  // namespace velmora::gateway
