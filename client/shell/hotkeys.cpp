/*
 * Builds the shortcut table from the defaults overlaid by the user's [shortcuts] section, puts key
 * strings into one canonical form, and runs each bound action against the hub, the charts and
 * board, and the trading desk. loadHotkeys and actionFor both pass keys through normalizedKeys, so
 * a stored binding and a pressed key compare as equal strings. HotkeyActions holds the targets and
 * the table. registerFunctionKeys hooks the board's seven function-key messages, and the
 * destructor unhooks them only if that registration happened.
 */
#include "client/shell/hotkeys.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "client/desk/trading_desk.h"
#include "client/market/chart_bridge.h"
#include "client/market/quote_board.h"
#include "client/records/board.h"
#include "client/records/order_states.h"
#include "platform/ini_file.h"

namespace velmora::shell {

namespace {

using platform::Msg;

constexpr const char* kSection = "shortcuts";

// Lowercases the whole part, then uppercases its first character: "SHIFT" becomes "Shift" and "x"
// becomes "X".
std::string capitalised(std::string part) {
  for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!part.empty()) part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
  return part;
}

}  // namespace

std::vector<HotkeyBinding> defaultHotkeys() {
  return {
      {Hotkey::TimeShareKLine, "TimeShareKLine", "分时 / K线 切换", "F5"},
      {Hotkey::Watchlist, "Watchlist", "我的板块", "F6"},
      {Hotkey::FocusTicket, "FocusTicket", "定位到下单", "F12"},
      {Hotkey::QuickBuy, "QuickBuy", "以对手价买入选中合约", "Ctrl+B"},
      {Hotkey::QuickSell, "QuickSell", "以对手价卖出选中合约", "Ctrl+S"},
      {Hotkey::CancelAll, "CancelAll", "全部撤单", "Ctrl+Shift+X"},
      {Hotkey::CloseAll, "CloseAll", "全部平仓", "Ctrl+Shift+F"},
  };
}

// Splits on '+', drops all whitespace and rejoins the capitalised parts. Empty parts vanish, so
// "ctrl + + b" gives "Ctrl+B", and blank input gives the empty string that means switched off.
std::string normalizedKeys(std::string_view keys) {
  std::string out;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += "+";
    out += capitalised(part);
    part.clear();
  };
  for (char c : keys) {
    if (c == '+') {
      flush();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      part += c;
    }
  }
  flush();
  return out;
}

std::string hotkeyFilePath(const std::string& usrDir, const std::string& userName) {
  // The login name names a folder: nothing in it may lead out of usr/.
  bool unsafe =
      userName.empty() || userName == "." || userName == ".." || userName.find_first_of("/\\") != std::string::npos ||
      std::any_of(userName.begin(), userName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  // For example, a user "trader" gives <usrDir>/trader/shortcuts.ini, while ".." or "a/b" gives
  // <usrDir>/default/shortcuts.ini.
  return (std::filesystem::path(usrDir) / (unsafe ? std::string("default") : userName) / "shortcuts.ini").string();
}

std::vector<HotkeyBinding> loadHotkeys(const std::string& path) {
  std::vector<HotkeyBinding> table = defaultHotkeys();
  std::error_code ec;
  // A failed existence check sets ec and counts as missing, so the defaults are written instead of
  // being read.
  const bool exists = std::filesystem::exists(path, ec);
  if (!exists) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    for (const auto& b : table) platform::ini::writeString(path, kSection, b.id, b.keys);
    return table;
  }
  std::vector<std::string> taken;
  // The loop runs in default order, so the earlier action keeps a shared key. If QuickBuy and
  // QuickSell both read "Ctrl+B", QuickSell ends up empty.
  for (auto& b : table) {
    // The default serves as the fallback, and the result is normalised so that the duplicate check
    // and later lookups compare canonical text.
    b.keys = normalizedKeys(platform::ini::readString(path, kSection, b.id, b.keys));
    if (b.keys.empty()) continue;
    if (std::find(taken.begin(), taken.end(), b.keys) != taken.end()) {
      b.keys.clear();  // bound twice: the first action keeps it
      continue;
    }
    taken.push_back(b.keys);
  }
  return table;
}

