#include "client/desk/desk_settings.h"

#include "client/records/text_ops.h"
#include "platform/ini_file.h"

namespace velmora::desk {

namespace {

constexpr const char* kCategories[] = {"CL", "GC", "SI", "ASM", "FEC", "CSM"};

double readNumber(const std::string& path, const std::string& key, double def) {
  std::string text = platform::ini::readString(path, "limits", key, "");
  return text.empty() ? def : gateway::wire::readNumber(text);
}

}  // namespace

DeskSettings DeskSettings::load(const std::string& path) {
  DeskSettings s;
  s.confirmCloseAll = platform::ini::readInt(path, "desk", "ConfirmCloseAll", 1) != 0;
  s.confirmCancelAll = platform::ini::readInt(path, "desk", "ConfirmCancelAll", 1) != 0;
  s.confirmClickOrder = platform::ini::readInt(path, "desk", "ConfirmClickOrder", 1) != 0;
  for (const char* category : kCategories) {
    CategoryLimits l;
    l.maxQuantity = static_cast<long long>(readNumber(path, std::string("MaxQuantity_") + category, 0));
    l.maxValue = readNumber(path, std::string("MaxValue_") + category, 0);
    l.multiplier = readNumber(path, std::string("Multiplier_") + category, 1);
    if (l.maxQuantity < 0) l.maxQuantity = 0;
    if (l.maxValue < 0) l.maxValue = 0;
    if (l.multiplier <= 0) l.multiplier = 1;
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
  return best ? *best : CategoryLimits{};
}

}  // namespace velmora::desk
