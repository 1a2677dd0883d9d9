#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/replenish/copy_alerts.h"
#include "client/replenish/copy_drift.h"
#include "client/replenish/copy_engine.h"
#include "client/replenish/copy_ledger.h"
#include "client/shell/copy_wiring.h"

namespace velmora::cli {

// What the copy commands act on; null while the account has no engine.
struct CopyCommandTarget {
  replenish::CopyEngine* engine = nullptr;
  replenish::CopyLedger* ledger = nullptr;
  // The proxy account's positions, signed, by contract code. GUI thread.
  std::function<std::map<std::string, long long>()> positions;
  // Opens or renews a ledger file that no key read at login.
  shell::CopyWiring* wiring = nullptr;
};

// The confirmation "ledger new" asks for before it gives a ledger up.
inline constexpr const char* kRenewLedgerWarning =
    "新建复制记录后，原复制记录改名保留但不再使用：当天已复制过的成交在服务器再次回报时可能会被再次复制。";

// The copy engine's commands of the headless client:
//   shadow CUSTOMER on|off       shadow mode for the customer's binding
//   guard ID SLIPPAGE AGE        guards of strategy ID: maximum slippage in
//                                ticks, maximum fill age in seconds (0 = off)
//   guards                       {"guards":[...]}
//   copies                       every ledger row as a copy line
//   drift                        every drift row as a drift line
//   resync CUSTOMER CODE         the drift monitor's 补齐, without confirmation
//   copy-pool                    the worker pool: workers, idle, detached
//   ledger                       whether the ledger's file can be read
//   ledger unlock OLDPASSWORD    opens an unreadable ledger with an earlier
//                                password and re-keys it to the current one
//   ledger new [yes]             gives an unreadable ledger up for a fresh
//                                one; without "yes" it only says what that means
// Nothing when the line is not one of them; otherwise the answer (lines).
// GUI thread.
std::optional<std::string> runCopyCommand(const std::vector<std::string>& words, CopyCommandTarget& target);

// {"copy":{"customer":...,"customerOid":...,"fnum":...,"strategy":N,"state":...,
// "cid":...,"oid":...,"order":...}} with "note" when there is one.
std::string copyJson(const store::CopyRecord& record);
// {"drift":{"customer":...,"code":...,"expected":N,"actual":N,"difference":N}}
std::string driftJson(const replenish::DriftRow& row);
// {"alert":{"kind":"copy"|"drift","customer":...,"code":...,"state":...,
// "difference":N,"text":...}}
std::string alertJson(const replenish::CopyAlert& alert);

}  // namespace velmora::cli
