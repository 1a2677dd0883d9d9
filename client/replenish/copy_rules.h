#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/store/db_records.h"

// The rules that turn a filled customer order and a strategy into the copy
// order, and the limit watch's decision. Pure functions, any thread.
namespace velmora::replenish {

// The customer's average fill price (ps / fnum) rounded down to whole ticks,
// "%f". Empty text when fnum reads 0. Nothing when the scaled tick
// (tick × 10^precision, truncated) is 0: such a contract gets no order.
std::optional<std::string> copyPriceText(std::string_view ps, std::string_view fnum, int precision,
                                         std::string_view tick);

// The strategy's multiple times the filled lots, "%d".
std::string copyQuantityText(std::string_view multiple, std::string_view fnum);

// "B" or "S" from the customer's side ("买"/"卖", or the wire's "BUY"/"SELL")
// and the direction ("同向"/"反向"); nothing for any other text.
std::optional<std::string> copySide(std::string_view customerSide, std::string_view direction);

// "市价" → "M", "限价" → "L"; nothing otherwise.
std::optional<std::string> copyPriceType(std::string_view strategyPriceType);

// Where a limit copy at `price` gives up: `points` ticks past it, above for
// a buy ("B"), below for a sell.
double watchThreshold(double price, std::string_view points, std::string_view tick, std::string_view side);

// True when the last price ran past the threshold; equal is not enough.
bool thresholdCrossed(std::string_view lastPrice, double threshold, std::string_view tick, std::string_view side);

// The lots a cancelled limit copy left unfilled, "%d".
std::string unfilledLotsText(std::string_view orderLots, std::string_view filledLots);

// The whole ticks between two prices (absolute), for the slippage guard.
double ticksBetween(double a, double b, std::string_view tick);

// Seconds since the epoch of an order time "YYYY-MM-DD HH:MM:SS" (also
// "YYYYMMDD HH:MM:SS"), read as local time; nothing when it does not parse.
std::optional<long long> orderTimeSeconds(std::string_view text);

}  // namespace velmora::replenish
