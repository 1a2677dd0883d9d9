/*
 * Turns a customer's fill and a strategy's settings into the copy order's price, quantity, side
 * and price type. It also decides when a working limit copy has been overtaken by the market.
 * Prices are cut to or compared on the tick grid with a small slack, so values exactly on a tick
 * are not lost to binary rounding. The functions keep no state.
 */
#include "client/replenish/copy_rules.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "client/records/text_ops.h"

namespace velmora::replenish {

namespace wire = gateway::wire;

namespace {

// A price exactly on a tick can read a hair below it in binary (0.29 × 100 =
// 28.999…); truncating that would drop a whole tick.
constexpr double kScaleSlack = 1e-7;

long long scaledDown(double value, int precision) {
  return static_cast<long long>(std::floor(value * std::pow(10.0, precision) + kScaleSlack));
}

std::string formatInt(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

}  // namespace

std::optional<std::string> copyPriceText(std::string_view ps, std::string_view fnum, int precision,
                                         std::string_view tick) {
  double t = wire::readNumber(tick);
  long long m = scaledDown(t, precision);
  if (m <= 0) return std::nullopt;
  long long lots = wire::readInteger(fnum);
  if (lots == 0) return std::string();
  double average = wire::readNumber(ps) / static_cast<double>(lots);
  long long n = scaledDown(average, precision);
  // n / m is integer division, which floors the average to whole ticks. Example: ps 21, fnum 2,
  // tick 0.2, precision 1 give m = 2 and an average of 10.5, so n = 105, 105 / 2 = 52, and the
  // price is 0.2 × 52 = 10.4.
  return wire::formatFixed(t * static_cast<double>(n / m));
}

std::string copyQuantityText(std::string_view multiple, std::string_view fnum) {
  return formatInt(wire::readInteger(multiple) * wire::readInteger(fnum));
}

std::optional<std::string> copySide(std::string_view customerSide, std::string_view direction) {
  bool buy = customerSide == "买" || customerSide == "BUY";
  bool sell = customerSide == "卖" || customerSide == "SELL";
  if (!buy && !sell) return std::nullopt;
  if (direction == "同向") return std::string(buy ? "B" : "S");
  if (direction == "反向") return std::string(buy ? "S" : "B");
  return std::nullopt;
}

std::optional<std::string> copyPriceType(std::string_view strategyPriceType) {
  if (strategyPriceType == "市价") return std::string("M");
  if (strategyPriceType == "限价") return std::string("L");
  return std::nullopt;
}

double watchThreshold(double price, std::string_view points, std::string_view tick, std::string_view side) {
  // Example: price 100, points 3, tick 0.5 give 101.5 for a buy and 98.5 for a sell.
  double offset = static_cast<double>(wire::readInteger(points)) * wire::readNumber(tick);
  return side == "B" ? price + offset : price - offset;
}

bool thresholdCrossed(std::string_view lastPrice, double threshold, std::string_view tick, std::string_view side) {
  // Prices on the tick grid compare equal despite binary fractions.
  double slack = wire::readNumber(tick) / 1000.0;
  double last = wire::readNumber(lastPrice);
  return side == "B" ? last > threshold + slack : last < threshold - slack;
}

std::string unfilledLotsText(std::string_view orderLots, std::string_view filledLots) {
  // The result can be zero or negative when the filled lots reach the order's lots; the copy job
  // treats 0 or less as done.
  return formatInt(wire::readInteger(orderLots) - wire::readInteger(filledLots));
}

double ticksBetween(double a, double b, std::string_view tick) {
  double t = wire::readNumber(tick);
  // A tick that reads 0 or less gives 0 ticks, so the slippage guard never trips for such a
  // contract.
  if (t <= 0) return 0;
  // Example: 10.0 and 10.45 with tick 0.2 give 2.25, floored to 2.
  return std::floor(std::fabs(a - b) / t + kScaleSlack);
}

std::optional<long long> orderTimeSeconds(std::string_view text) {
  std::tm tm{};
  std::string s(text);
  int n = 0;
  // The dashed form is tried first, then the compact one, and each must fill all six fields.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec, &n) != 6 &&
      std::sscanf(s.c_str(), "%4d%2d%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec, &n) != 6) {
    return std::nullopt;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // A value of -1 lets mktime decide whether daylight saving applies at that local time.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<long long>(t);
}

}  // namespace velmora::replenish
