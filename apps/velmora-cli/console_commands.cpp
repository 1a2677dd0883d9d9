/*
 * Parses and runs the replenishment-console commands, answering each with one JSON string, and
 * returns nothing for words it does not own. runConsoleCommand checks the command name, requires a
 * console, and refuses strategy edits and binds while the console runs. It then dispatches to
 * addStrategy, deleteStrategy or bind, or handles the list, refresh, start and stop cases itself.
 * Strategy changes go through a StrategyEditor built from the console's strategies with a
 * CapturingEditorView. On success the editor saves and the console takes the edited list; a
 * refused add answers with the box text the editor captured.
 */
#include "apps/velmora-cli/console_commands.h"

#include <algorithm>
#include <charconv>

#include "apps/velmora-cli/console_admin_view.h"
#include "apps/velmora-cli/console_panel.h"
#include "apps/velmora-cli/json_lines.h"
#include "apps/velmora-cli/json_text.h"
#include "client/market/contract_store.h"
#include "client/replenish/strategy_editor.h"

namespace velmora::cli {

namespace {

using replenish::StrategyEditor;

// Accepts only a whole-string decimal int within range. from_chars fails on overflow or when there
// are no digits, and the end check rejects trailing text, so "12x" and "" are refused. A leading
// '-' is accepted, which lets bind take -1.
bool toInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// True for the empty string as well, since all_of over nothing is true. This is what lets POINTS
// "-", already turned into "", pass.
bool digitsOnly(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Pieces of a list joined by ",", empty ones dropped.
std::vector<std::string> splitTypes(const std::string& text) {
  std::vector<std::string> types;
  std::size_t start = 0;
  // The loop runs while start <= size so the piece after the last comma is handled, and comma >
  // start drops empty pieces. For example, "a,,b," gives {"a","b"} and "" gives nothing.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) types.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return types;
}

// Both add and del answer with this line; the id is the strategy's id.
std::string strategyAnswer(int id) {
  return "{\"cmd\":\"strategy\",\"result\":0,\"id\":" + std::to_string(id) + "}";
}

constexpr const char* kAddForm = "strategy add NAME MULTIPLE 同向|反向 市价|限价 POINTS|- TYPE[,TYPE...]";

std::string addStrategy(const std::vector<std::string>& w, ConsoleCommandTarget& t) {
  auto usage = [](const std::string& why) { return errorJson(std::string("usage: ") + kAddForm + " (" + why + ")"); };
  // The eight words are "strategy", "add" and the six arguments.
  if (w.size() != 8) return usage("seven words");
  replenish::StrategyFields fields;
  fields.name = w[2];
  fields.multiple = w[3];
  fields.direction = w[4];
  fields.priceType = w[5];
  fields.points = w[6] == "-" ? std::string() : w[6];
  // The dialog's edits take digits only and its selectors hold fixed texts.
  if (!digitsOnly(fields.multiple) || !digitsOnly(fields.points)) return usage("MULTIPLE and POINTS are digits");
  if (fields.direction != replenish::kSameSide && fields.direction != replenish::kOppositeSide) {
    return usage("DIRECTION 同向 or 反向");
  }
  if (fields.priceType != replenish::kMarketPrice && fields.priceType != replenish::kLimitPrice) {
    return usage("PRICETYPE 市价 or 限价");
  }
  // The dialog ticks rows of its board list: the types come out in list order.
  auto choices =
      StrategyEditor::contractTypeChoices(t.contracts ? t.contracts->boardNames() : std::vector<std::string>{});
  auto asked = splitTypes(w[7]);
  // One unknown type rejects the whole command before the editor is created.
  for (const auto& type : asked) {
    if (std::find(choices.begin(), choices.end(), type) == choices.end()) {
      return errorJson("unknown contract type " + type);
    }
  }
  // The accepted types are pushed in the order of the choices list, and a repeated type is kept
  // once. With choices A,B,C, asking "B,A,B" gives A,B.
  for (const auto& choice : choices) {
    if (std::find(asked.begin(), asked.end(), choice) != asked.end()) fields.contractTypes.push_back(choice);
  }
  CapturingEditorView view;
  // The editor gets the configured maximum multiple from the target.
  StrategyEditor editor(t.console->strategies(), view, t.maxMultiple);
  auto id = editor.add(fields);
  // A refused add answers with the box the editor wrote into the capturing view; there is then no
  // save and no takeStrategies.
  if (!id) return boxJson(view.box);
  editor.save();
  t.console->takeStrategies(editor.strategies());
  return strategyAnswer(*id);
}

std::string deleteStrategy(const std::vector<std::string>& w, ConsoleCommandTarget& t) {
  int id = 0;
  // The id must parse as an int and match the id of one of the console's strategies.
  if (w.size() != 3 || !toInt(w[2], id)) return errorJson("usage: strategy del ID");
  const auto& list = t.console->strategies();
  auto found = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s.id == id; });
  if (found == list.end()) return errorJson("no strategy " + w[2]);
  CapturingEditorView view;
  StrategyEditor editor(list, view);
  // The editor removes by position, so the id's match is converted to its index in the console's
  // list.
  editor.remove(static_cast<std::size_t>(found - list.begin()));
  editor.save();
  t.console->takeStrategies(editor.strategies());
  return strategyAnswer(id);
}

// Several customers at once, as ticking several rows does: "bind 李四,王五 ID".
std::string bind(const std::vector<std::string>& w, ConsoleCommandTarget& t) {
  // Every named customer must match a binding's userId, and one unknown name rejects the whole
  // command. The rows are binding indices, so a name given twice yields the same row twice.
  int id = 0;
  if (w.size() != 3 || !toInt(w[2], id)) return errorJson("usage: bind CUSTOMER[,CUSTOMER...] ID (-1 unbinds)");
  const auto& bindings = t.console->bindings();
  auto customers = splitTypes(w[1]);
  if (customers.empty()) return errorJson("usage: bind CUSTOMER[,CUSTOMER...] ID (-1 unbinds)");
  std::vector<std::size_t> rows;
  for (const auto& customer : customers) {
    auto row = std::find_if(bindings.begin(), bindings.end(), [&](const auto& b) { return b.userId == customer; });
    if (row == bindings.end()) return errorJson("no customer " + echoed(customer));
    rows.push_back(static_cast<std::size_t>(row - bindings.begin()));
  }
  // The strategy is looked up among strategyChoices, and applyStrategy takes its position in that
  // list, not its id.
  const auto& choices = t.console->strategyChoices();
  auto choice = std::find_if(choices.begin(), choices.end(), [id](const auto& c) { return c.id == id; });
  if (choice == choices.end()) return errorJson("no strategy " + w[2]);
  bool applied = t.console->applyStrategy(static_cast<std::size_t>(choice - choices.begin()), rows);
  // The result is 0 when applyStrategy succeeds and -1 otherwise. "customers" counts the rows
  // passed, duplicates included.
  return commandJson("bind", applied ? 0 : -1, {{"customers", std::to_string(rows.size())}});
}

}  // namespace

