/*
 * Loads the operator's copy caps from the [copy] section of the config file and checks a further
 * copy against them. countedCopies reduces the ledger rows of one local day to (customer, code,
 * lots). capRefusal adds the next copy and tests the caps in a fixed order: multiple, lots per
 * copy, copies per customer, lots per contract. It returns the text of the first cap broken. A cap
 * of 0 switches that test off.
 */
#include "client/replenish/copy_caps.h"

#include <ctime>

#include "client/records/text_ops.h"
#include "platform/ini_file.h"

namespace velmora::replenish {

namespace {

// An empty key or a negative value keeps the fallback, so "-5" behaves like a missing key.
long long readCap(const std::string& path, const char* key, long long fallback) {
  std::string text = platform::ini::readString(path, "copy", key, "");
  if (text.empty()) return fallback;
  long long value = gateway::wire::readInteger(text);
  return value < 0 ? fallback : value;
}

// Same states as countsTowardsPosition in copy_drift.cpp, except that list also takes failed rows
// that have an order.
bool counts(const std::string& state) {
  return state == "planned" || state == "sent" || state == "working" || state == "done" || state == "replaced";
}

}  // namespace

CopyCaps CopyCaps::load(const std::string& path) {
  CopyCaps caps;
  caps.maxLotsPerCopy = readCap(path, "MaxLotsPerCopy", 0);
  caps.maxCopiesPerCustomerPerDay = readCap(path, "MaxCopiesPerCustomerPerDay", 0);
  caps.maxLotsPerContractPerDay = readCap(path, "MaxLotsPerContractPerDay", 0);
  caps.maxMultiple = readCap(path, "MaxMultiple", kDefaultMaxMultiple);
  return caps;
}

// A bound of 0 or below disables the check. With a bound of 100, "100" passes and "150" is
// refused.
std::optional<std::string> multipleRefusal(long long maxMultiple, const std::string& multiple) {
  if (maxMultiple <= 0 || gateway::wire::readInteger(multiple) <= maxMultiple) return std::nullopt;
  return "倍数不能大于 " + std::to_string(maxMultiple) + "！";
}

std::string localDay(long long wallMs) {
  std::time_t t = static_cast<std::time_t>(wallMs / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

std::vector<CopyCount> countedCopies(const std::vector<store::CopyRecord>& rows, const std::string& day) {
  std::vector<CopyCount> today;
  for (const auto& r : rows) {
    // Rows are matched to `day` by comparing their local "YYYYMMDD" text, so a row planned just
    // before local midnight belongs to the earlier day.
    if (!counts(r.state) || localDay(r.createdMs) != day) continue;
    today.push_back({r.customer, r.code, gateway::wire::readInteger(r.quantity)});
  }
  return today;
}

std::optional<std::string> capRefusal(const CopyCaps& caps, const std::vector<CopyCount>& today, const CopyCount& next,
                                      long long multiple) {
  auto text = [](long long n) { return std::to_string(n); };
  // The tests run in a fixed order and the first broken cap is the one reported, even if later
  // caps are broken too.
  if (caps.maxMultiple > 0 && multiple > caps.maxMultiple) {
    return "策略倍数 " + text(multiple) + " 超过上限 " + text(caps.maxMultiple);
  }
  if (caps.maxLotsPerCopy > 0 && next.lots > caps.maxLotsPerCopy) {
    return "超过每笔复制最大手数：本笔 " + text(next.lots) + " 手（上限 " + text(caps.maxLotsPerCopy) + " 手）";
  }
  long long copies = 0;
  long long lots = 0;
  for (const auto& c : today) {
    // Copies are counted per customer across all codes, while lots are summed per code across all
    // customers.
    copies += c.customer == next.customer ? 1 : 0;
    lots += c.code == next.code ? c.lots : 0;
  }
  // Uses >= because the next copy would be one more: with a cap of 3 and 3 copies today, the
  // fourth is refused.
  if (caps.maxCopiesPerCustomerPerDay > 0 && copies >= caps.maxCopiesPerCustomerPerDay) {
    return "超过客户每日最大复制笔数：" + next.customer + " 今日已复制 " + text(copies) + " 笔（上限 " +
           text(caps.maxCopiesPerCustomerPerDay) + " 笔）";
  }
  // With a cap of 10 and 7 lots today, a next copy of 4 (11) is refused and a next copy of 3 (10)
  // passes.
  if (caps.maxLotsPerContractPerDay > 0 && lots + next.lots > caps.maxLotsPerContractPerDay) {
    return "超过合约每日最大复制手数：" + next.code + " 今日已复制 " + text(lots) + " 手，本笔 " + text(next.lots) +
           " 手（上限 " + text(caps.maxLotsPerContractPerDay) + " 手）";
  }
  return std::nullopt;
}

}  // namespace velmora::replenish
