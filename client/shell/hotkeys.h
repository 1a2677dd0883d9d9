#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hub.h"

namespace velmora::desk {
class TradingDesk;
}
namespace velmora::market {
class ChartBridge;
class QuoteBoard;
}  // namespace velmora::market

namespace velmora::shell {

// What a keyboard shortcut does.
enum class Hotkey { TimeShareKLine, Watchlist, FocusTicket, QuickBuy, QuickSell, CancelAll, CloseAll };

struct HotkeyBinding {
  Hotkey action;
  std::string id;     // the key of the settings file
  std::string label;  // as the 快捷键 dialog names it
  std::string keys;   // "F5", "Ctrl+Shift+X"; empty: switched off
};

// The table with the keys traders know: F5 time-share <-> K-line, F6
// 我的板块, F12 the order ticket, Ctrl+B / Ctrl+S buy / sell at the opposite
// best price, Ctrl+Shift+X cancel all, Ctrl+Shift+F close all.
std::vector<HotkeyBinding> defaultHotkeys();

// The user's table: section [shortcuts] of `path`, one key per action id
// (an empty value switches the action off); missing keys keep the default.
// A missing file is written with the defaults, so that the user finds the
// table to edit. Keys bound twice keep their first action.
std::vector<HotkeyBinding> loadHotkeys(const std::string& path);

// "ctrl + shift + x" -> "Ctrl+Shift+X": the form the table and the window compare.
std::string normalizedKeys(std::string_view keys);

// The user's settings file of the shortcuts: usr/<user>/shortcuts.ini, beside
// window.ini (a name that could leave usr/ gives the folder "default").
std::string hotkeyFilePath(const std::string& usrDir, const std::string& userName);

// What the actions act on. The references outlive the actions; the pointers
// and functions may be empty where a program has no such part (the
// headless client has no ticket to focus).
struct HotkeyTargets {
  platform::Hub& hub;
  desk::TradingDesk& desk;
  // Whether the time-share view is shown; empty: no charts.
  std::function<bool()> timeShareShown{};
  // The K-line period F5 goes back to (minutes; 0 the day).
  std::function<int()> klinePeriod{};
  // Makes 我的板块 the current board; false when there is none.
  std::function<bool()> showWatchlist{};
  std::function<void()> focusTicket{};
  // The ticket's quantity for Ctrl+B / Ctrl+S; empty function: one lot.
  std::function<std::string()> ticketQuantity{};
};

// The chart and board targets of both programs.
void attachChartsAndBoard(HotkeyTargets& targets, market::ChartBridge& charts, market::QuoteBoard& board);

// Runs the actions of the table: from the window's shortcuts, from the
// board's function keys (11038-11044) and from velmora-cli's `hotkey`.
// GUI thread.
class HotkeyActions {
 public:
  HotkeyActions(HotkeyTargets targets, std::vector<HotkeyBinding> bindings);
  ~HotkeyActions();
  HotkeyActions(const HotkeyActions&) = delete;
  HotkeyActions& operator=(const HotkeyActions&) = delete;

  // The board's F1..F7 (11038-11044) run whatever their key is bound to.
  void registerFunctionKeys();

  // 0 when the action ran, -1 when it had nothing to act on.
  int run(Hotkey action, const std::string& quantity = {});
  // The action bound to `keys`; -1 for a key bound to nothing.
  int runKeys(std::string_view keys, const std::string& quantity = {});
  std::optional<Hotkey> actionFor(std::string_view keys) const;
  const std::vector<HotkeyBinding>& bindings() const { return m_bindings; }

 private:
  HotkeyTargets m_t;
  std::vector<HotkeyBinding> m_bindings;
  bool m_registered = false;
};

}  // namespace velmora::shell
