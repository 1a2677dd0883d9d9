#pragma once

#include <map>
#include <optional>
#include <string>

namespace velmora::desk {

// Per-category limits a ticket must keep; 0 means no limit.
struct CategoryLimits {
  long long maxQuantity = 0;
  double maxValue = 0;    // price x quantity x multiplier
  double multiplier = 1;  // contract size used for the value
};

// Settings of the desk beyond the classic behaviour, from Config.ini.
struct DeskSettings {
  bool confirmCloseAll = true;   // [desk] ConfirmCloseAll
  bool confirmCancelAll = true;  // [desk] ConfirmCancelAll
  // [desk] ConfirmClickOrder: a double click on a price asks before it places the ticket.
  bool confirmClickOrder = true;
  // [limits] MaxQuantity_<CAT>, MaxValue_<CAT>, Multiplier_<CAT>, keyed by
  // the market code of the contract's category (CL, GC, SI, ASM, FEC, CSM).
  std::map<std::string, CategoryLimits> limits;

  // Reads the keys of the Config.ini at `path`; missing keys keep the defaults.
  static DeskSettings load(const std::string& configPath);
  // The limits of a market code: the longest category that begins it.
  CategoryLimits limitsFor(const std::string& marketCode) const;
  // The refusal text of an order over its category's limits, or nothing.
  // `price` empty (a market order): the value is taken at `last`.
  std::optional<std::string> limitRefusal(const std::string& marketCode, const std::string& price,
                                          const std::string& quantity, const std::string& last) const;
};

}  // namespace velmora::desk
