/*
 * Builds the Board that a contract list or the A-share list becomes, each contract paired with a
 * quote carrying only its code and name.
 */
#include "client/records/contract_list.h"

#include "client/records/text_ops.h"

namespace velmora::market {

namespace {

Contract newContract(const std::string& code, const std::string& name, std::int32_t weight, const std::string& extra) {
  Contract contract{code, name, weight, extra, {}};
  contract.quote.code = code;
  contract.quote.name = name;
  return contract;
}

}  // namespace

Board boardFromContractList(const ContractList& list) {
  Board board;
  board.name = list.header.boardName;
  board.contracts.reserve(list.contracts.size());
  // The std::map yields contracts in code order, and every code maps to the same header.
  for (const auto& [code, entry] : list.contracts) {
    board.map[code] = list.header;
    board.contracts.push_back(newContract(entry.code, entry.name, entry.sortWeight, entry.extra));
  }
  return board;
}

Board boardFromAShareList(const std::vector<AShareEntry>& shares) {
  const MarketInfo info{"CSM_P", std::string(kAShareBoard), ""};
  Board board;
  board.name = kAShareBoard;
  board.contracts.reserve(shares.size());
  for (const AShareEntry& share : shares) {
    // A code listed twice keeps one map entry but gets two contracts.
    board.map[share.code] = info;
    board.contracts.push_back(newContract(share.code, share.name, gateway::wire::readInt32(share.index), ""));
  }
  return board;
}

}  // namespace velmora::market
