/*
 * Loads the desk's confirmation switches and per-category order limits from Config.ini, and checks
 * an order's quantity and value against the limits of its market code's category.
 */
#include "client/desk/desk_settings.h"

#include "client/records/text_ops.h"
#include "platform/ini_file.h"

namespace velmora::desk {

namespace {

constexpr const char* kCategories[] = {"CL", "GC", "SI", "ASM", "FEC", "CSM"};

double readNumber(const std::string& path, const std::string& key, double def) {
  std::string text = platform::ini::readString(path, "limits", key, "");
  // A missing or empty key gives the default. Any other text is read as a number.
  return text.empty() ? def : gateway::wire::readNumber(text);
}

std::string formatLimit(double value) {
  std::string text = gateway::wire::formatFixed(value);
  // Trailing zeros and a bare point are dropped from the fixed text, so "5000.50" becomes
  // "5000.5".
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

DeskSettings DeskSettings::load(const std::string& path) {
  DeskSettings s;
  // Any non-zero integer turns a switch on.
  s.confirmCloseAll = platform::ini::readInt(path, "desk", "ConfirmCloseAll", 1) != 0;
  s.confirmCancelAll = platform::ini::readInt(path, "desk", "ConfirmCancelAll", 1) != 0;
  s.confirmClickOrder = platform::ini::readInt(path, "desk", "ConfirmClickOrder", 1) != 0;
  for (const char* category : kCategories) {
    CategoryLimits l;
    // The cast cuts a fractional quantity toward zero.
    l.maxQuantity = static_cast<long long>(readNumber(path, std::string("MaxQuantity_") + category, 0));
    l.maxValue = readNumber(path, std::string("MaxValue_") + category, 0);
    l.multiplier = readNumber(path, std::string("Multiplier_") + category, 1);
    if (l.maxQuantity < 0) l.maxQuantity = 0;
    if (l.maxValue < 0) l.maxValue = 0;
    // Negative limits become 0, meaning no limit, and a multiplier of 0 or less becomes 1.
    if (l.multiplier <= 0) l.multiplier = 1;
    // A category is stored only when it has at least one limit, so otherwise limitsFor falls back
    // to defaults with no limit.
    if (l.maxQuantity > 0 || l.maxValue > 0) s.limits[category] = l;
  }
  return s;
}

CategoryLimits DeskSettings::limitsFor(const std::string& marketCode) const {
  const CategoryLimits* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [category, l] : limits) {
    if (marketCode.starts_with(category) && category.size() > bestLength) {
      best = &l;
      bestLength = category.size();
    }
  }
  // A code with no matching category gets defaults, which refuse nothing.
  return best ? *best : CategoryLimits{};
}

std::optional<std::string> DeskSettings::limitRefusal(const std::string& marketCode, const std::string& price,
                                                      const std::string& quantity, const std::string& last) const {
  CategoryLimits l = limitsFor(marketCode);
  long long qty = gateway::wire::readInteger(quantity);
  // The quantity check comes first, so its refusal wins when both limits are exceeded.
  if (l.maxQuantity > 0 && qty > l.maxQuantity) {
    return "超过单笔最大数量限制：" + marketCode + " 每笔最多 " + std::to_string(l.maxQuantity) + " ！";
  }
  if (l.maxValue > 0) {
    double p = gateway::wire::readNumber(price);
    // An empty or unreadable price, as for a market order, reads as 0 or less and falls back to
    // the last price.
    if (p <= 0) p = gateway::wire::readNumber(last);
    // For example, price 80, quantity 10 and multiplier 1000 give 800000, which is refused when
    // the limit is 500000.
    double value = p * static_cast<double>(qty) * l.multiplier;
    if (value > l.maxValue) {
      return "超过单笔最大委托金额限制：" + marketCode + " 每笔最多 " + formatLimit(l.maxValue) + " ！";
    }
  }
  return std::nullopt;
}

}  // namespace velmora::desk
