#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "client/foundation/i_message_box.h"

namespace velmora::desk {

// The one query or cancel command the desk runs at a time.
enum class DeskState : int {
  Idle = 0,
  QueryPositions = 1,
  QueryAllOrders = 2,
  QueryCancellable = 3,
  Cancel = 4,
  CancelAll = 5,
  QueryFunds = 6,
  QueryHistory = 7,
  Initialising = 8,
  QueryExecutions = 9,
};

// Shown when another command is refused ("正在查询“持仓”！" ...).
std::string_view busyText(DeskState state);
// Shown when the command times out; empty for Idle and Initialising.
std::string_view timeoutText(DeskState state);

// The desk's busy state and its tick counter, guarded by one lock. take(),
// isIdle() and resetTicks() may be called from any thread (reply decoders,
// the start-up poll); a refusal box is shown after the lock is released.
// Owned by the main window.
class DeskBusyState {
 public:
  static constexpr std::chrono::milliseconds kTimerPeriod{1000};
  static constexpr int kTickLimit = 5;

  // The box shows refusals; may be null (refusals are then silent). Not owned.
  explicit DeskBusyState(shell::IMessageBox* messageBox = nullptr) : m_messageBox(messageBox) {}
  DeskBusyState(const DeskBusyState&) = delete;
  DeskBusyState& operator=(const DeskBusyState&) = delete;

  void setMessageBox(shell::IMessageBox* messageBox) { m_messageBox = messageBox; }
  shell::IMessageBox* messageBox() const { return m_messageBox.load(); }

  // Refused (false) when the desk is busy and value is not Idle; otherwise
  // the state becomes value and the tick counter 0. take(Idle) always
  // succeeds and is how every command ends. A refusal with showRefusal
  // shows the current busy text.
  bool take(DeskState value, bool showRefusal);
  // True when Idle; otherwise shows the busy text when asked. Changes nothing.
  bool isIdle(bool showRefusal);
  // Replies that want more time set the counter back to 0.
  void resetTicks();

  // One tick of the desk timer: nothing when idle; otherwise counts, and
  // returns the state when this tick passed the limit (the caller then
  // shows its time-out text and takes Idle).
  std::optional<DeskState> countTick();

  DeskState state() const;
  int ticks() const;

 private:
  void showBusy(DeskState state);

  mutable std::mutex m_lock;
  DeskState m_state = DeskState::Idle;
  int m_ticks = 0;
  std::atomic<shell::IMessageBox*> m_messageBox;
};

}  // namespace velmora::desk
