/*
 * Keeps the desk's one running command and a tick count under a single mutex, and maps each
 * DeskState to its busy and time-out texts. take() claims or releases the desk, countTick() lets
 * the desk timer find a command that ran too long, and resetTicks() gives a reply more time.
 * Message boxes are shown only after the lock is released.
 */
#include "client/gateway/desk_busy_state.h"

#include <array>
#include <string>

namespace velmora::desk {

namespace {

struct StateTexts {
  std::string_view busy;
  std::string_view timeout;
};

constexpr std::array<StateTexts, 10> kTexts{{
    {"空闲！", ""},
    {"正在查询“持仓”！", "查询“持仓”超时！"},
    {"正在查询“全部”！", "查询“全部”超时！"},
    {"正在查询“可撤”！", "查询“可撤”超时！"},
    {"正在进行“撤单”！", "“撤单”超时！"},
    {"正在进行“全部撤单”！", "“全部撤单”超时！"},
    {"正在查询“资金现况”！", "查询“资金现况”超时！"},
    {"正在查询“交易历史”！", "查询“交易历史”超时！"},
    {"数据正在初始化...", ""},
    {"正在查询“成交明细”！", "查询“成交明细”超时！"},
}};

// Values outside the table, such as an unknown int cast to DeskState, fall back to the Idle row.
const StateTexts& textsOf(DeskState state) {
  auto index = static_cast<std::size_t>(state);
  return index < kTexts.size() ? kTexts[index] : kTexts[0];
}

}  // namespace

std::string_view busyText(DeskState state) {
  return textsOf(state).busy;
}
std::string_view timeoutText(DeskState state) {
  return textsOf(state).timeout;
}

bool DeskBusyState::take(DeskState value, bool showRefusal) {
  DeskState busy;
  {
    std::lock_guard lock(m_lock);
    // Leaving Idle and returning to Idle both always pass, so a finishing command is never
    // refused.
    if (m_state == DeskState::Idle || value == DeskState::Idle) {
      m_state = value;
      m_ticks = 0;
      return true;
    }
    busy = m_state;
  }
  if (showRefusal) showBusy(busy);
  return false;
}

bool DeskBusyState::isIdle(bool showRefusal) {
  DeskState current;
  {
    std::lock_guard lock(m_lock);
    current = m_state;
  }
  if (current == DeskState::Idle) return true;
  if (showRefusal) showBusy(current);
  return false;
}

void DeskBusyState::resetTicks() {
  std::lock_guard lock(m_lock);
  m_ticks = 0;
}

std::optional<DeskState> DeskBusyState::countTick() {
  std::lock_guard lock(m_lock);
  if (m_state == DeskState::Idle) return std::nullopt;
  // With kTickLimit 5, the sixth tick without a reset returns the state. The counter is not
  // cleared here, so every later tick returns the state too, until take() resets it.
  if (++m_ticks > kTickLimit) return m_state;
  return std::nullopt;
}

DeskState DeskBusyState::state() const {
  std::lock_guard lock(m_lock);
  return m_state;
}

int DeskBusyState::ticks() const {
  std::lock_guard lock(m_lock);
  return m_ticks;
}

void DeskBusyState::showBusy(DeskState state) {
  if (shell::IMessageBox* box = m_messageBox.load()) box->showMessage(std::string(busyText(state)));
}

}  // namespace velmora::desk
