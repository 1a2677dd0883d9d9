/*
 * Builds the market and contract tables once, on first use, as function-local statics. Lookups
 * scan them linearly and return pointers into them that stay valid for the program's life.
 * Contracts come from futures(), and stock() and currency() override fees and sizes on top. Prices
 * travel as integer ticks: formatting multiplies by tickUnits and writes fixed-point text, and
 * parsing reverses that, refusing text off the grid.
 */
#include "sandbox/contracts.h"

#include <cstdlib>

namespace velmora::sandbox {

namespace {

// Callers pass a contract precision, at most 5 in the table, well within int64.
std::int64_t pow10(int n) {
  std::int64_t v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}

std::string formatScaled(std::int64_t scaled, int precision) {
  bool negative = scaled < 0;
  // Negates in unsigned arithmetic, so even the most negative int64 gets its true magnitude.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  auto unit = static_cast<std::uint64_t>(pow10(precision));
  // Example: scaled -4512 at precision 2 gives magnitude 4512 and unit 100, so the text is
  // "-45.12".
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / unit);
  if (precision > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    // Pads the fraction with leading zeros: 4505 at precision 2 leaves remainder 5, giving
    // "45.05". Precision 0 writes no dot.
    text += "." + std::string(static_cast<std::size_t>(precision) - fraction.size(), '0') + fraction;
  }
  return text;
}

ContractSpec futures(std::string code, std::string name, std::string market, std::string exchange, int weight,
                     int precision, std::int64_t tickUnits, double multiplier, double marginRate,
                     std::int64_t startTicks, std::int64_t stepTicks) {
  ContractSpec c;
  c.code = std::move(code);
  c.name = std::move(name);
  c.market = std::move(market);
  c.exchange = std::move(exchange);
  c.weight = weight;
  c.precision = precision;
  c.tickUnits = tickUnits;
  c.multiplier = multiplier;
  c.marginRate = marginRate;
  c.feePerUnit = 2.5;
  c.minFee = 2.5;
  c.startTicks = startTicks;
  c.stepTicks = stepTicks;
  c.sizeMin = 5;
  c.sizeMax = 30;
  c.unitStep = 1;
  // The main flag comes from the marker in the name, so the table's names decide what
  // mainContractOf returns.
  c.main = c.name.find("(主力)") != std::string::npos;
  return c;
}

ContractSpec stock(std::string code, std::string name, int weight, std::int64_t startTicks) {
  // tickUnits 1 at precision 2 makes a stock tick 0.01.
  ContractSpec c = futures(std::move(code), std::move(name), "ASM", "NASDAQ", weight, 2, 1, 1, 0.25, startTicks, 5);
  c.feePerUnit = 0.005;
  c.minFee = 1;
  c.sizeMin = 100;
  c.sizeMax = 3000;
  c.unitStep = 100;
  return c;
}

ContractSpec currency(std::string code, std::string name, int weight, std::int64_t startTicks) {
  // Precision 5 makes a currency tick 0.00001.
  ContractSpec c = futures(std::move(code), std::move(name), "FEC", "IDEALPRO", weight, 5, 1, 1, 0.02, startTicks, 5);
  c.feePerUnit = 0.00002;
  c.minFee = 2;
  c.sizeMin = 100000;
  c.sizeMax = 2000000;
  c.unitStep = 10000;
  return c;
}

}  // namespace

const std::vector<MarketSpec>& markets() {
  static const std::vector<MarketSpec> kMarkets = {
      {"CL", "原油", "NYMEX", "06:00:00", "05:00:00"},     {"GC", "黄金", "COMEX", "06:00:00", "05:00:00"},
      {"SI", "白银", "COMEX", "06:00:00", "05:00:00"},     {"ASM", "美股", "NASDAQ", "21:30:00", "04:00:00"},
      {"FEC", "外汇", "IDEALPRO", "06:00:00", "05:00:00"},
  };
  return kMarkets;
}

