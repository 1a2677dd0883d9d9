#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::market {

// One level row of a depth book.
struct DepthRow {
  std::string label;  // 卖五 ... 卖一, 买一 ... 买五
  std::string price;
  std::string volume;
  std::string spare;

  bool operator==(const DepthRow&) const = default;
};

// What applying one depth text did.
enum class DepthTextResult {
  Applied,       // items were read (possibly none)
  Empty,         // blank text, nothing changed
  Refused,       // "status:-1": a refused re-login; the connection goes to the login gateway by itself
  StatusNotice,  // "status:-2": the main window shows the outdated-client notice (11120)
};

// The five-level book of one depth connection. Payload of message 11056
// (Msg::DepthBookUpdate). Owned by its depth reader; not locked.
//
// Ask rows are in display order 卖五 ... 卖一, so ask level L (0 = best) is
// asks[4 - L]; bid level L is bids[L] (买一 ... 买五).
struct DepthBook {
  std::string code;            // the contract the connection serves
  std::string connectionText;  // set by the connection side
  std::array<DepthRow, 5> asks;
  std::array<DepthRow, 5> bids;
  std::int32_t marker = -1;  // -1 after a reset

  DepthBook() { reset(); }

  // Labels back, every price, volume and spare emptied, marker -1.
  void reset();

  // One depth message: items ended by "@" (text after the last "@" is
  // ignored), each five bracketed fields [level][op][side][price][volume].
  // op 1 sets price and volume of the level on side 1 (bid) or any other
  // side (ask); op 2 empties them; other ops, levels outside 0..4 and items
  // with fewer than five fields change nothing.
  DepthTextResult apply(std::string_view text);

  bool operator==(const DepthBook&) const = default;
};

// What the depth windows hand to the depth ladder: ask prices and volumes
// 卖五 ... 卖一, bid prices and volumes 买一 ... 买五. The two int groups
// belong to the ladder and stay zero here.
struct DepthRecord {
  std::array<std::string, 5> askPrices;
  std::array<std::int32_t, 5> askInts{};
  std::array<std::string, 5> askVolumes;
  std::array<std::string, 5> bidPrices;
  std::array<std::int32_t, 5> bidInts{};
  std::array<std::string, 5> bidVolumes;

  bool operator==(const DepthRecord&) const = default;
};

DepthRecord toDepthRecord(const DepthBook& book);

}  // namespace velmora::market
