/*
 * Builds a TradingDesk whose collaborators are all recorders a test can inspect afterwards. Panel
 * calls go into a text log keyed by message number, box messages and connection sends are kept in
 * lists, and the desk's context callbacks read and write plain fixture fields, so a test can steer
 * them. The constructor fills the store with six one-contract boards, marks both connections
 * logged in and registers the desk's handlers. The test then drives the desk on the GUI thread and
 * reads what was recorded.
 */
#pragma once

// A desk on a plain loop with a recording panel, a recording box and
// recording trade and query connections, over a store with one contract
// per market. The test thread is the GUI thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/desk/trade_panel_host.h"
#include "client/desk/trading_desk.h"
#include "client/market/contract_store.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

namespace velmora::testing {

// Each call leaves a line "number rest" in log. Status, contract-info and order-list calls also
// keep the whole record, so a test can check its fields.
struct RecordingPanel : desk::ITradePanel {
  std::vector<std::string> log;  // "1424 0 0 text" ...
  std::vector<desk::PanelStatusRecord> statuses;
  std::vector<desk::PanelContractInfo> infos;
  std::vector<desk::PanelListCommand> orderCommands;

  // Writes the number, op as an integer, row, then the text only when it is non-empty. For 1424
  // with op 0, row 2 and text "x" the line is "1424 0 2 x".
  void list(int n, const desk::PanelListCommand& r) {
    log.push_back(std::to_string(n) + " " + std::to_string(static_cast<int>(r.op)) + " " + std::to_string(r.row) +
                  (r.text.empty() ? "" : " " + r.text));
  }
  void status(const desk::PanelStatusRecord& r) override {
    statuses.push_back(r);
    log.push_back("1124 " + r.text1);
  }
  void contractInfo(const desk::PanelContractInfo& r) override { infos.push_back(r); }
  void positionList(const desk::PanelListCommand& r) override { list(1324, r); }
  void orderList(const desk::PanelListCommand& r) override {
    orderCommands.push_back(r);
    list(1424, r);
  }
  void listButton(const desk::PanelListButton& r) override {
    log.push_back("1425 " + r.text + " " + std::to_string(r.selected));
  }
  void executionList(const desk::PanelListCommand& r) override { list(1524, r); }
  void fundsView(const desk::PanelTextView& r) override {
    log.push_back("1624 " + std::to_string(r.flag) + (r.text.empty() ? "" : " " + r.text));
  }
  void historyView(const desk::PanelTextView& r) override {
    log.push_back("1628 " + std::to_string(r.flag) + (r.text.empty() ? "" : " " + r.text));
  }
  void historyLine(const desk::PanelMessageLine& r) override {
    log.push_back("1629 " + std::to_string(r.colour) + (r.text.empty() ? "" : " " + r.text));
  }
  void realisedProfit(const desk::PanelMessageLine& r) override { log.push_back("1326 " + r.text); }
  void passwordStatus(const desk::PanelPasswordStatus& r) override {
    log.push_back("1724 " + std::to_string(r.colour) + " " + r.text);
  }
  // The entries of one message number, in order.
  std::vector<std::string> of(int n) const {
    // Matches on the number plus a space, so "13240 ..." is not taken for 1324, and strips that
    // prefix: "1424 0 0 text" comes back as "0 0 text".
    std::vector<std::string> out;
    std::string prefix = std::to_string(n) + " ";
    for (const auto& l : log) {
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    }
    return out;
  }
};

struct RecordingBox : shell::IMessageBox {
  std::vector<std::string> shown;
  void showMessage(const std::string& text) override { shown.push_back(text); }
};

// The mutex lets sends come from other threads while the test reads. With refuse set, send reports
// failure and records nothing.
struct RecordingSender : gateway::IMessageSender {
  std::mutex mutex;
  std::vector<std::string> sent;
  bool refuse = false;
  bool send(const std::string& text) override {
    std::lock_guard lock(mutex);
    if (refuse) return false;
    sent.push_back(text);
    return true;
  }
};

// Only the two exact type and role pairs get a sender. Any other pair yields nullptr.
struct RecordingLookup : gateway::IConnectionLookup {
  std::shared_ptr<RecordingSender> trade = std::make_shared<RecordingSender>();
  std::shared_ptr<RecordingSender> query = std::make_shared<RecordingSender>();
  std::shared_ptr<gateway::IMessageSender> lookup(int type, const std::string& role) const override {
    if (type == gateway::kTypeTrade && role == gateway::kRoleNameTrade) return trade;
    if (type == gateway::kTypeQuery && role == gateway::kRoleNameQuery) return query;
    return nullptr;
  }
};

// The bid and ask are the last price with a digit appended: last "44.95" gives bid "44.951" and
// ask "44.959". An empty last leaves all three prices empty.
inline market::Board oneContractBoard(const std::string& board, const std::string& market, const std::string& code,
                                      const std::string& name, const std::string& last) {
  market::Board b;
  b.name = board;
  b.map[code] = market::MarketInfo{market, board, ""};
  market::Contract c;
  c.code = code;
  c.name = name;
  c.quote.code = code;
  c.quote.last = last;
  c.quote.bidPrice = last.empty() ? "" : last + "1";
  c.quote.askPrice = last.empty() ? "" : last + "9";
  b.contracts.push_back(c);
  return b;
}

class DeskFixture {
 public:
  // host and desk are declared last, so every member their constructors take, and every member
  // makeContext captures, is already built when they are.
  DeskFixture() : hub(loop), host(hub, panel, box, states), desk(makeContext()) {
    store.mergeBoard(oneContractBoard("原油", "CL", "CLN6", "原油2607(主力)", "44.95"));
    store.mergeBoard(oneContractBoard("黄金", "GC", "GCQ6", "黄金2608(主力)", "1300.5"));
    store.mergeBoard(oneContractBoard("白银", "SI", "SIN6", "白银2607(主力)", "18.505"));
    store.mergeBoard(oneContractBoard("美股", "ASM", "AAPL", "苹果(主力)", "180.00"));
    store.mergeBoard(oneContractBoard("A股", "CSM", "600000", "浦发银行", "8.50"));
    store.mergeBoard(oneContractBoard("外汇", "FEC", "EURUSD", "欧元美元", ""));
    states.trade = gateway::kLoggedIn;
    states.query = gateway::kLoggedIn;
    busy.setMessageBox(&box);
    // Handlers are registered only after the store and connection states are filled.
    desk.registerHandlers();
  }

