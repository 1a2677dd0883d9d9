/*
 * Renders a copy ledger row as the console's text cells. State, side and price type become Chinese
 * labels, the price is formatted to the contract's decimals, and the strategy is shown by name.
 */
#include "client/replenish/copy_texts.h"

#include "client/desk/decimal_text.h"

namespace velmora::replenish {

std::string copyStateText(const std::string& state) {
  if (state == "planned") return "已计划";
  if (state == "sent") return "已发送";
  if (state == "working") return "工作中";
  if (state == "done") return "完成";
  if (state == "failed") return "失败";
  if (state == "replaced") return "已替换";
  if (state == "guarded") return "已拦截";
  if (state == "shadow") return "影子";
  return state;
}

std::vector<std::string> copyLedgerCells(const store::CopyRecord& r, const CopyLedgerNames& names) {
  std::string side = r.side == "B" ? "买" : r.side == "S" ? "卖" : "";
  std::string type = r.priceType == "M" ? "市价" : r.priceType == "L" ? "限价" : "";
  // A market copy has no price of its own.
  std::string price =
      r.price.empty() ? std::string() : desk::formatDecimal(r.price, names.decimals ? names.decimals(r.code) : 2);
  std::string strategy = names.strategyName ? names.strategyName(r.strategy) : std::string();
  if (strategy.empty()) strategy = std::to_string(r.strategy);
  // The copy order column shows the broker's order number once it is known, otherwise the client
  // reference.
  return {r.customer, r.customerOid, r.fnum,   copyStateText(r.state),        r.code, side, type,
          price,      r.quantity,    strategy, r.oid.empty() ? r.cid : r.oid, r.note};
}

}  // namespace velmora::replenish
