/*
 * Parses and runs one command line of the headless client, returning its JSON answer and whether
 * the session should end. runCommand splits the line on blanks and tries handlers in a fixed
 * order: board commands first, then its own commands (session, desk, gateway requests, shortcuts,
 * history), then the console, market, chart and copy handlers, and finally an "unknown command"
 * error. Each handler depends on a member of CommandTarget, and a null one turns into a usage or
 * error answer. Gateway requests first set the reply slot of their request kind, then send.
 */
#include "apps/velmora-cli/cli_commands.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <sstream>
#include <vector>

#include "apps/velmora-cli/chart_commands.h"
#include "apps/velmora-cli/console_board.h"
#include "apps/velmora-cli/console_commands.h"
#include "apps/velmora-cli/copy_commands.h"
#include "apps/velmora-cli/json_lines.h"
#include "apps/velmora-cli/json_text.h"
#include "client/desk/csv_export.h"
#include "client/desk/search_order_query.h"
#include "client/gateway/requests.h"
#include "client/market/kdata_bars.h"
#include "client/replenish/copy_audit.h"
#include "client/shell/help_texts.h"
#include "platform/utf8.h"

namespace velmora::cli {

namespace {

// Splits on any run of whitespace, so "  order  A " gives {"order","A"}, and an all-blank line
// gives an empty vector.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

// Accepts only a whole-string decimal integer; trailing text, an empty string or an out-of-range
// value fail.
bool toInt(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Stores the integer form of message in the atomic slot; the callers do this just before sending,
// so the slot already names the reply message when the request leaves.
void setSlot(std::atomic<int>& slot, platform::Msg message) {
  slot = platform::toInt(message);
}

// The line after its first `count` words, as typed (blanks inside kept).
std::string restAfter(const std::string& line, std::size_t count) {
  // Example: for "export orders  C:\a b.csv\r" and count 2, the loop skips past "export" and
  // "orders", the next search skips the blanks, and the end trims trailing blanks and the \r,
  // giving "C:\a b.csv". A line with no more than count words gives "".
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return {};
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return {};
  std::size_t end = line.find_last_not_of(" \t\r");
  return line.substr(at, end + 1 - at);
}

// A panel command record as the panel builds it: the row and pick texts
// keep their blanks; the other records take one slot per word.
desk::PanelCommandRecord panelRecord(int number, const std::string& line, const std::vector<std::string>& w) {
  desk::PanelCommandRecord r;
  auto msg = static_cast<desk::PanelMsg>(number);
  // Row clicks and contract picks keep everything after "panel N" as one slot, blanks included.
  if (msg == desk::PanelMsg::OrderRowClick || msg == desk::PanelMsg::ContractPick) {
    r.slots.push_back(restAfter(line, 2));
  } else if (msg == desk::PanelMsg::OrderCommand) {
    r.slots.push_back(w.size() > 2 ? w[2] : std::string());
    if (w.size() > 3) r.slots.push_back(restAfter(line, 3));
  } else {
    // Every other record takes one slot per word after the number; the caller requires at least
    // three words, so w.begin() + 2 is in range.
    r.slots.assign(w.begin() + 2, w.end());
  }
  return r;
}

// Only the listed PanelMsg values pass, so any other number is rejected before the caller casts it
// to PanelMsg.
bool isPanelCommand(int number) {
  for (auto msg : {desk::PanelMsg::Ignored, desk::PanelMsg::HostCommand, desk::PanelMsg::PositionCommand,
                   desk::PanelMsg::ContractPick, desk::PanelMsg::OrderCommand, desk::PanelMsg::OrderRowClick,
                   desk::PanelMsg::ExecutionCommand, desk::PanelMsg::ViewCommand, desk::PanelMsg::HistoryCommand,
                   desk::PanelMsg::PasswordCommand, desk::PanelMsg::OrderAmend}) {
    if (desk::toInt(msg) == number) return true;
  }
  return false;
}
// The login window as the update check sees it from a command.
struct RecordingLogin final : gateway::ILogin {
  // status and enabled keep the last values the update check shows; every other call of the login
  // interface is ignored.
  std::string status;
  bool enabled = false;
  void selectServer(int) override {}
  void bindTradingModeHandler(TradingModeHandler) override {}
  void enableInput(bool on) override { enabled = on; }
  void setProgress(int) override {}
  void showStatus(const std::string& text) override { status = text; }
  void fillServerList(const std::vector<std::string>&) override {}
  void bindLoginHandler(LoginHandler) override {}
  void bindRefreshHandler(RefreshHandler) override {}
  void bindEmptyHandler(EmptyHandler) override {}
  void returnToInput() override {}
  void endAfterSuccess() override {}
};

// Splits on commas and drops empty pieces: "A,,B," gives {"A","B"} and "" gives nothing. The loop
// runs while start <= size, so a last piece with no comma after it is still taken.
std::vector<std::string> splitCodes(const std::string& text) {
  std::vector<std::string> codes;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) codes.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return codes;
}

// The A-share commands: the polled set (the console form of the board's
// visible rows), the charts' K-data call and the trading calendar.
std::optional<CommandOutcome> runMarketCommand(const std::vector<std::string>& w, CommandTarget& t) {
  // Returns nullopt for any word other than poll, kdata, marketday and tradingdays, so runCommand
  // goes on to the chart and copy handlers.
  const std::string& cmd = w[0];
  auto usage = [](const char* form) { return CommandOutcome{errorJson(std::string("usage: ") + form), false}; };
  if (cmd == "poll") {
    if (w.size() != 2 || t.pollCodes == nullptr) return usage("poll CODE[,CODE...]");
    auto codes = splitCodes(w[1]);
    if (codes.empty()) return usage("poll CODE[,CODE...]");
    *t.pollCodes = codes;
    // The codes are stored before this, even when there is no quote client; the answer is then -1.
    // The refresh handler re-sends the stored codes when the board's set is empty.
    int result = t.quotes != nullptr ? t.quotes->setRealtimeCodes(codes) : -1;
    return CommandOutcome{commandJson(cmd, result, {{"codes", std::to_string(codes.size())}}), false};
  }
  if (cmd == "kdata") {
    int period = 0;
    int count = 0;
    if (w.size() != 6 || t.quotes == nullptr || !t.answerLater || !toInt(w[2], period) || !toInt(w[3], count)) {
      return usage("kdata CODE PERIOD COUNT START END   (PERIOD 0 day, 5040 week, 43200 month, 1/5/15/30/60 minutes)");
    }
    // The K-data worker fetches; a newer kdata takes the place of one not yet
    // sent, which is answered with no bars.
    market::BarList empty;
    // The empty list still carries the period in header slot 2, so an answer with no bars names
    // its period.
    empty.header[2] = std::to_string(period);
    int queued = t.quotes->requestKDataAsync(
        w[1], market::kDataTypeForPeriod(period), market::kDataSize(count), w[4], w[5],
        [answer = t.answerLater, cmd, period, empty](std::optional<std::vector<market::KBar>> bars) {
          // The callback runs on the K-data worker, so it answers through answerLater; when no
          // bars come, the prepared empty list is sent.
          answer(barListJson(cmd, bars ? market::buildBarList(*bars, period) : empty));
        });
    // A nonzero queue result is answered at once with no bars. On success the command's own answer
    // is empty and the bars arrive later.
    if (queued != 0) return CommandOutcome{barListJson(cmd, empty), false};
    return CommandOutcome{{}, false};
  }
  if (cmd == "marketday") {
    if (w.size() < 2 || w.size() > 3 || t.calendar == nullptr || t.quotes == nullptr || !t.answerLater) {
      return usage("marketday YYYYMMDD [TYPE]");
    }
    // The lookup runs on the K-data worker and answers 1 for a market day, 0 otherwise; TYPE is
    // empty when omitted, and the worker's function argument is not used.
    t.quotes->runOnKDataWorker([calendar = t.calendar, answer = t.answerLater, cmd, date = w[1],
                                type = w.size() == 3 ? w[2] : std::string()](const std::function<bool()>&) {
      answer(commandJson(cmd, calendar->isMarketDay(date, type) ? 1 : 0));
    });
    return CommandOutcome{{}, false};
  }
  if (cmd == "tradingdays") {
    int count = 0;
    if (w.size() < 3 || w.size() > 4 || t.calendar == nullptr || t.quotes == nullptr || !t.answerLater ||
        !toInt(w[2], count)) {
      return usage("tradingdays YYYYMMDD COUNT [TYPE]");
    }
    // One request: the earliest date is worked out from the same answer.
    t.quotes->runOnKDataWorker([calendar = t.calendar, answer = t.answerLater, cmd, date = w[1], count,
                                type = w.size() == 4 ? w[3] : std::string()](const std::function<bool()>&) {
      auto dates = calendar->tradingDaysBefore(date, count, type);
      answer(datesJson(cmd, dates, calendar->earliestOf(dates, date, count)));
    });
    return CommandOutcome{{}, false};
  }
  return std::nullopt;
}

// The dialog's rows, one JSON line each, then the command's answer:
// result 0, -4 without an open order database, -1 when it cannot be read.
std::string historyLines(store::OrderDatabases* databases, const desk::CalendarDay& first,
                         const desk::CalendarDay& last) {
  // -4 covers both a missing or closed database set and a closed order database.
  if (!databases || !databases->isOpen() || !databases->orders()->isOpen()) return commandJson("history", -4);
  auto rows = desk::searchOrders(*databases->orders(), first, last);
  if (!rows) return commandJson("history", -1);
  std::string lines;
  for (const auto& row : *rows) lines += historyRowJson(row) + "\n";
  // The rows come first, one line each, and the last line carries the row count.
  return lines + commandJson("history", 0, {{"rows", std::to_string(rows->size())}});
}

// "export copies FROM TO FILE": the copy ledger's audit file of those days.
std::string exportCopies(const std::string& line, const std::vector<std::string>& w, CommandTarget& t) {
  // Both days must parse and the copy ledger must exist; otherwise an error line comes back and
  // nothing is written.
  constexpr const char* kForm = "usage: export copies FROM TO FILE (days as YYYY-MM-DD or YYYYMMDD)";
  if (w.size() < 5) return errorJson(kForm);
  auto first = desk::parseCalendarDay(w[2]);
  auto last = desk::parseCalendarDay(w[3]);
  if (!first || !last) return errorJson(kForm);
  if (t.copy == nullptr || t.copy->ledger == nullptr) return errorJson("no copy engine");
  // The price precision per code comes from the board's store, 2 when there is no board; strategy
  // names come from the console's list, empty when the id is not found.
  replenish::CopyLedgerNames names{
      [&t](const std::string& code) { return t.board ? t.board->store.marketRulesForCode(code).precision : 2; },
      [&t](int id) {
        if (t.console != nullptr && t.console->console != nullptr) {
          for (const auto& s : t.console->console->strategies()) {
            if (s.id == id) return s.name;
          }
        }
        return std::string();
      }};
  // With no order databases a null pointer is passed to the audit export.
  store::CDBOrder* orders = t.orderDatabases != nullptr ? t.orderDatabases->orders() : nullptr;
  // The file is everything after the first four words, so a path with blanks stays whole.
  std::string path = restAfter(line, 4);
  std::string error;
  std::size_t written = 0;
  if (!replenish::exportCopyAudit(path, t.copy->ledger->rows(), orders, *first, *last, names, &error, &written)) {
    return errorJson(error);
  }
  return commandJson("export", 0, {{"file", path}, {"copies", std::to_string(written)}});
}

}  // namespace

// Every path returns false for quit except "quit" and "logout"; any command whose arguments do not
// fit answers with its usage form.
CommandOutcome runCommand(const std::string& line, CommandTarget& t) {
  using namespace gateway;
  auto w = words(line);
  if (w.empty()) return {errorJson("empty command"), false};
  const std::string& cmd = w[0];
  auto usage = [&](const char* form) { return CommandOutcome{errorJson(std::string("usage: ") + form), false}; };

  // The board handler sees the raw line first, so a board command takes precedence over any
  // same-named command below.
  if (t.board) {
    if (auto outcome = runBoardCommand(line, *t.board)) return *outcome;
  }
  if (cmd == "quit") {
    if (w.size() != 1) return usage("quit");
    return {commandJson(cmd, 0), true};
  }
  // 系统 > 注销 of the window: the session ends in order, as with quit.
  if (cmd == "logout") {
    if (w.size() != 1) return usage("logout");
    return {commandJson(cmd, 0), true};
  }
  if (cmd == "about") {
    if (w.size() != 1) return usage("about");
    return {aboutJson(), false};
  }
  if (cmd == "guide") {
    if (w.size() != 1) return usage("guide");
    return {commandJson(cmd, 0, {{"text", std::string(shell::userGuide())}}), false};
  }
  if (cmd == "clock") {
    if (w.size() != 1 || t.clock == nullptr) return usage("clock");
    // The answer pairs the clock's reading with the local time of the call.
    return {clockJson(t.clock->reading(), std::time(nullptr)), false};
  }
  if (cmd == "connections") {
    if (w.size() != 1 || !t.connectionReport) return usage("connections");
    return {connectionsJson(t.connectionReport()), false};
  }
  if (cmd == "update-check") {
    if (w.size() != 1 || t.updateCheck == nullptr) return usage("update-check");
    // The check on this thread, against a login window that only records.
    RecordingLogin login;
    t.updateCheck->run(login);
    return {commandJson(cmd, 0, {{"text", login.status}, {"enabled", login.enabled ? "1" : "0"}}), false};
  }
  if (cmd == "order") {
    if (w.size() != 6) return usage("order CODE PRICE QTY SIDE TYPE");
    int quantity = 0;
    // Only the quantity is parsed and must be above 0; the price stays the text as typed.
    if (!toInt(w[3], quantity) || quantity <= 0)
      return usage("order CODE PRICE QTY SIDE TYPE (QTY a positive integer)");
    if (w[4] != "B" && w[4] != "S") return usage("order CODE PRICE QTY SIDE TYPE (SIDE B or S)");
    if (w[5] != "M" && w[5] != "L" && w[5] != "S") return usage("order CODE PRICE QTY SIDE TYPE (TYPE M, L or S)");
    // A new client reference is made for each order and echoed in the answer as cid.
    NewOrderRequest request{w[1], w[2], w[3], w[4], w[5], makeClientReference(), 0};
    int result = t.hub.send(platform::Msg::PlaceOrder, request);
    return {commandJson(cmd, result, {{"cid", request.clientReference}}), false};
  }
  // "export copies" is handled before the desk check, so it works without a desk; the other export
  // forms need one.
  if (cmd == "export" && w.size() >= 2 && w[1] == "copies") return {exportCopies(line, w, t), false};
  // These desk commands answer at once when desk or host is null, as in a quote-only login.
  if (cmd == "select" || cmd == "panel" || cmd == "ticket" || cmd == "export" || cmd == "amend" || cmd == "close") {
    if (t.desk == nullptr || t.host == nullptr) return {errorJson("no trading desk in a quote-only login"), false};
  }
  if (cmd == "select") {
    if (w.size() > 2) return usage("select [CODE]");
    t.desk->onBoardSelection(w.size() == 2 ? w[1] : std::string());
    return {commandJson(cmd, 0), false};
  }
  if (cmd == "panel") {
    int number = 0;
    if (w.size() < 3 || !toInt(w[1], number) || !isPanelCommand(number)) return usage("panel NUMBER TEXT...");
    t.host->panelCommand(static_cast<desk::PanelMsg>(number), panelRecord(number, line, w));
    return {commandJson(cmd, 0), false};
  }
  if (cmd == "ticket") {
    if (w.size() != 6) return usage("ticket SIDE TYPE QTY NAME PRICE");
    // The panel fills the lot and the tick from the last contract parameters it got.
    const auto& info = t.host->contractInfo();
    desk::OrderTicket ticket;
    // Slots 0 to 3 and 7 take the typed side, type, quantity, name and price; slot 12 and the lot
    // come from the host's last contract info.
    ticket.texts[0] = w[1];
    ticket.texts[1] = w[2];
    ticket.texts[2] = w[3];
    ticket.texts[3] = w[4];
    ticket.texts[7] = w[5];
    ticket.texts[12] = info.tickText;
    ticket.lot = info.lot;
    t.host->panelTicket(ticket);
    return {commandJson(cmd, 0), false};
  }
  if (cmd == "amend") {
    // The 委托 list's 改单: the cancel first, the new order once the cancel is confirmed.
    if (w.size() != 3 && w.size() != 4) return usage("amend OID PRICE [QTY]");
    // Without QTY the third slot is an empty string.
    desk::PanelCommandRecord record{{w[1], w[2], w.size() == 4 ? w[3] : std::string()}};
    return {commandJson(cmd, t.hub.send(platform::Msg::AmendOrder, record)), false};
  }
  if (cmd == "close") {
    // The window's 平仓 with its answers: how many (default all), at market or at PRICE.
    if (w.size() < 2 || w.size() > 4) return usage("close CODE [QTY [PRICE]]");
    const auto& positions = t.desk->tables().positions();
    // The first position whose code matches is the one closed.
    auto held = std::find_if(positions.begin(), positions.end(), [&](const auto& p) { return p.code == w[1]; });
    if (held == positions.end()) return {errorJson("no position in " + echoed(w[1])), false};
    // Without QTY the whole held quantity is closed; without PRICE the price text is empty.
    desk::CloseChoice choice{w.size() >= 3 ? w[2] : held->quantity, w.size() == 4 ? w[3] : std::string()};
    return {commandJson(cmd, t.desk->entry().closePositionWith(w[1], choice)), false};
  }
  if (cmd == "export") {
    if (w.size() < 3) return usage("export orders|executions|positions FILE");
    desk::DeskList list{};
    if (w[1] == "orders") {
      list = desk::DeskList::Orders;
    } else if (w[1] == "executions") {
      list = desk::DeskList::Executions;
    } else if (w[1] == "positions") {
      list = desk::DeskList::Positions;
    } else {
      return usage("export orders|executions|positions FILE");
    }
    std::string error;
    // The path is the rest of the line after two words, so blanks inside it are kept.
    std::string path = restAfter(line, 2);
    bool written = desk::writeCsvFile(path, desk::deskListTable(t.desk->tables(), list), &error);
    if (!written) return {errorJson(error), false};
    return {commandJson(cmd, 0, {{"file", path}}), false};
  }
  if (cmd == "hotkey") {
    // A key of the window's shortcut table: `hotkey Ctrl+B [QTY]` (QTY stands for the ticket's quantity).
    if (w.size() != 2 && w.size() != 3) return usage("hotkey KEYS [QTY]");
    if (t.hotkeys == nullptr) return {errorJson("no shortcut table before the login"), false};
    auto action = t.hotkeys->actionFor(w[1]);
    // An unbound key answers -1 together with the normalised key text that was looked up.
    if (!action) return {commandJson(cmd, -1, {{"keys", shell::normalizedKeys(w[1])}}), false};
    int result = t.hotkeys->run(*action, w.size() == 3 ? w[2] : std::string());
    return {commandJson(cmd, result, {{"keys", shell::normalizedKeys(w[1])}}), false};
  }
  if (cmd == "hotkeys") {
    if (w.size() != 1) return usage("hotkeys");
    if (t.hotkeys == nullptr) return {errorJson("no shortcut table before the login"), false};
    std::string lines;
    // One line per binding, then the closing answer line.
    for (const auto& b : t.hotkeys->bindings()) lines += hotkeyJson(b.id, b.label, b.keys) + "\n";
    return {lines + commandJson(cmd, 0), false};
  }
  if (cmd == "cancel") {
    if (w.size() != 2) return usage("cancel OID");
    // CancelOrderReply is in the slot before the request is sent; the other gateway requests below
    // follow the same order.
    setSlot(t.replySlots.orderReplyMessage, platform::Msg::CancelOrderReply);
    return {commandJson(cmd, sendCancelOrder(t.lookup, w[1])), false};
  }
  if (cmd == "positions") {
    if (w.size() != 1) return usage("positions");
    setSlot(t.replySlots.positionReplyMessage, platform::Msg::PositionReply);
    return {commandJson(cmd, sendPositions(t.lookup)), false};
  }
  if (cmd == "summary") {
    if (w.size() != 1) return usage("summary");
    setSlot(t.replySlots.summaryReplyMessage, platform::Msg::SummaryReply);
    return {commandJson(cmd, sendSummary(t.lookup)), false};
  }
  if (cmd == "orders") {
    int kind = 0;
    int page = 0;
    if (w.size() != 3 || !toInt(w[1], kind) || !toInt(w[2], page)) return usage("orders KIND PAGE");
    setSlot(t.replySlots.orderListReplyMessage, platform::Msg::AllOrdersReply);
    return {commandJson(cmd, sendOrdersByState(t.lookup, kind, page)), false};
  }
  if (cmd == "dateorders") {
    int kind = 0;
    int page = 0;
    if (w.size() != 5 || !toInt(w[1], kind) || !toInt(w[4], page)) return usage("dateorders KIND FROM TO PAGE");
    // orders and dateorders share the order-list slot, so it holds whichever reply message was set
    // last.
    setSlot(t.replySlots.orderListReplyMessage, platform::Msg::HistoryReply);
    return {commandJson(cmd, sendOrdersByDate(t.lookup, kind, w[2], w[3], page)), false};
  }
  if (cmd == "clients") {
    if (w.size() != 1) return usage("clients");
    // The proxy flag is read atomically at the moment of sending.
    return {commandJson(cmd, sendCustomerList(t.lookup, t.states.proxyQuery.load())), false};
  }
  if (cmd == "password") {
    if (w.size() != 3) return usage("password OLD NEW");
    // Needs the desk; the new password then fills both trailing arguments of onRequest, so any
    // check that they agree passes.
    if (t.desk == nullptr) return {errorJson("no trading desk in a quote-only login"), false};
    // The panel's road: the same checks, and on "1" the order databases
    // follow the new password.
    t.desk->password().onRequest(w[1], w[2], w[2]);
    return {commandJson(cmd, 0), false};
  }
  if (cmd == "history") {
    if (w.size() != 3) return usage("history FROM TO");
    auto first = desk::parseCalendarDay(w[1]);
    auto last = desk::parseCalendarDay(w[2]);
    if (!first || !last) return usage("history FROM TO (days as YYYY-MM-DD or YYYYMMDD)");
    return {historyLines(t.orderDatabases, *first, *last), false};
  }
  // The console handler comes before the market, chart and copy handlers, so a word it knows never
  // reaches them.
  if (t.console) {
    if (auto answer = runConsoleCommand(w, *t.console)) return {*answer, false};
  }
  if (auto outcome = runMarketCommand(w, t)) return *outcome;
  // charts may be null; runChartCommand then answers "no charts" only for its own words.
  if (auto answer = runChartCommand(w, t.hub, t.charts)) return {*answer, false};
  if (t.copy != nullptr) {
    if (auto answer = runCopyCommand(w, *t.copy)) return {*answer, false};
  }
  return {errorJson("unknown command " + echoed(cmd)), false};
}

}  // namespace velmora::cli
