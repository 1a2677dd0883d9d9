#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/foundation/i_message_box.h"
#include "client/replenish/copy_caps.h"
#include "client/store/db_records.h"

namespace velmora::replenish {

inline constexpr const char* kSameSide = "同向";
inline constexpr const char* kOppositeSide = "反向";
inline constexpr const char* kMarketPrice = "市价";
inline constexpr const char* kLimitPrice = "限价";

inline constexpr const char* kNameEmptyText = "策略名称不能为空！";
inline constexpr const char* kNameUsedText = "策略名称已使用！";
inline constexpr const char* kMultipleEmptyText = "倍数不能为空！";
inline constexpr const char* kPointsEmptyText = "点数不能为空！";
inline constexpr const char* kTypesEmptyText = "合约类型不能为空！";
inline constexpr const char* kIllegalCharsText = "您输入的内容含有非法字符 “@” 或 “#”，请检查！";
inline constexpr const char* kSelectStrategyText = "请选择策略！";
inline constexpr const char* kUnsavedQuestion = "策略未保存，是否退出编辑？";

// What the editor's fields hold: the edits as typed, the selectors' texts and
// the ticked contract types in list order.
struct StrategyFields {
  std::string name;
  std::string multiple;
  std::string direction = kSameSide;
  std::string priceType = kMarketPrice;
  std::string points;
  std::vector<std::string> contractTypes;

  bool operator==(const StrategyFields&) const = default;
};

// The editor as its owner shows it: message boxes and the exit question.
class IStrategyEditorView : public shell::IMessageBox {
 public:
  // Yes/No box captioned "Velmora"; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
};

// The rules of "编辑策略" over a working copy of the console's strategies.
// GUI thread. Failed checks show their text through the view and change
// nothing.
class StrategyEditor {
 public:
  // `maxMultiple`: the largest multiple a strategy may have (0: no bound).
  StrategyEditor(std::vector<store::StrategyRow> strategies, IStrategyEditorView& view,
                 long long maxMultiple = kDefaultMaxMultiple);

  // The boards a strategy may name: every board in store order except
  // "我的板块" and "A股".
  static std::vector<std::string> contractTypeChoices(const std::vector<std::string>& boardNames);
  // The smallest id from 0 up that no strategy uses.
  static int nextFreeId(const std::vector<store::StrategyRow>& strategies);
  // "策略N" with the smallest N from 1 up that no strategy is named.
  static std::string defaultName(const std::vector<store::StrategyRow>& strategies);
  // The points edit is usable unless the price type reads "市价".
  static bool pointsEnabled(const std::string& priceType) { return priceType != kMarketPrice; }
  // The list control's text of the contract types: every entry joined by ",".
  static std::string joinedTypes(const std::vector<std::string>& types);

  // The first failed check's text, none when the fields may be stored (the
  // strategy at `edited` may keep its own name).
  static std::optional<std::string> check(const std::vector<store::StrategyRow>& strategies,
                                          const StrategyFields& fields, std::optional<std::size_t> edited);

  // The fields with nothing selected.
  StrategyFields defaults() const;
  // The fields of the strategy at `index`.
  StrategyFields fieldsOf(std::size_t index) const;

  // "新增": the new strategy's id, none after a failed check.
  std::optional<int> add(const StrategyFields& fields);
  // "修改" and "删除" of the selected strategy; false when none is selected
  // or a check failed.
  bool modify(std::optional<std::size_t> selected, const StrategyFields& fields);
  bool remove(std::optional<std::size_t> selected);
  // "清空".
  void clear();
  // "保存编辑".
  void save() { m_saved = true; }
  // "退出编辑" or closing: true when the editor may close without saving.
  bool mayExit();

  bool saved() const { return m_saved; }
  const std::vector<store::StrategyRow>& strategies() const { return m_strategies; }

 private:
  bool refuse(const std::optional<std::string>& text);

  std::vector<store::StrategyRow> m_strategies;
  IStrategyEditorView& m_view;
  long long m_maxMultiple;
  bool m_saved = true;
};

}  // namespace velmora::replenish
