#pragma once

#include <array>
#include <string>
#include <vector>

#include "client/records/records.h"

// The in-memory records of the order database tables. Texts are UTF-8;
// numbers are decimal texts, as stored.
namespace velmora::store {

// A customer order seen by the replenishment console (table UserOrder).
using UserOrderRow = gateway::UserOrderRow;

// The main window's order row: fourteen texts in the column order of
// ProxyOrder, then the flag of an order placed by the copy engine (not stored).
struct OrderRow {
  std::string dateTime;
  std::string contractName;
  std::string contract;
  std::string orderType;  // "0" market, "1" limit, "2" stop
  std::string bid;        // "0" buy, "1" sell
  std::string orderPrice;
  std::string orderCount;
  std::string tradedCount;
  std::string status;
  std::string mg;
  std::string avePrice;
  std::string orderNo;
  std::string ps;
  std::string cid;
  bool placedByCopyEngine = false;

  bool operator==(const OrderRow&) const = default;
};

struct StrategyRow {
  int id = 0;
  std::string name;
  std::string multiple;
  std::string direction;  // "同向" or "反向"
  std::string priceType;  // "市价" or "限价"
  std::string points;     // price offset in ticks
  std::vector<std::string> contractTypes;

  bool operator==(const StrategyRow&) const = default;
};

// A customer bound to a strategy ("-1": none).
struct CustomerBinding {
  std::string userId;
  std::string userName;
  std::string strategyId;
  std::string strategyName;

  bool operator==(const CustomerBinding&) const = default;
};

}  // namespace velmora::store
