#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fixed catalogue of the simulated brokerage: five markets with a few
// contracts each. Prices are held as whole ticks so that every price the
// sandbox sends lies on the contract's tick grid; texts are UTF-8.
namespace velmora::sandbox {

struct MarketSpec {
  std::string code;       // market code of the contract-list header ("CL", "GC" ...)
  std::string boardName;  // 原油, 黄金 ...
  std::string boardNote;  // text after the "-" of the header
  std::string startTime;  // "HH:MM:SS" of the session start
  std::string stopTime;
};

struct ContractSpec {
  std::string code;
  std::string name;            // the main contract of a market carries "(主力)"
  std::string market;          // MarketSpec::code
  std::string exchange;        // third part of position and order-list items
  int weight = 0;              // sort weight on the board, larger first
  int precision = 2;           // decimals of a price text
  std::int64_t tickUnits = 1;  // tick size in units of 10^-precision
  double multiplier = 1;       // money per price point and unit
  double marginRate = 0.1;     // initial margin as a share of the position value
  double feePerUnit = 0;       // commission per unit, at least minFee per fill
  double minFee = 0;
  std::int64_t startTicks = 0;  // first last price, in ticks
  std::int64_t stepTicks = 1;   // largest move of one quote step, in ticks
  std::int64_t sizeMin = 1;     // quantity shown at the best bid and ask
  std::int64_t sizeMax = 10;
  std::int64_t unitStep = 1;  // quantity step the simulated customers trade in
  bool main = false;
};

const std::vector<MarketSpec>& markets();
const std::vector<ContractSpec>& contracts();
const MarketSpec* findMarket(std::string_view code);
const ContractSpec* findContract(std::string_view code);
std::vector<const ContractSpec*> contractsOf(std::string_view marketCode);
const ContractSpec* mainContractOf(std::string_view marketCode);

// Price of `ticks` as a decimal text with the contract's precision, exact.
std::string formatTicks(const ContractSpec& contract, std::int64_t ticks);
// Sum of (price in ticks × quantity) as a decimal text, exact.
std::string formatTickSum(const ContractSpec& contract, std::int64_t tickSum);
double ticksToPrice(const ContractSpec& contract, std::int64_t ticks);

// Whole ticks of a plain positive decimal text ("45.12", "1300", "18.5000");
// nothing when the text is not a number, not positive or off the tick grid.
std::optional<std::int64_t> parsePriceTicks(const ContractSpec& contract, std::string_view text);

}  // namespace velmora::sandbox
