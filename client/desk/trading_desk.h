#pragma once

#include <functional>
#include <string>

#include "client/desk/desk_context.h"
#include "client/desk/history_query.h"
#include "client/desk/order_amend.h"
#include "client/desk/order_entry.h"
#include "client/desk/order_tables.h"
#include "client/desk/password_change.h"

namespace velmora::desk {

// The main window's desk handlers in one place: order entry, the tables,
// the password form and the history view, registered on the hub for their
// message numbers (and removed again on destruction), plus the desk timer
// and the connection notices. GUI thread except where a function says
// otherwise; the context's references outlive it.
class TradingDesk {
 public:
  explicit TradingDesk(DeskContext context);
  ~TradingDesk();
  TradingDesk(const TradingDesk&) = delete;
  TradingDesk& operator=(const TradingDesk&) = delete;

  // Handlers for 11076-11118 and 1375, including 11119 with the local row,
  // and the amend of a working order (40002).
  void registerHandlers();

  // The board selected a contract (empty: none): 1224 to the panel.
  void onBoardSelection(const std::string& code) { m_entry.onBoardSelection(code); }
  // Timer 1: a command whose replies stopped ends with its time-out text.
  void onTimeoutTick();
  // The panel's side of 11102 (notices, account figures, emptied lists).
  void onConnectionNotice(int role, int state, bool versionNoticeShown);
  // The start-up poll's thread, before its order query: runs the emptying on
  // the GUI thread and waits for it (bounded).
  void prepareOrderTablesFromAnyThread();
  // The notice shown while the trade status has not arrived yet.
  void showInitialNotice();

  DeskContext& context() { return m_c; }
  OrderTables& tables() { return m_tables; }
  OrderEntry& entry() { return m_entry; }
  OrderAmend& amend() { return m_amend; }
  PasswordChange& password() { return m_password; }
  HistoryQuery& history() { return m_history; }

 private:
  DeskContext m_c;
  OrderTables m_tables;
  OrderEntry m_entry;
  OrderAmend m_amend;
  PasswordChange m_password;
  HistoryQuery m_history;
  bool m_registered = false;
  bool m_timeoutShowing = false;
};

inline constexpr int kNoticeBrightColour = 232 | (232 << 8) | (232 << 16);
inline constexpr int kNoticeGreyColour = 150 | (150 << 8) | (150 << 16);

}  // namespace velmora::desk