// Expects w to hold at least one word, since w[0] is read unchecked.
std::optional<std::string> runConsoleCommand(const std::vector<std::string>& w, ConsoleCommandTarget& t) {
  const std::string& cmd = w[0];
  // Other commands get nullopt rather than an error, as the header promises.
  if (cmd != "strategy" && cmd != "strategies" && cmd != "customers" && cmd != "bind" && cmd != "console") {
    return std::nullopt;
  }
  // The console is null before login, so every command below fails until then.
  if (t.console == nullptr) return errorJson("no replenishment console");
  auto& console = *t.console;
  // 策略管理 and 应用策略 are greyed out while the console runs.
  bool editsStrategies = cmd == "strategy" || cmd == "bind";
  // Only "strategy" and "bind" are refused while running; "strategies", "customers" and "console"
  // still go ahead.
  if (editsStrategies && console.running()) return errorJson("stop the console first (console stop)");
  if (cmd == "strategy") {
    if (w.size() >= 2 && w[1] == "add") return addStrategy(w, t);
    if (w.size() >= 2 && w[1] == "del") return deleteStrategy(w, t);
    return errorJson(std::string("usage: ") + kAddForm + " | strategy del ID");
  }
  if (cmd == "strategies") {
    if (w.size() != 1) return errorJson("usage: strategies");
    return strategiesJson(console.strategies());
  }
  if (cmd == "customers") {
    if (w.size() == 1) return customersJson(console.bindings());
    if (w.size() != 2 || w[1] != "refresh") return errorJson("usage: customers [refresh]");
    // The result is 0 when refreshCustomers succeeds and -1 otherwise; no customer list is printed
    // here.
    return commandJson("customers", console.refreshCustomers() ? 0 : -1);
  }
  if (cmd == "bind") return bind(w, t);
  // stop always leaves the result at 0. start gives -1 when the console refuses it.
  int result = 0;
  if (w.size() == 2 && w[1] == "start") {
    // Refused (the box says why) while the copy ledger cannot be read.
    result = console.start() ? 0 : -1;
  } else if (w.size() == 2 && w[1] == "stop") {
    console.stop();
  } else {
    return errorJson("usage: console start|stop");
  }
  // running() is read after the call, so the answer shows the state the command left.
  return commandJson("console", result, {{"running", console.running() ? "1" : "0"}});
}

}  // namespace velmora::cli