const std::vector<ContractSpec>& contracts() {
  // Example: SIN6 has tickUnits 5 at precision 3, so a tick is 0.005, and startTicks 3700 prices
  // at 18.500.
  static const std::vector<ContractSpec> kContracts = {
      futures("CLN6", "原油2607(主力)", "CL", "NYMEX", 300, 2, 1, 1000, 0.1, 4500, 3),
      futures("CLQ6", "原油2608", "CL", "NYMEX", 200, 2, 1, 1000, 0.1, 4540, 3),
      futures("CLU6", "原油2609", "CL", "NYMEX", 100, 2, 1, 1000, 0.1, 4580, 3),
      futures("GCQ6", "黄金2608(主力)", "GC", "COMEX", 300, 1, 1, 100, 0.05, 13000, 2),
      futures("GCZ6", "黄金2612", "GC", "COMEX", 200, 1, 1, 100, 0.05, 13050, 2),
      futures("GCG7", "黄金2702", "GC", "COMEX", 100, 1, 1, 100, 0.05, 13080, 2),
      futures("SIN6", "白银2607(主力)", "SI", "COMEX", 300, 3, 5, 5000, 0.06, 3700, 2),
      futures("SIU6", "白银2609", "SI", "COMEX", 200, 3, 5, 5000, 0.06, 3712, 2),
      futures("SIZ6", "白银2612", "SI", "COMEX", 100, 3, 5, 5000, 0.06, 3724, 2),
      stock("AAPL", "苹果(主力)", 300, 9550),
      stock("MSFT", "微软", 200, 5020),
      stock("TSLA", "特斯拉", 100, 21000),
      currency("EURUSD", "欧元美元(主力)", 300, 112340),
      currency("GBPUSD", "英镑美元", 200, 142100),
      currency("AUDUSD", "澳元美元", 100, 74200),
  };
  return kContracts;
}

const MarketSpec* findMarket(std::string_view code) {
  for (const auto& m : markets()) {
    // An unknown code returns nullptr, so callers must check.
    if (m.code == code) return &m;
  }
  return nullptr;
}

const ContractSpec* findContract(std::string_view code) {
  for (const auto& c : contracts()) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

std::vector<const ContractSpec*> contractsOf(std::string_view marketCode) {
  std::vector<const ContractSpec*> out;
  for (const auto& c : contracts()) {
    if (c.market == marketCode) out.push_back(&c);
  }
  return out;
}

const ContractSpec* mainContractOf(std::string_view marketCode) {
  // Keeps table order, so the first flagged contract wins. Returns nullptr if none is flagged or
  // the market is unknown.
  for (const auto* c : contractsOf(marketCode)) {
    if (c->main) return c;
  }
  return nullptr;
}

std::string formatTicks(const ContractSpec& contract, std::int64_t ticks) {
  // Example: GC at precision 1 with 13000 ticks gives "1300.0".
  return formatScaled(ticks * contract.tickUnits, contract.precision);
}

std::string formatTickSum(const ContractSpec& contract, std::int64_t tickSum) {
  // Example: SI, 3700 ticks times quantity 2 gives 7400, which scales to 37000 and prints
  // "37.000".
  return formatScaled(tickSum * contract.tickUnits, contract.precision);
}

double ticksToPrice(const ContractSpec& contract, std::int64_t ticks) {
  // Unlike the formatters, this divides in double and may be inexact.
  return static_cast<double>(ticks * contract.tickUnits) / static_cast<double>(pow10(contract.precision));
}

std::optional<std::int64_t> parsePriceTicks(const ContractSpec& contract, std::string_view text) {
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Refuses "." alone. "45." and ".5" pass, with the missing part read as zero.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // With precisions of at most 5, the scaled value stays under 18 digits, inside int64.
  if (whole.size() > 12 || fraction.size() > 12) return std::nullopt;
  auto digitsOnly = [](std::string_view s) {
    for (char ch : s) {
      if (ch < '0' || ch > '9') return false;
    }
    return true;
  };
  // Signs, spaces and exponents are refused, so negative text never parses.
  if (!digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
  // Extra fraction digits beyond the precision must be zeros to stay on the grid.
  auto precision = static_cast<std::size_t>(contract.precision);
  // Example at precision 2: "18.5000" passes, but "18.505" is refused.
  for (std::size_t i = precision; i < fraction.size(); ++i) {
    if (fraction[i] != '0') return std::nullopt;
  }
  std::int64_t scaled = 0;
  for (char ch : whole) scaled = scaled * 10 + (ch - '0');
  // Short fractions are padded: "45.1" at precision 2 scales to 4510.
  for (std::size_t i = 0; i < precision; ++i) scaled = scaled * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // Example for SI: "18.502" scales to 18502, which is not a multiple of 5 and is refused.
  // "18.505" gives 3701 ticks.
  if (scaled <= 0 || scaled % contract.tickUnits != 0) return std::nullopt;
  return scaled / contract.tickUnits;
}

}  // namespace velmora::sandbox