void attachChartsAndBoard(HotkeyTargets& targets, market::ChartBridge& charts, market::QuoteBoard& board) {
  targets.timeShareShown = [&charts] { return charts.view() == market::ChartView::TimeShare; };
  // A negative period is clamped to 0, which the targets treat as the day.
  targets.klinePeriod = [&charts] { return std::max(charts.period(), 0); };
  // Captures the hub by reference from targets. It returns false without sending anything when no
  // watchlist page exists; otherwise it shows the board before selecting the page.
  targets.showWatchlist = [&hub = targets.hub, &board] {
    auto page = board.pageIndex(std::string(market::kWatchlistBoard));
    if (!page) return false;
    hub.send(Msg::ShowQuoteBoard);
    board.setCurrentPage(static_cast<int>(*page));
    return true;
  };
}

HotkeyActions::HotkeyActions(HotkeyTargets targets, std::vector<HotkeyBinding> bindings)
    : m_t(std::move(targets)), m_bindings(std::move(bindings)) {}

HotkeyActions::~HotkeyActions() {
  if (!m_registered) return;
  // Unhooks the same seven consecutive messages that registerFunctionKeys hooked, BoardKeyF1
  // through BoardKeyF1+6.
  for (int n = 1; n <= 7; ++n) m_t.hub.off(static_cast<Msg>(platform::toInt(Msg::BoardKeyF1) + n - 1));
}

void HotkeyActions::registerFunctionKeys() {
  // n = 1..7 maps to messages BoardKeyF1+0..+6 and to the key names "F1".."F7". Each handler
  // captures this and returns runKeys' result, which is -1 for an unbound key.
  for (int n = 1; n <= 7; ++n) {
    m_t.hub.on(static_cast<Msg>(platform::toInt(Msg::BoardKeyF1) + n - 1),
               [this, n](const platform::Message&) { return runKeys("F" + std::to_string(n)); });
  }
  m_registered = true;
}

std::optional<Hotkey> HotkeyActions::actionFor(std::string_view keys) const {
  const std::string wanted = normalizedKeys(keys);
  // Empty input never matches, so switched-off bindings, whose keys are empty, can't be triggered.
  if (wanted.empty()) return std::nullopt;
  for (const auto& b : m_bindings) {
    if (b.keys == wanted) return b.action;
  }
  return std::nullopt;
}

int HotkeyActions::runKeys(std::string_view keys, const std::string& quantity) {
  auto action = actionFor(keys);
  return action ? run(*action, quantity) : -1;
}

int HotkeyActions::run(Hotkey action, const std::string& quantity) {
  auto& entry = m_t.desk.entry();
  switch (action) {
    case Hotkey::TimeShareKLine:
      // Without charts the action does nothing and returns -1.
      if (!m_t.timeShareShown) return -1;
      // From the time-share view back to the K-line; from anywhere else to the time-share.
      m_t.hub.send(
          m_t.timeShareShown()
              ? market::klinePeriodMessage(m_t.klinePeriod ? m_t.klinePeriod() : 0).value_or(Msg::KLinePeriodDay)
              : Msg::ShowTimeShare);
      return 0;
    case Hotkey::Watchlist:
      if (!m_t.showWatchlist || !m_t.showWatchlist()) return -1;
      return 0;
    case Hotkey::FocusTicket:
      if (!m_t.focusTicket) return -1;
      m_t.focusTicket();
      return 0;
    case Hotkey::QuickBuy:
    case Hotkey::QuickSell: {
      // An explicit quantity wins, then the ticket's quantity. If neither exists, an empty string
      // is passed on.
      std::string qty = quantity;
      if (qty.empty() && m_t.ticketQuantity) qty = m_t.ticketQuantity();
      entry.onQuickOrder(action == Hotkey::QuickBuy ? "B" : "S", qty);
      return 0;
    }
    case Hotkey::CancelAll: {
      // Only rows whose status equals the submitted label reach onCancelAll; rows in any other
      // state are left out.
      std::vector<desk::OrderRow> working;
      for (const auto& r : m_t.desk.tables().orders()) {
        if (r[desk::OrderRow::kStatus] == gateway::kStateSubmittedLabel) working.push_back(r);
      }
      entry.onCancelAll(working);
      return 0;
    }
    case Hotkey::CloseAll:
      entry.onCloseAllPositions();
      return 0;
  }
  // Reached only for a Hotkey value outside the enum's listed ones.
  return -1;
}

}  // namespace velmora::shell
