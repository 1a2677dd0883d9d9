#pragma once

#include <string>
#include <string_view>

// Server order states, order types and sides with the names the desk and
// the console show for them.
namespace velmora::gateway {

constexpr std::string_view kStateReceivedLabel = "已接收";
constexpr std::string_view kStateSubmittedLabel = "已提交";
constexpr std::string_view kStateFilledLabel = "已成交";
constexpr std::string_view kStateInactiveLabel = "已作废";
constexpr std::string_view kStateCancelledLabel = "已取消";

// "Filled" -> "已成交" and so on; a state the table lacks is shown unchanged.
std::string orderStateDisplayName(std::string_view serverState);

// "已成交", "已作废" and "已取消" end an order; nothing follows them.
bool isFinalStateLabel(std::string_view displayName);

// "MKT" -> "市价", "LMT" -> "限价", "STP" -> "条件止损价"; others unchanged.
std::string orderTypeDisplayName(std::string_view orderType);

// "BUY" -> "买", "SELL" -> "卖"; others unchanged.
std::string sideDisplayName(std::string_view side);

}  // namespace velmora::gateway
