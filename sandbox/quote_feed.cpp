// Market data and depth: the welcome after a re-login (contract list, then a
// full quote), and the pushes of every step of the simulated market.
#include <chrono>

#include "sandbox/brokerage.h"

namespace velmora::sandbox {

namespace {

// The first full quote follows the contract list after a pause, so that a
// client reading "#@"-ended pushes gets the list in a read of its own.
constexpr auto kWelcomePause = std::chrono::milliseconds(50);
// Every this many steps the pushes carry open, previous close and session times again.
constexpr std::uint64_t kFullQuoteEvery = 50;

std::string marketQuotes(const Market& market, const std::string& marketCode, bool full) {
  std::string text;
  for (const auto* c : contractsOf(marketCode)) {
    if (const QuoteState* q = market.quote(c->code)) text += replies::quotePush(*c, *q, full);
  }
  return text;
}

}  // namespace

void Brokerage::welcomeMarket(Connection& connection) {
  const MarketSpec* market = findMarket(connection.market());
  if (market == nullptr) return;
  send(connection, replies::reloginAccepted(connection.session().account));
  send(connection, replies::contractList(*market));
  connection.later(kWelcomePause, [this](Connection& c) { send(c, marketQuotes(m_market, c.market(), true)); });
}

void Brokerage::welcomeDepth(Connection& connection) {
  send(connection, replies::reloginAccepted(connection.session().account));
  connection.later(kWelcomePause, [this](Connection& c) {
    const ContractSpec* main = mainContractOf(c.market());
    const QuoteState* q = main ? m_market.quote(main->code) : nullptr;
    if (q != nullptr) send(c, replies::depthPush(*main, *q));
  });
}

void Brokerage::scheduleQuotes() {
  m_quoteTimer.expires_after(std::chrono::milliseconds(m_options.quoteIntervalMs));
  m_quoteTimer.async_wait([this](asio::error_code ec) {
    if (ec || m_shutDown) return;
    if (!m_quotesPaused) {
      m_market.step();
      ++m_quoteSteps;
      for (const auto& c : contracts()) m_engine.match(c.code);
      publishQuotes(m_quoteSteps % kFullQuoteEvery == 0);
    }
    scheduleQuotes();
  });
}

void Brokerage::publishQuotes(bool full) {
  for (const auto& m : markets()) {
    auto listeners = connectionsWhere(Target{ServerRole::Market, m.code, ""}, true);
    if (!listeners.empty()) {
      std::string text = marketQuotes(m_market, m.code, full);
      for (auto& c : listeners) send(*c, text);
    }
    const ContractSpec* main = mainContractOf(m.code);
    auto depth = connectionsWhere(Target{ServerRole::Depth, m.code, ""}, true);
    if (main != nullptr && !depth.empty()) {
      std::string text = replies::depthPush(*main, *m_market.quote(main->code));
      for (auto& c : depth) send(*c, text);
    }
  }
}

void Brokerage::publishCode(const std::string& code) {
  const ContractSpec* contract = findContract(code);
  const QuoteState* q = m_market.quote(code);
  if (contract == nullptr || q == nullptr) return;
  std::string text = replies::quotePush(*contract, *q, false);
  for (auto& c : connectionsWhere(Target{ServerRole::Market, contract->market, ""}, true)) send(*c, text);
  if (contract->main) {
    std::string depth = replies::depthPush(*contract, *q);
    for (auto& c : connectionsWhere(Target{ServerRole::Depth, contract->market, ""}, true)) send(*c, depth);
  }
}

}  // namespace velmora::sandbox

namespace velmora::sandbox {

namespace {
constexpr auto kFloodTick = std::chrono::milliseconds(1);
}  // namespace

std::string Brokerage::startFlood(std::uint64_t quotesPerSecond, double seconds) {
  using Clock = std::chrono::steady_clock;
  m_flood.quotesPerSecond = quotesPerSecond;
  m_flood.start = Clock::now();
  m_flood.end = m_flood.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  m_flood.sent = 0;
  m_flood.skipped = 0;
  bool wasRunning = m_flood.running;
  m_flood.running = true;
  if (!wasRunning) floodTick();
  return "ok";
}

// Catches up with the rate by wall time, so that a slow tick is made good by
// the next one (up to 10 ms worth); each market's pushes of one tick go out
// as one message.
void Brokerage::floodTick() {
  using Clock = std::chrono::steady_clock;
  if (m_shutDown || !m_flood.running) return;
  auto now = std::min(Clock::now(), m_flood.end);
  double elapsed = std::chrono::duration<double>(now - m_flood.start).count();
  auto due = static_cast<std::uint64_t>(elapsed * static_cast<double>(m_flood.quotesPerSecond)) - m_flood.skipped;
  // A sandbox that cannot keep up (a sanitizer build) skips what it is late
  // with rather than stalling its other servers behind one huge batch.
  const std::uint64_t catchUpLimit = std::max<std::uint64_t>(m_flood.quotesPerSecond / 100, contracts().size());
  if (due > m_flood.sent + catchUpLimit) {
    m_flood.skipped += due - m_flood.sent - catchUpLimit;
    due = m_flood.sent + catchUpLimit;
  }
  const std::size_t perStep = contracts().size();
  if (due > m_flood.sent + perStep) {
    std::uint64_t steps = (due - m_flood.sent) / perStep;
    std::map<std::string, std::string> texts;
    for (std::uint64_t i = 0; i < steps; ++i) {
      m_market.step();
      for (const auto& m : markets()) texts[m.code] += marketQuotes(m_market, m.code, false);
    }
    ++m_quoteSteps;
    // Working orders meet the flood's prices once a tick, not once a step.
    for (const auto& c : contracts()) m_engine.match(c.code);
    m_flood.sent += steps * perStep;
    for (const auto& [market, text] : texts) {
      for (auto& c : connectionsWhere(Target{ServerRole::Market, market, ""}, true)) send(*c, text);
    }
  }
  if (Clock::now() >= m_flood.end) {
    m_flood.running = false;
    return;
  }
  m_floodTimer.expires_after(kFloodTick);
  m_floodTimer.async_wait([this](asio::error_code ec) {
    if (!ec) floodTick();
  });
}

std::string Brokerage::floodStatus() const {
  return std::string("ok ") + (m_flood.running ? "running" : "idle") + " sent=" + std::to_string(m_flood.sent);
}

std::string Brokerage::lastPrices() const {
  std::string text = "ok";
  for (const auto& c : contracts()) {
    if (const QuoteState* q = m_market.quote(c.code)) text += " " + c.code + "=" + formatTicks(c, q->last);
  }
  return text;
}

}  // namespace velmora::sandbox
