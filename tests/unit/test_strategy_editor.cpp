// The rules of the strategy editor: default names and ids, the seven checks
// with their texts, and the saved flag behind the exit question.
#include <gtest/gtest.h>

#include "client/replenish/strategy_editor.h"

using namespace velmora;
using replenish::StrategyEditor;
using replenish::StrategyFields;
using store::StrategyRow;

namespace {

// A fake view that records every message box and every question. askYesNo answers with `answer`,
// which is false until a test sets it, so the exit question is refused by default.
struct RecordingEditorView final : replenish::IStrategyEditorView {
  void showMessage(const std::string& text) override { boxes.push_back(text); }
  bool askYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  std::vector<std::string> boxes;
  std::vector<std::string> questions;
  bool answer = false;
};

// A stored row: the id, the name, multiple 1, 同向, a market order (市价), points 1 and the single
// contract type 原油.
StrategyRow strategy(int id, const std::string& name) {
  return {id, name, "1", "同向", "市价", "1", {"原油"}};
}

// Fields that pass every check unless the name clashes: a limit order (限价) with points 3 and two
// contract types.
StrategyFields valid(const std::string& name) {
  return {name, "2", "反向", "限价", "3", {"原油", "黄金"}};
}

// defaultName picks "策略N" with the smallest N not taken, starting at 1. Only exact matches count,
// so "策略10" and "策略 1" leave 1 free. nextFreeId gives the smallest non-negative id not in use, in
// any order: {0,3,1} gives 2, {1,2} gives 0, and {0,1} gives 2.
TEST(StrategyEditorDefaults, NameTakesTheFirstFreeNumberAndIdTheFirstFreeSlot) {
  EXPECT_EQ(StrategyEditor::defaultName({}), "策略1");
  EXPECT_EQ(StrategyEditor::defaultName({strategy(0, "策略1")}), "策略2");
  EXPECT_EQ(StrategyEditor::defaultName({strategy(0, "策略1"), strategy(1, "策略3")}), "策略2");
  EXPECT_EQ(StrategyEditor::defaultName({strategy(0, "策略10"), strategy(1, "策略 1")}), "策略1");

  EXPECT_EQ(StrategyEditor::nextFreeId({}), 0);
  EXPECT_EQ(StrategyEditor::nextFreeId({strategy(0, "a"), strategy(3, "b"), strategy(1, "c")}), 2);
  EXPECT_EQ(StrategyEditor::nextFreeId({strategy(1, "a"), strategy(2, "b")}), 0);
  EXPECT_EQ(StrategyEditor::nextFreeId({strategy(0, "a"), strategy(1, "b")}), 2);

  // An editor with no rows offers the first default name and market-order fields with no types.
  // add returns the new id 0. The next default name then moves on to 策略2.
  RecordingEditorView view;
  StrategyEditor editor({}, view);
  auto fields = editor.defaults();
  EXPECT_EQ(fields, (StrategyFields{"策略1", "1", "同向", "市价", "1", {}}));
  ASSERT_EQ(editor.add({"策略1", "1", "同向", "市价", "1", {"原油"}}), 0);
  EXPECT_EQ(editor.defaults().name, "策略2");
}

// The A股 and 我的板块 boards are dropped from the type choices and the rest keep their order. Points
// are enabled for 限价 but not 市价. joinedTypes joins with commas and keeps empty entries, so two
// commas stand side by side.
TEST(StrategyEditorDefaults, BoardListLeavesOutTheWatchlistAndAShares) {
  EXPECT_EQ(StrategyEditor::contractTypeChoices({"原油", "黄金", "A股", "外汇", "我的板块"}),
            (std::vector<std::string>{"原油", "黄金", "外汇"}));
  EXPECT_FALSE(StrategyEditor::pointsEnabled("市价"));
  EXPECT_TRUE(StrategyEditor::pointsEnabled("限价"));
  EXPECT_EQ(StrategyEditor::joinedTypes({"原油", "", "黄金"}), "原油,,黄金");
}

// edited is the index of the row being modified, or none for an add. text is the expected message,
// or none when every check passes.
struct CheckCase {
  const char* what;
  StrategyFields fields;
  std::optional<std::size_t> edited;
  std::optional<std::string> text;
};

// The checks run in a fixed order and the first failure's text is returned. Names are trimmed, so
// "  " is blank and " 甲 " clashes with 甲. Editing index 0 may keep its own name 甲 but not take 乙.
// A market order needs no points. The last case shows the empty-type check fires before the check
// for @ and #.
TEST(StrategyEditorChecks, FirstFailingCheckNamesItsText) {
  const std::vector<StrategyRow> list{strategy(0, "甲"), strategy(1, "乙")};
  const std::string illegal = "您输入的内容含有非法字符 “@” 或 “#”，请检查！";
  const CheckCase cases[] = {
      {"valid", valid("丙"), std::nullopt, std::nullopt},
      {"blank name", valid("  "), std::nullopt, "策略名称不能为空！"},
      {"name in use", valid("甲"), std::nullopt, "策略名称已使用！"},
      {"name in use, padded", valid(" 甲 "), std::nullopt, "策略名称已使用！"},
      {"own name kept", valid("甲"), 0, std::nullopt},
      {"renamed to another's", valid("乙"), 0, "策略名称已使用！"},
      {"blank multiple", {"丙", " ", "同向", "市价", "", {"原油"}}, std::nullopt, "倍数不能为空！"},
      {"market without points", {"丙", "1", "同向", "市价", "", {"原油"}}, std::nullopt, std::nullopt},
      {"limit without points", {"丙", "1", "同向", "限价", " ", {"原油"}}, std::nullopt, "点数不能为空！"},
      {"no type", {"丙", "1", "同向", "市价", "1", {}}, std::nullopt, "合约类型不能为空！"},
      {"# in name", valid("丙#"), std::nullopt, illegal},
      {"@ in multiple", {"丙", "1@", "同向", "市价", "1", {"原油"}}, std::nullopt, illegal},
      {"@ in points", {"丙", "1", "同向", "限价", "@", {"原油"}}, std::nullopt, illegal},
      {"types checked before separators", {"丙#", "1", "同向", "市价", "1", {}}, std::nullopt, "合约类型不能为空！"},
  };
  for (const auto& c : cases) {
    // c.what labels the failing row, since every case shares this one assertion.
    EXPECT_EQ(StrategyEditor::check(list, c.fields, c.edited), c.text) << c.what;
  }
}

// Each refusal shows exactly one box. A modify or remove with no selection shows "请选择策略！" before
// any field check runs. The rows stay as they were and the editor still counts as saved.
TEST(StrategyEditorOperations, FailedCheckShowsTheBoxAndChangesNothing) {
  RecordingEditorView view;
  StrategyEditor editor({strategy(0, "甲")}, view);
  EXPECT_FALSE(editor.add(valid("甲")));
  EXPECT_FALSE(editor.modify(std::nullopt, valid("乙")));
  EXPECT_FALSE(editor.remove(std::nullopt));
  EXPECT_EQ(view.boxes, (std::vector<std::string>{"策略名称已使用！", "请选择策略！", "请选择策略！"}));
  EXPECT_EQ(editor.strategies(), (std::vector<StrategyRow>{strategy(0, "甲")}));
  EXPECT_TRUE(editor.saved());
}

// The bound is inclusive: 11 is refused on both add and modify, and 10 passes. The message carries
// the bound's value.
TEST(StrategyEditorOperations, AMultipleAboveTheBoundIsRefused) {
  RecordingEditorView view;
  StrategyEditor editor({strategy(0, "甲")}, view, 10);
  auto fields = valid("乙");
  fields.multiple = "11";
  EXPECT_FALSE(editor.add(fields));
  EXPECT_FALSE(editor.modify(0, fields));
  fields.multiple = "10";
  EXPECT_TRUE(editor.add(fields));
  EXPECT_EQ(view.boxes, (std::vector<std::string>{"倍数不能大于 10！", "倍数不能大于 10！"}));
  // Without a bound given the editor keeps the default one.
  StrategyEditor unbounded({}, view);
  // One above kDefaultMaxMultiple shows the two-argument constructor applies that default bound.
  fields.multiple = std::to_string(replenish::kDefaultMaxMultiple + 1);
  EXPECT_FALSE(unbounded.add(fields));
}

// Any of the four changes clears the saved flag. mayExit then asks exactly one question and
// returns the view's answer: false by default, true once answer is set. After save the flag is set
// again, so mayExit returns true without asking.
TEST(StrategyEditorOperations, ModifyKeepsTheIdAndEveryChangeAsksBeforeExit) {
  const std::vector<StrategyRow> list{strategy(0, "甲"), strategy(2, "乙")};
  using Change = std::function<void(StrategyEditor&)>;
  const std::pair<const char*, Change> changes[] = {
      {"add", [](StrategyEditor& e) { ASSERT_EQ(e.add(valid("丙")), 1); }},
      {"modify",
       [](StrategyEditor& e) {
         // Index 1 is the row with id 2. The modified row keeps id 2 while every other field is
         // replaced.
         ASSERT_TRUE(e.modify(1, valid("丁")));
         EXPECT_EQ(e.strategies()[1], (StrategyRow{2, "丁", "2", "反向", "限价", "3", {"原油", "黄金"}}));
       }},
      {"delete", [](StrategyEditor& e) { ASSERT_TRUE(e.remove(0)); }},
      {"clear", [](StrategyEditor& e) { e.clear(); }},
  };
  for (const auto& [what, change] : changes) {
    RecordingEditorView view;
    StrategyEditor editor(list, view);
    EXPECT_TRUE(editor.mayExit()) << what;
    EXPECT_TRUE(view.questions.empty()) << what;
    change(editor);
    EXPECT_FALSE(editor.mayExit()) << what;
    EXPECT_EQ(view.questions, (std::vector<std::string>{"策略未保存，是否退出编辑？"})) << what;
    view.answer = true;
    EXPECT_TRUE(editor.mayExit()) << what;
    editor.save();
    view.questions.clear();
    EXPECT_TRUE(editor.mayExit()) << what;
    EXPECT_TRUE(view.questions.empty()) << what;
  }
}

// fieldsOf drops the id and copies the fields. The unknown direction 侧向 falls back to 同向 and an
// empty order type to 市价, but empty points stay empty.
TEST(StrategyEditorOperations, SelectionLoadsTheFieldsWithSelectorFallbacks) {
  RecordingEditorView view;
  StrategyEditor editor({{4, "甲", "3", "反向", "限价", "7", {"黄金"}}, {5, "乙", "1", "侧向", "", "", {}}}, view);
  EXPECT_EQ(editor.fieldsOf(0), (StrategyFields{"甲", "3", "反向", "限价", "7", {"黄金"}}));
  EXPECT_EQ(editor.fieldsOf(1), (StrategyFields{"乙", "1", "同向", "市价", "", {}}));
}

}  // namespace
