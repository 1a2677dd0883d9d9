#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/contract_list.h"

// Records of the HTTP quote services: what the answers carry and what the
// client hands on. Plain texts, as received.
namespace velmora::market {

// One element of the A-share list answer; a sequence of them is the payload
// of message 11121 (Msg::ShareList).
using ShareListItem = AShareEntry;
using ShareList = std::vector<AShareEntry>;

// The members of one real-time answer element, in record order.
enum class RealtimeField : std::size_t {
  name,
  open,
  pre_close,
  price,
  high,
  low,
  bid,
  ask,
  volume,
  amount,
  date,
  time,
  a1_p,
  a1_v,
  a2_p,
  a2_v,
  a3_p,
  a3_v,
  a4_p,
  a4_v,
  a5_p,
  a5_v,
  b1_p,
  b1_v,
  b2_p,
  b2_v,
  b3_p,
  b3_v,
  b4_p,
  b4_v,
  b5_p,
  b5_v,
  code,
  utime,
  status,
  count_
};
inline constexpr std::size_t kRealtimeFieldCount = static_cast<std::size_t>(RealtimeField::count_);
// The JSON member names, by RealtimeField.
extern const std::array<const char*, kRealtimeFieldCount> kRealtimeMemberNames;

struct RealtimeItem {
  std::array<std::string, kRealtimeFieldCount> values;

  const std::string& operator[](RealtimeField f) const { return values[static_cast<std::size_t>(f)]; }
  std::string& operator[](RealtimeField f) { return values[static_cast<std::size_t>(f)]; }
  bool operator==(const RealtimeItem&) const = default;
};

// One element of the K-data answer, with the code it was asked for.
struct KBar {
  std::string closePrice;
  std::string time;
  std::string price;
  std::string maxVolume;
  std::string volume;
  std::string preClose;
  std::string openPrice;
  std::string high;
  std::string maxPrice;
  std::string low;
  std::string minPrice;
  std::string date;
  std::string code;

  bool operator==(const KBar&) const = default;
};

struct KDataRequest {
  std::string code;
  std::string type;
  std::string size;
  std::string startDate;
  std::string endDate;

  bool operator==(const KDataRequest&) const = default;
};

}  // namespace velmora::market
