#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Order, position and fund records of the simulated brokerage.
namespace velmora::sandbox {

enum class OrderState { Received, PreSubmitted, Submitted, PendingCancel, Cancelled, Filled, Inactive };

// The server state names of the wire ("Received", "Submitted" ...).
std::string_view stateName(OrderState state);
std::optional<OrderState> stateFromName(std::string_view name);
bool isFinal(OrderState state);

// Which connection kind placed an order: its state reports go back there.
enum class OrderOrigin { Trade, ProxyTrade, Simulated };
std::string_view originName(OrderOrigin origin);
std::optional<OrderOrigin> originFromName(std::string_view name);

struct Order {
  std::int64_t id = 0;
  std::string account;
  OrderOrigin origin = OrderOrigin::Trade;
  // Texts as the client sent them, cleaned of wire separators (echoed back).
  std::string cid;
  std::string code;
  std::string priceText;
  char side = 'B';  // 'B' buy, 'S' sell; '?' when the request had neither
  char type = 'M';  // 'M' market, 'L' limit, 'S' stop; '?' otherwise
  std::int64_t quantity = 0;
  std::int64_t priceTicks = 0;  // limit or stop price; 0 for market orders
  std::int64_t filled = 0;
  std::int64_t valueTicks = 0;  // sum of fill price (ticks) × fill quantity
  double fee = 0;
  OrderState state = OrderState::Received;
  std::string time;        // "YYYY-MM-DD HH:MM:SS", local time of the order
  bool triggered = false;  // a stop order that has become a market order
  std::string reason;      // why the order was refused ("#rs:"); empty otherwise
};

struct Position {
  std::int64_t quantity = 0;  // signed: above 0 long, below 0 short
  double averageCost = 0;
};

}  // namespace velmora::sandbox
