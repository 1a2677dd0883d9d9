// The control commands of the sandbox (one line in, one line out), used by
// tests and by hand: dropping connections, refusing re-logins, forced logout,
// the outdated-version notice, pausing quotes, split writes and prices, and
// a flood of quote pushes for overload runs.
#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "sandbox/brokerage.h"
#include "sandbox/order_listing.h"
#include "sandbox/state_file.h"

namespace velmora::sandbox {

namespace {

// The answer to "help", starting with "ok" like every successful answer.
constexpr const char* kHelp =
    "ok commands: help | ports | sessions | drop ROLE [ACCOUNT] | refuse-relogin ROLE [ACCOUNT] | "
    "samelogin ACCOUNT | status2 ROLE [ACCOUNT] | pause-quotes | resume-quotes | step | "
    "split ROLE ACCOUNT|* OFFSET[,OFFSET...] | price CODE PRICE | sim on|off | save | mute-query on|off | "
    "lose-order ACCOUNT | "
    "session open|closed | password-verdict VERDICT | clock-skew SECONDS | time-service ok|fail | statistics | "
    "statistics-clear | "
    "orders ACCOUNT|* [trade|proxytrade|simulated] | rereport | flood QUOTES_PER_S SECONDS | flood | last; "
    "ROLE: all, gateway, trade, query, proxytrade, proxyquery, market[:CODE], depth[:CODE]";

// Splits on any run of blanks, so "drop   trade" gives two words and a blank line gives none.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

// Reads "ROLE[:CODE]" and an account word into a Target, resetting it first so that nothing from
// an earlier call remains. For example, "market:GC" with "*" sets the role to Market and the
// market to "GC", and leaves the account empty, which matches every account.
bool Brokerage::parseTarget(std::string_view roleText, std::string_view account, Target& target,
                            std::string& error) const {
  target = Target{};
  std::string_view role = roleText;
  // The market part is checked against the known markets before the role part is looked at.
  if (auto colon = roleText.find(':'); colon != std::string_view::npos) {
    role = roleText.substr(0, colon);
    target.market = std::string(roleText.substr(colon + 1));
    if (findMarket(target.market) == nullptr) {
      error = "unknown market " + target.market;
      return false;
    }
  }
  // Both "all" and "*" leave the role unset, which matches every role.
  if (role != "all" && role != "*") {
    ServerRole r{};
    if (!roleFromName(role, r)) {
      error = "unknown role " + std::string(role);
      return false;
    }
    target.role = r;
  }
  if (account != "*") target.account = std::string(account);
  return true;
}

// Runs one control line. Each command also checks its word count, so a known command word with too
// many or too few words falls through to the unknown-command answer.
std::string Brokerage::admin(std::string_view line) {
  if (m_shutDown) return "error stopped";
  auto w = words(line);
  if (w.empty()) return "error empty command";
  const std::string& command = w[0];
  // The extension sees every line before the built-in commands, so it can answer any command word.
  // An empty answer hands the line on.
  if (m_adminExtension) {
    if (std::string answer = m_adminExtension(w); !answer.empty()) return answer;
  }
  std::string error;
  Target target;
  // A missing account word counts as "*". For example, "drop trade" targets every trade connection
  // of every account.
  auto withTarget = [&](std::size_t roleIndex, std::size_t accountIndex) {
    std::string account = w.size() > accountIndex ? w[accountIndex] : "*";
    return parseTarget(w[roleIndex], account, target, error);
  };

  if (command == "help") return kHelp;
  if (command == "ports") return "ok " + m_ports.toJson();
  // Lists each open, logged-in connection as role, market if any, and account joined by ":",
  // sorted, with the count first. A superseded session is still listed, tagged "(forced-out)".
  if (command == "sessions") {
    std::vector<std::string> listed;
    for (const auto& [id, c] : m_connections) {
      if (!c->isOpen() || !c->session().loggedIn) continue;
      std::string item = std::string(roleName(c->role()));
      if (!c->market().empty()) item += ":" + c->market();
      item += ":" + c->session().account;
      if (c->session().superseded) item += "(forced-out)";
      listed.push_back(item);
    }
    std::sort(listed.begin(), listed.end());
    std::string text = "ok " + std::to_string(listed.size());
    for (const auto& item : listed) text += " " + item;
    return text;
  }
  // Closes matching connections whether or not they are logged in, and reports how many.
  if (command == "drop" && w.size() >= 2 && w.size() <= 3) {
    if (!withTarget(1, 2)) return "error " + error;
    auto hit = connectionsWhere(target, false);
    for (auto& c : hit) c->close();
    return "ok " + std::to_string(hit.size());
  }
  // Queues the target. Repeating the command queues it again, one entry for each call.
  if (command == "refuse-relogin" && w.size() >= 2 && w.size() <= 3) {
    if (!withTarget(1, 2)) return "error " + error;
    m_refuseNext.push_back(target);
    return "ok";
  }
  // Starts a new session for the account, keeping the range of its previous session when that
  // session is still kept, otherwise an empty range. The answer counts the connections still on
  // the previous mark, leaving out market and depth, before forceOutPrevious runs.
  if (command == "samelogin" && w.size() == 2) {
    // As if the account had just logged in somewhere else.
    auto current = m_currentMark.find(w[1]);
    if (current == m_currentMark.end()) return "error no login of " + w[1];
    std::string previous = current->second;
    auto session = m_sessionsByMark.find(previous);
    newSession(w[1], session == m_sessionsByMark.end() ? std::string() : session->second.range, false);
    std::size_t told = 0;
    for (const auto& [id, c] : m_connections) {
      const SessionInfo& s = c->session();
      // Each matching connection adds 1, since the bool converts to 0 or 1.
      told += s.loggedIn && !s.superseded && s.account == w[1] && s.mark == previous &&
              c->role() != ServerRole::Market && c->role() != ServerRole::Depth;
    }
    forceOutPrevious(w[1], previous);
    return "ok " + std::to_string(told);
  }
  // Only logged-in, non-superseded connections get the outdated-version reply.
  if (command == "status2" && w.size() >= 2 && w.size() <= 3) {
    if (!withTarget(1, 2)) return "error " + error;
    auto hit = connectionsWhere(target, true);
    for (auto& c : hit) send(*c, replies::versionOutdated());
    return "ok " + std::to_string(hit.size());
  }
  if (command == "pause-quotes" && w.size() == 1) {
    m_quotesPaused = true;
    return "ok";
  }
  if (command == "resume-quotes" && w.size() == 1) {
    m_quotesPaused = false;
    return "ok";
  }
  // One manual market step. Every contract is matched against the new prices before the quotes go
  // out, so the pushes already reflect any fills.
  if (command == "step" && w.size() == 1) {
    m_market.step();
    ++m_quoteSteps;
    for (const auto& c : contracts()) m_engine.match(c.code);
    publishQuotes(false);
    return "ok";
  }
  // The account word is required here, "*" for any account. "split trade alice 5,10" queues
  // offsets 5 and 10 for the next message sent to a matching connection.
  if (command == "split" && w.size() == 4) {
    if (!withTarget(1, 2)) return "error " + error;
    PendingSplit split{target, {}};
    std::string_view list = w[3];
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      std::size_t offset = 0;
      auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), offset);
      // Each item must be a whole positive number. An empty item, as in "5,,10", fails the parse,
      // and "0" is refused.
      if (ec != std::errc() || end != item.data() + item.size() || offset == 0) return "error bad offset list";
      split.offsets.push_back(offset);
      // The check comes after the push, so 64 offsets pass and the 65th is refused.
      if (split.offsets.size() > 64) return "error too many offsets";
      // A trailing comma, as in "5,", leaves an empty rest and ends the loop without error.
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    if (split.offsets.empty()) return "error bad offset list";
    m_splits.push_back(std::move(split));
    return "ok";
  }
  // The price must lie on the contract's tick grid. Resting orders of that code are matched at
  // once, and only that code is pushed.
  if (command == "price" && w.size() == 3) {
    const ContractSpec* contract = findContract(w[1]);
    if (contract == nullptr) return "error unknown code " + w[1];
    auto ticks = parsePriceTicks(*contract, w[2]);
    if (!ticks) return "error price not on the tick grid of " + w[1];
    m_market.setLast(contract->code, *ticks);
    m_engine.match(contract->code);
    publishCode(contract->code);
    return "ok " + contract->code + " " + formatTicks(*contract, *ticks);
  }
  if (command == "flood" && w.size() == 1) return floodStatus();
  // The rate must be digits only, from 1 to 10,000,000. The duration may be fractional.
  if (command == "flood" && w.size() == 3) {
    std::uint64_t rate = 0;
    double seconds = 0;
    auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), rate);
    if (ec != std::errc() || end != w[1].data() + w[1].size() || rate == 0 || rate > 10'000'000) {
      return "error bad rate";
    }
    try {
      seconds = std::stod(w[2]);
    } catch (const std::exception&) {
      return "error bad duration";
    }
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0 && seconds <= 600)) return "error bad duration";
    return startFlood(rate, seconds);
  }
  if (command == "last" && w.size() == 1) return lastPrices();
  // The flag is set before the interval check, so "sim on" with a zero interval still turns it on,
  // though the answer is an error.
  if (command == "sim" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    m_simulationOn = w[1] == "on";
    if (m_simulationOn && m_options.simIntervalMs <= 0) return "error started with --sim-interval-ms 0";
    return "ok";
  }
  if (command == "session" && w.size() == 2 && (w[1] == "open" || w[1] == "closed")) {
    m_engine.setSessionOpen(w[1] == "open");
    return "ok";
  }
  // The optional third word limits the list to one origin. The forgotten count comes first, so
  // that a short list is not mistaken for the whole day.
  if (command == "orders" && (w.size() == 2 || w.size() == 3)) {
    std::optional<OrderOrigin> origin;
    if (w.size() == 3) {
      origin = originFromName(w[2]);
      if (!origin) return "error unknown origin " + w[2];
    }
    // The engine keeps a bounded number of orders: say when older ones are gone.
    std::size_t forgotten = m_engine.forgottenOrders();
    return "ok " + (forgotten > 0 ? "forgotten=" + std::to_string(forgotten) + " " : std::string()) +
           listOrdersJson(m_engine, w[1], origin);
  }
  if (command == "rereport" && w.size() == 1) {
    // Every kept customer order's latest report again, as a gateway that
    // re-reports the day's orders after a reconnect does.
    return "ok " + std::to_string(reReportCustomerOrders(nullptr, false));
  }
  if (command == "mute-query" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    m_queryMuted = w[1] == "on";
    return "ok";
  }
  // One queued entry for each call, so two calls lose the next two new orders.
  if (command == "lose-order" && w.size() == 2) {
    m_loseNextOrder.push_back(w[1]);
    return "ok";
  }
  if (command == "password-verdict" && w.size() == 2) {
    // At most 8 characters, without '#' or '@', the characters that end a frame in the "#@"
    // framing.
    if (w[1].size() > 8 || w[1].find_first_of("#@") != std::string::npos) return "error bad verdict";
    m_nextPasswordVerdict = w[1];
    return "ok";
  }
  // Saves at once, outside the delayed save of markDirty.
  if (command == "save" && w.size() == 1) {
    if (m_statePath.empty()) return "error no state folder";
    std::string why;
    return saveState(m_statePath, m_engine, m_market, &why) ? "ok" : "error " + why;
  }
  return "error unknown command (try help)";
}

}  // namespace velmora::sandbox
