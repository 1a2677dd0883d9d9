#pragma once

#include <string>

#include "sandbox/market.h"
#include "sandbox/trading_engine.h"

// The state that survives a restart: orders, positions and cash of every
// account, the next order id, and the prices of the market. One JSON file,
// replaced as a whole (written beside it, then renamed), owner-only.
namespace velmora::sandbox {

// False with a reason when the file exists but cannot be read or parsed; a
// missing file is a fresh start (true, nothing restored).
bool loadState(const std::string& path, TradingEngine& engine, Market& market, std::string* error);

bool saveState(const std::string& path, const TradingEngine& engine, const Market& market, std::string* error);

}  // namespace velmora::sandbox
