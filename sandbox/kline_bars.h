#pragma once

#include <cstdint>
#include <string>

// The K-line history the sandbox serves: deterministic bars for every
// catalogue contract, from the seed, the contract and the date, so that a
// chart asked twice shows the same history.
namespace velmora::sandbox {

// The service's text for one operation: day bars ("yyyymmdd open close high
// low volume" per line, trading days only) for period 0, minute bars
// ("yyyymmdd HH:MM open close high low volume") over the market's session
// otherwise. Empty for an unknown contract or an empty range. `contractKey`
// is "market@code@..." (the code is the second part).
std::string klineText(std::uint64_t seed, int period, int firstDate, int lastDate, const std::string& contractKey);

}  // namespace velmora::sandbox
