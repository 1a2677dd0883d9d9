/*
 * Runs the copy-trading commands and formats copy records, drift rows and alerts as wrapped JSON
 * lines. runCopyCommand claims eight command names, returns nullopt for anything else, and
 * requires an engine and a ledger. It handles each command inline except "ledger", which
 * ledgerCommand answers against the wiring's lock state. Drift is recomputed on each use from the
 * ledger's rows and the current positions. resync places a market order for the difference of the
 * matching customer and code.
 */
#include "apps/velmora-cli/copy_commands.h"

#include <jansson.h>

#include <charconv>
#include <memory>

#include "apps/velmora-cli/json_lines.h"
#include "apps/velmora-cli/json_text.h"

namespace velmora::cli {

namespace {

json_t* text(const std::string& value) {
  return jsonText(value);
}

// Whole-string int parse: trailing text, empty input and overflow are refused, while a leading '-'
// parses. The guard command rejects negatives afterwards.
bool toInt(const std::string& s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::vector<replenish::DriftRow> driftNow(CopyCommandTarget& t) {
  // Without a positions callback, drift is computed against an empty position map.
  return replenish::computeDrift(t.ledger->rows(), t.positions ? t.positions() : std::map<std::string, long long>{});
}

std::string ledgerCommand(const std::vector<std::string>& w, CopyCommandTarget& t) {
  auto usage = [] { return errorJson("usage: ledger | ledger unlock OLDPASSWORD | ledger new [yes]"); };
  // wiring is checked here because runCopyCommand only requires the engine and the ledger.
  if (t.wiring == nullptr) return errorJson("no copy engine");
  const std::string file = t.ledger->filePath();
  // locked is read when the answer is built, after any unlock or renew, so it reports the
  // resulting state.
  auto state = [&](int result) {
    bool locked = t.wiring->ledgerLocked();
    return commandJson("ledger", result, {{"file", file}, {"locked", locked ? "1" : "0"}});
  };
  // A bare "ledger" answers -1 while the ledger is locked and 0 when it is not.
  if (w.size() == 1) return state(t.wiring->ledgerLocked() ? -1 : 0);
  if (w[1] == "unlock") {
    if (w.size() != 3) return usage();
    // Unlocking a ledger that is already unlocked succeeds without calling unlockLedger.
    if (!t.wiring->ledgerLocked()) return state(0);
    // The answer never repeats the password.
    return state(t.wiring->unlockLedger(w[2]) ? 0 : -1);
  }
  if (w[1] == "new") {
    if (w.size() > 3 || (w.size() == 3 && w[2] != "yes")) return usage();
    if (!t.wiring->ledgerLocked()) return state(0);
    // Without "yes", nothing is renewed. The answer is -1 and carries the warning together with a
    // prompt to confirm with "ledger new yes".
    if (w.size() == 2) {
      return commandJson("ledger", -1, {{"confirm", std::string(kRenewLedgerWarning) + "确定请输入 ledger new yes"}});
    }
    return state(t.wiring->renewLedger() ? 0 : -1);
  }
  return usage();
}

}  // namespace

std::string copyJson(const store::CopyRecord& r) {
  json_t* c = json_object();
  json_object_set_new(c, "customer", text(r.customer));
  json_object_set_new(c, "customerOid", text(r.customerOid));
  json_object_set_new(c, "fnum", text(r.fnum));
  json_object_set_new(c, "strategy", json_integer(r.strategy));
  json_object_set_new(c, "state", text(r.state));
  json_object_set_new(c, "cid", text(r.cid));
  json_object_set_new(c, "oid", text(r.oid));
  json_object_set_new(c, "order", text(r.order));
  // note is printed only when it is non-empty.
  if (!r.note.empty()) json_object_set_new(c, "note", text(r.note));
  return wrappedJson("copy", c);
}

std::string driftJson(const replenish::DriftRow& row) {
  json_t* d = json_object();
  json_object_set_new(d, "customer", text(row.customer));
  json_object_set_new(d, "code", text(row.code));
  json_object_set_new(d, "expected", json_integer(row.expected));
  json_object_set_new(d, "actual", json_integer(row.actual));
  json_object_set_new(d, "difference", json_integer(row.difference));
  return wrappedJson("drift", d);
}

std::string alertJson(const replenish::CopyAlert& alert) {
  json_t* a = json_object();
  json_object_set_new(a, "kind", text(alert.kind));
  json_object_set_new(a, "customer", text(alert.customer));
  json_object_set_new(a, "code", text(alert.code));
  if (!alert.state.empty()) json_object_set_new(a, "state", text(alert.state));
  // state appears only when it is non-empty, and difference only for "drift" alerts.
  if (alert.kind == "drift") json_object_set_new(a, "difference", json_integer(alert.difference));
  json_object_set_new(a, "text", text(alert.text));
  return wrappedJson("alert", a);
}

std::optional<std::string> runCopyCommand(const std::vector<std::string>& w, CopyCommandTarget& t) {
  static const char* const kCommands[] = {"shadow", "guard",  "guards",    "copies",
                                          "drift",  "resync", "copy-pool", "ledger"};
  // An empty word list and any name outside the list both give nullopt.
  if (w.empty() || std::find(std::begin(kCommands), std::end(kCommands), w[0]) == std::end(kCommands)) {
    return std::nullopt;
  }
  const std::string& cmd = w[0];
  if (t.engine == nullptr || t.ledger == nullptr) return errorJson("no copy engine");
  auto usage = [](const char* form) { return errorJson(std::string("usage: ") + form); };

  if (cmd == "ledger") return ledgerCommand(w, t);
  if (cmd == "shadow") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return usage("shadow CUSTOMER on|off");
    return commandJson(cmd, t.engine->setShadow(w[1], w[2] == "on") ? 0 : -1);
  }
  if (cmd == "guard") {
    // All three numbers must be whole non-negative ints. Per the usage text, 0 turns a guard off.
    int id = 0, slippage = 0, age = 0;
    if (w.size() != 4 || !toInt(w[1], id) || !toInt(w[2], slippage) || !toInt(w[3], age) || id < 0 || slippage < 0 ||
        age < 0) {
      return usage("guard ID MAX_SLIPPAGE_TICKS MAX_FILL_AGE_SECONDS (0 turns a guard off)");
    }
    return commandJson(cmd, t.ledger->saveGuard({id, slippage, age}) ? 0 : -1);
  }
  if (cmd == "guards") {
    if (w.size() != 1) return usage("guards");
    json_t* list = json_array();
    for (const auto& g : t.ledger->guards()) {
      json_t* item = json_object();
      json_object_set_new(item, "strategy", json_integer(g.strategy));
      json_object_set_new(item, "maxSlippageTicks", json_integer(g.maxSlippageTicks));
      json_object_set_new(item, "maxFillAgeSeconds", json_integer(g.maxFillAgeSeconds));
      json_array_append_new(list, item);
    }
    return wrappedJson("guards", list);
  }
  if (cmd == "copies") {
    if (w.size() != 1) return usage("copies");
    std::string lines;
    auto rows = t.ledger->rows();
    for (const auto& r : rows) lines += copyJson(r) + "\n";
    // Each record gets its own line, and the final command line's result is the row count. Three
    // copies print three "copy" lines followed by result 3.
    return lines + commandJson(cmd, static_cast<int>(rows.size()));
  }
  if (cmd == "drift") {
    if (w.size() != 1) return usage("drift");
    std::string lines;
    auto rows = driftNow(t);
    for (const auto& r : rows) lines += driftJson(r) + "\n";
    return lines + commandJson(cmd, static_cast<int>(rows.size()));
  }
  if (cmd == "copy-pool") {
    if (w.size() != 1) return usage("copy-pool");
    return commandJson(cmd, 0,
                       {{"workers", std::to_string(t.engine->workerCount())},
                        {"idle", std::to_string(t.engine->idleWorkerCount())},
                        {"detached", std::to_string(t.engine->detachedWorkers())}});
  }
  // resync
  if (w.size() != 3) return usage("resync CUSTOMER CODE");
  // Only the first drift row matching both customer and code is used. A zero difference answers 0
  // without placing an order; otherwise placeMarket's result is the answer, and "lots" shows the
  // difference that was passed.
  for (const auto& r : driftNow(t)) {
    if (r.customer != w[1] || r.code != w[2]) continue;
    int result = r.difference == 0 ? 0 : t.engine->placeMarket(r.code, r.difference);
    return commandJson(cmd, result, {{"lots", std::to_string(r.difference)}});
  }
  // When no drift row matches, the answer is -1 with a fixed explanatory text.
  return commandJson(cmd, -1, {{"text", "没有该客户在该合约的复制记录"}});
}

}  // namespace velmora::cli