  std::vector<std::string> tradeSent() {
    // Returns a copy taken under the sender's lock, so it can be read while sends may still
    // arrive.
    std::lock_guard lock(lookup.trade->mutex);
    return lookup.trade->sent;
  }
  std::vector<std::string> querySent() {
    std::lock_guard lock(lookup.query->mutex);
    return lookup.query->sent;
  }

  platform::PlainLoopDispatcher loop;
  platform::Hub hub;
  RecordingPanel panel;
  RecordingBox box;
  gateway::ConnectionStates states;
  RecordingLookup lookup;
  desk::ReplySlots replySlots;
  desk::DeskBusyState busy;
  market::ContractStore store;
  std::string password = "demo123";
  bool live = true;
  std::string today = "20261217";
  std::vector<std::string> chartContracts;  // the contracts a pick showed in the charts
  // questions keeps every question the desk asked, and each question gets answer back, which is
  // true unless a test changes it.
  std::vector<std::string> questions;
  bool answer = true;
  desk::TradePanelHost host;
  desk::TradingDesk desk;

 private:
  // The lambdas capture this and read fields when called, so a test that changes password, live,
  // today or answer after construction changes what the desk sees next. The setter writes back
  // into password, so a change the desk makes shows there. The empty braces leave that member
  // default-constructed, and the user name is always "demo".
  desk::DeskContext makeContext() {
    return desk::DeskContext{hub,
                             box,
                             lookup,
                             states,
                             replySlots,
                             busy,
                             store,
                             host,
                             {},
                             [this](const std::string& q) {
                               questions.push_back(q);
                               return answer;
                             },
                             [] { return std::string("demo"); },
                             [this] { return password; },
                             [this](const std::string& p) { password = p; },
                             [this] { return live; },
                             [this] { return today; },
                             [this](const std::string& code) { chartContracts.push_back(code); }};
  }
};

}  // namespace velmora::testing
