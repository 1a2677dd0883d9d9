/*
 * Enforces the strategy editor's rules over a working copy of the strategies. An edit that passes
 * its checks marks the copy unsaved; a refused one shows its text through the view and changes
 * nothing. check() tests the fields in a fixed order and returns only the first failure, and add()
 * and modify() then apply multipleRefusal() with the bound given at construction. save() only
 * marks the copy saved, and while it is not, mayExit() asks the Yes/No question.
 */
#include "client/replenish/strategy_editor.h"

#include <algorithm>

namespace velmora::replenish {

namespace {

// Text of only blanks trims to empty, which is how check() catches a blank name.
std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last + 1 - first);
}

bool hasSeparator(const std::string& text) {
  return text.find_first_of("@#") != std::string::npos;
}

// Name and multiple are stored trimmed; points, direction, price type and contract types are
// stored as given.
store::StrategyRow rowFrom(const StrategyFields& fields, int id) {
  return {id,
          trimmed(fields.name),
          trimmed(fields.multiple),
          fields.direction,
          fields.priceType,
          fields.points,
          fields.contractTypes};
}

}  // namespace

StrategyEditor::StrategyEditor(std::vector<store::StrategyRow> strategies, IStrategyEditorView& view,
                               long long maxMultiple)
    : m_strategies(std::move(strategies)), m_view(view), m_maxMultiple(maxMultiple) {}

std::vector<std::string> StrategyEditor::contractTypeChoices(const std::vector<std::string>& boardNames) {
  std::vector<std::string> choices;
  for (const auto& name : boardNames) {
    if (name != "我的板块" && name != "A股") choices.push_back(name);
  }
  return choices;
}

// Duplicates and negative ids are ignored, then the first gap from 0 is taken. Example: ids {-1,
// 0, 1, 3} give 2, and ids {1, 2} give 0.
int StrategyEditor::nextFreeId(const std::vector<store::StrategyRow>& strategies) {
  std::vector<int> ids;
  for (const auto& s : strategies) ids.push_back(s.id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  int position = 0;
  for (int id : ids) {
    if (id < 0) continue;
    if (id != position) break;
    ++position;
  }
  return position;
}

std::string StrategyEditor::defaultName(const std::vector<store::StrategyRow>& strategies) {
  // The loop always ends: among N strategies at least one of "策略1" to "策略N+1" is free.
  for (int n = 1;; ++n) {
    std::string name = "策略" + std::to_string(n);
    bool used = std::any_of(strategies.begin(), strategies.end(), [&](const auto& s) { return s.name == name; });
    if (!used) return name;
  }
}

std::string StrategyEditor::joinedTypes(const std::vector<std::string>& types) {
  std::string text;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i > 0) text += ",";
    text += types[i];
  }
  return text;
}

std::optional<std::string> StrategyEditor::check(const std::vector<store::StrategyRow>& strategies,
                                                 const StrategyFields& fields, std::optional<std::size_t> edited) {
  std::string name = trimmed(fields.name);
  if (name.empty()) return kNameEmptyText;
  // With `edited` empty every name counts, so a new strategy may not reuse any existing name.
  for (std::size_t i = 0; i < strategies.size(); ++i) {
    if (i != edited && strategies[i].name == name) return kNameUsedText;
  }
  if (trimmed(fields.multiple).empty()) return kMultipleEmptyText;
  // Points are required only for a limit price.
  if (fields.priceType == kLimitPrice && trimmed(fields.points).empty()) return kPointsEmptyText;
  if (fields.contractTypes.empty()) return kTypesEmptyText;
  // Separators are checked last, so an empty field is reported as empty before its characters are
  // judged.
  if (hasSeparator(fields.name) || hasSeparator(fields.multiple) || hasSeparator(fields.points)) {
    return kIllegalCharsText;
  }
  return std::nullopt;
}

StrategyFields StrategyEditor::defaults() const {
  StrategyFields fields;
  fields.name = defaultName(m_strategies);
  fields.multiple = "1";
  fields.points = "1";
  return fields;
}

StrategyFields StrategyEditor::fieldsOf(std::size_t index) const {
  if (index >= m_strategies.size()) return defaults();
  const auto& s = m_strategies[index];
  StrategyFields fields{s.name, s.multiple, s.direction, s.priceType, s.points, s.contractTypes};
  // The selectors fall back to their first item for a text they do not hold.
  if (fields.direction != kSameSide && fields.direction != kOppositeSide) fields.direction = kSameSide;
  if (fields.priceType != kMarketPrice && fields.priceType != kLimitPrice) fields.priceType = kMarketPrice;
  return fields;
}

bool StrategyEditor::refuse(const std::optional<std::string>& text) {
  if (!text) return false;
  m_view.showMessage(*text);
  return true;
}

std::optional<int> StrategyEditor::add(const StrategyFields& fields) {
  if (refuse(check(m_strategies, fields, std::nullopt))) return std::nullopt;
  // The multiple's bound is checked only after every field check has passed.
  if (refuse(multipleRefusal(m_maxMultiple, fields.multiple))) return std::nullopt;
  // The id is taken from the current list, so a removed strategy's id can go to the next strategy
  // added.
  int id = nextFreeId(m_strategies);
  m_strategies.push_back(rowFrom(fields, id));
  m_saved = false;
  return id;
}

bool StrategyEditor::modify(std::optional<std::size_t> selected, const StrategyFields& fields) {
  if (!selected || *selected >= m_strategies.size()) {
    m_view.showMessage(kSelectStrategyText);
    return false;
  }
  if (refuse(check(m_strategies, fields, selected))) return false;
  if (refuse(multipleRefusal(m_maxMultiple, fields.multiple))) return false;
  // The strategy keeps its id, so bindings that store that id follow the edit.
  m_strategies[*selected] = rowFrom(fields, m_strategies[*selected].id);
  m_saved = false;
  return true;
}

bool StrategyEditor::remove(std::optional<std::size_t> selected) {
  if (!selected || *selected >= m_strategies.size()) {
    m_view.showMessage(kSelectStrategyText);
    return false;
  }
  // Later strategies move down one position, but their ids do not change.
  m_strategies.erase(m_strategies.begin() + static_cast<std::ptrdiff_t>(*selected));
  m_saved = false;
  return true;
}

void StrategyEditor::clear() {
  m_strategies.clear();
  m_saved = false;
}

bool StrategyEditor::mayExit() {
  return m_saved || m_view.askYesNo(kUnsavedQuestion);
}

}  // namespace velmora::replenish
