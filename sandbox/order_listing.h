#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sandbox/trading_engine.h"

namespace velmora::sandbox {

// The kept orders of one account ("*": every account), optionally of one
// origin only, oldest first, as one JSON array:
// [{"id":1001,"account":"李四","origin":"simulated","cid":"..","code":"CL",
//   "side":"B","type":"M","qty":3,"filled":3,"state":"Filled","price":"..","time":".."}]
std::string listOrdersJson(const TradingEngine& engine, std::string_view account, std::optional<OrderOrigin> origin);

}  // namespace velmora::sandbox
