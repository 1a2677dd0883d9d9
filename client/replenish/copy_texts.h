#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/store/copy_records.h"

// The copy ledger as the operator reads it: states in Chinese like the rest
// of the console, prices with the contract's precision, the strategy by name.
namespace velmora::replenish {

// "planned" → "已计划", "sent" → "已发送", "working" → "工作中", "done" →
// "完成", "failed" → "失败", "replaced" → "已替换", "guarded" → "已拦截",
// "shadow" → "影子"; anything else unchanged.
std::string copyStateText(const std::string& state);

// The columns of the console's "复制记录" list.
inline constexpr const char* kCopyLedgerColumns[] = {"客户", "客户委托号", "成交数量", "状态", "合约",     "方向",
                                                     "类型", "价格",       "数量",     "策略", "复制委托", "说明"};

struct CopyLedgerNames {
  // The contract's price precision by code.
  std::function<int(const std::string& code)> decimals;
  // The strategy's name by id; empty when there is none (the id is shown).
  std::function<std::string(int id)> strategyName;
};

// One ledger row as the list shows it, in the columns above.
std::vector<std::string> copyLedgerCells(const store::CopyRecord& record, const CopyLedgerNames& names);

}  // namespace velmora::replenish
