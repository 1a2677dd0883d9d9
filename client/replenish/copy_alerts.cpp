/*
 * Turns failed or guarded copies, and drifts that outlast a configured limit, into operator
 * alerts, each reported once. onCopy remembers every copy it has reported in a set. onDrift keeps
 * a start time per customer and contract, dropped when the difference returns to 0.
 */
#include "client/replenish/copy_alerts.h"

#include "platform/ini_file.h"

namespace velmora::replenish {

std::chrono::seconds driftAlertAfter(const std::string& path) {
  int seconds =
      platform::ini::readInt(path, "copy", "DriftAlertSeconds", static_cast<int>(kDefaultDriftAlertAfter.count()));
  // A negative setting becomes 0, which makes onDrift return no alerts.
  return std::chrono::seconds(seconds < 0 ? 0 : seconds);
}

std::optional<CopyAlert> CopyAlerts::onCopy(const store::CopyRecord& r) {
  if (r.state != "failed" && r.state != "guarded") return std::nullopt;
  // The key includes fnum and state, so a repeat report is silent, but a larger fill or a change
  // from "guarded" to "failed" alerts again.
  if (!m_copiesTold.insert({r.customer, r.customerOid, r.fnum, r.state}).second) return std::nullopt;
  std::string what = r.state == "failed" ? "复制失败" : "复制被拦截";
  std::string text = what + "：客户 " + r.customer + " 委托 " + r.customerOid + " 成交 " + r.fnum + " 手";
  if (!r.code.empty()) text += "（" + r.code + "）";
  if (!r.note.empty()) text += "，" + r.note;
  return CopyAlert{"copy", r.customer, r.code, r.state, 0, text};
}

std::vector<CopyAlert> CopyAlerts::onDrift(const std::vector<DriftRow>& rows,
                                           std::chrono::steady_clock::time_point now) {
  std::vector<CopyAlert> alerts;
  if (m_driftAfter.count() == 0) return alerts;
  for (const auto& row : rows) {
    auto key = std::make_pair(row.customer, row.code);
    if (row.difference == 0) {
      m_drifting.erase(key);
      continue;
    }
    auto it = m_drifting.try_emplace(key, Drifting{now, false}).first;
    // The start time survives changes between nonzero differences. With 60 seconds, a drift first
    // seen at 0 s alerts at the first call after 60 s, and then stays silent until it returns to
    // 0.
    if (it->second.told || now - it->second.since <= m_driftAfter) continue;
    it->second.told = true;
    alerts.push_back({"drift", row.customer, row.code, "", row.difference,
                      "持仓偏差：客户 " + row.customer + " 合约 " + row.code + " 相差 " +
                          std::to_string(row.difference) + " 手已超过 " + std::to_string(m_driftAfter.count()) +
                          " 秒"});
  }
  return alerts;
}

}  // namespace velmora::replenish
