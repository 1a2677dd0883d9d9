#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/records/board.h"
#include "client/records/market_info.h"

namespace velmora::market {

// One contract of a gateway contract list.
struct ContractListEntry {
  std::string code;
  std::string name;
  std::int32_t sortWeight = 0;
  std::string extra;  // "NULL" when the gateway sent only three fields

  bool operator==(const ContractListEntry&) const = default;
};

// Payload of message 11109 (Msg::ContractList): the list header and every
// contract the connection has listed so far, by code.
struct ContractList {
  MarketInfo header;
  std::map<std::string, ContractListEntry> contracts;

  bool operator==(const ContractList&) const = default;
};

// One entry of the A-share list (message 11121).
struct AShareEntry {
  std::string index;  // position in the service's list, a decimal text
  std::string code;
  std::string name;
  std::string type;
};

// The board the 11109 handler merges: named after the header's board name,
// every code mapped to the header, each contract with a fresh quote that
// carries only its code and name.
Board boardFromContractList(const ContractList& list);

// Board "A股": market ("CSM_P", "A股", ""), weights from the list index.
Board boardFromAShareList(const std::vector<AShareEntry>& shares);

}  // namespace velmora::market
