#include "client/gateway/connection/connection_readers.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "client/gateway/decoders/client_list_decoder.h"
#include "client/gateway/decoders/customer_order_decoder.h"
#include "client/gateway/decoders/depth_decoder.h"
#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/decoders/query_decoder.h"
#include "client/gateway/decoders/trade_decoder.h"
#include "client/gateway/market_congestion.h"
#include "client/gateway/requests.h"

namespace velmora::gateway {

namespace {

// The connection of a route, as the manager holds it.
std::shared_ptr<ManagedConnection> connectionOf(const ConnectionManager& m, std::optional<ConnectionKey> key) {
  return key ? m.connection(key->type, key->role) : nullptr;
}

std::shared_ptr<ManagedConnection> tradeRouteConnection(const ConnectionManager& m) {
  return connectionOf(m, tradeRouteKey(m));
}

std::shared_ptr<ManagedConnection> thirdConnectionOf(const ConnectionManager& m) {
  return connectionOf(m, thirdConnectionKey(m));
}

}  // namespace

struct ConnectionReaders::Reader {
  std::function<void(Reader&)> cycle;
  // Rung by the connection when messages arrive; also carries the stop.
  std::shared_ptr<platform::WakeEvent> wake = std::make_shared<platform::WakeEvent>();
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool nextCycleAtOnce = false;
  std::thread thread;
};

class ConnectionReaders::Effects final : public DecoderEffectsBase {
 public:
  Effects(ConnectionReaders& owner)
      : DecoderEffectsBase(owner.m_context.states, owner.m_context.desk, &owner.m_pollFlags), m_owner(owner) {}

  std::vector<StatusRole> stopForForcedLogout() override {
    const auto& m = m_owner.m_context.manager;
    std::vector<StatusRole> stopped;
    auto stopRole = [&](const std::shared_ptr<ManagedConnection>& c, StatusRole role) {
      if (!c) return;
      c->stop();
      stopped.push_back(role);
    };
    stopRole(tradeRouteConnection(m), kRoleTrade);
    stopRole(m.connection(kTypeQuery, kRoleNameQuery), kRoleQuery);
    stopRole(thirdConnectionOf(m), kRoleProxyTrade);
    return stopped;
  }

  void startStartupPoll() override {
    if (m_owner.m_poll) m_owner.m_poll->start();
  }

 private:
  ConnectionReaders& m_owner;
};

ConnectionReaders::ConnectionReaders(Context context) : m_context(std::move(context)) {
  m_effects = std::make_unique<Effects>(*this);
  m_outlet = std::make_unique<DecoderOutlet>(m_context.hub, m_context.replySlots, *m_effects);
}

ConnectionReaders::~ConnectionReaders() {
  for (auto& r : m_readers) r->wake->stop();
  if (m_poll) m_poll->stop();
  for (auto& r : m_readers) {
    if (r->thread.joinable()) r->thread.join();
  }
}

void ConnectionReaders::launch(const std::shared_ptr<ManagedConnection>& connection,
                               std::function<void(Reader&)> cycle) {
  auto reader = std::make_unique<Reader>();
  reader->cycle = std::move(cycle);
  Reader* r = reader.get();
  connection->network()->addWakeEvent(r->wake);
  // The pause bounds how late a lost connection is noticed; data wakes the
  // reader at once, and whatever queued meanwhile is taken in one cycle.
  const auto pause = m_context.timings.readerCycle;
  r->thread = std::thread([r, pause] {
    while (!r->wake->stopped()) {
      r->nextCycleAtOnce = false;
      r->cycle(*r);
      if (!r->nextCycleAtOnce && r->wake->wait(pause)) break;
    }
    std::lock_guard lock(r->mutex);
    r->done = true;
    r->ended.notify_all();
  });
  m_readers.push_back(std::move(reader));
}

void ConnectionReaders::start(const ProfileFields& profile, bool quoteOnly) {
  auto& c = m_context;

  // 1. Market data: quotes and contract lists.
  int connectionId = 0;
  for (const auto& record : profile.servers(kTypeMarketData)) {
    auto connection = c.manager.connection(kTypeMarketData, record.role());
    if (!connection) continue;
    auto decoder = std::make_shared<MarketDecoder>(++connectionId);
    connection->network()->setBacklogBound(c.timings.marketBacklogBytes);
    auto congestion = std::make_shared<CongestionReport>(connectionId);
    launch(connection, [this, connection, decoder, congestion](Reader&) {
      if (!connection->isConnected() && !decoder->stale()) m_outlet->apply(decoder->connectionDown());
      auto queue = connection->network()->takeQueue();
      std::vector<StampedText> texts;
      texts.reserve(queue.size());
      for (const auto& m : queue) texts.push_back({m.stamp, m.text});
      m_outlet->apply(decoder->decodeCycle(texts));
      if (auto change = congestion->update(*connection->network())) {
        m_context.hub.send(platform::Msg::MarketCongestion, *change);
      }
    });
  }

  // 2. Depth: every message goes to the book, one 11056 per cycle.
  for (const auto& record : profile.servers(kTypeDepth)) {
    auto connection = c.manager.connection(kTypeDepth, record.role());
    if (!connection) continue;
    auto decoder = std::make_shared<DepthDecoder>();
    // The books say which market's connection they came from.
    decoder->book().connectionText = record.role();
    launch(connection, [this, connection, decoder](Reader& reader) {
      auto queue = connection->network()->takeQueue();
      if (!connection->isConnected()) decoder->reset();
      if (queue.empty()) return;
      std::vector<std::string_view> texts;
      texts.reserve(queue.size());
      for (const auto& m : queue) texts.emplace_back(m.text);
      m_outlet->apply(decoder->decodeCycle(texts));
      reader.nextCycleAtOnce = true;
    });
  }

  if (quoteOnly) return;

  // Trade, customer-order, query and client-list readers share one loop.
  auto textReader = [this](std::shared_ptr<ManagedConnection> connection, std::atomic<int>& state, int role,
                           bool reportsLoss, std::function<DecoderSteps(std::string_view, int)> decode) {
    auto seenConnects = std::make_shared<int>(0);
    launch(connection, [this, connection, &state, role, reportsLoss, decode, seenConnects](Reader&) {
      auto lost = [&] {
        state = kLost;
        if (reportsLoss) m_context.hub.send(platform::Msg::ConnectionState, role, kLost);
      };
      // Read before the queue: a new connection is counted before any of
      // its bytes are queued.
      int connects = connection->network()->linkStats().connects;
      bool reconnected = *seenConnects != 0 && connects != *seenConnects;
      *seenConnects = connects;
      if (connection->isConnected()) {
        // A loss and reconnect between two cycles is still a loss: what was
        // pushed meanwhile is gone, and the re-login must be seen as one.
        if (reconnected && state == kLoggedIn) lost();
        int before = state.load();
        for (const auto& m : connection->network()->takeQueue()) m_outlet->apply(decode(m.text, state.load()));
        if (before == kLost && state == kLoggedIn) loggedInAgain(role);
      } else if (state == kLoggedIn) {
        lost();
      }
    });
  };

  for (std::size_t i = 0; i < profile.servers(kTypeTrade).size(); ++i) {
    if (auto connection = tradeRouteConnection(c.manager)) {
      textReader(connection, c.states.trade, kRoleTrade, true, decodeTradeMessage);
    }
  }
  for (std::size_t i = 0; i < profile.servers(kTypeQuery).size(); ++i) {
    auto connection = c.manager.connection(kTypeQuery, kRoleNameQuery);
    if (!connection) continue;
    if (!m_poll) {
      m_poll = std::make_unique<StartupPoll>(StartupPoll::Context{c.manager, c.replySlots, c.desk, c.states,
                                                                  m_pollFlags, c.timings, c.prepareOrderTables});
    }
    textReader(connection, c.states.query, kRoleQuery, true, decodeQueryMessage);
  }
  if (auto third = thirdConnectionOf(c.manager)) {
    textReader(third, c.states.proxyTrade, kRoleProxyTrade, true, decodeCustomerOrderMessage);
  }
  for (std::size_t i = 0; i < profile.servers(kTypeProxyQuery).size(); ++i) {
    auto connection = c.manager.connection(kTypeProxyQuery, kRoleNameProxyQuery);
    if (!connection) continue;
    textReader(connection, c.states.proxyQuery, kRoleProxyQuery, false,
               [](std::string_view text, int) { return decodeClientListMessage(text); });
  }
}

void ConnectionReaders::loggedInAgain(int role) {
  if (role == kRoleProxyTrade || role == kRoleProxyQuery) {
    // Customer reports pushed while the third connection was down never
    // come again: ask for the day's customer orders once both the third
    // connection and the proxy query connection are back. The console
    // merges them; the copy ledger keeps a fill from being copied twice.
    if (role == kRoleProxyTrade) m_customerOrdersWanted = true;
    const auto& states = m_context.states;
    if (states.proxyTrade == kLoggedIn && states.proxyQuery == kLoggedIn && m_customerOrdersWanted.exchange(false)) {
      sendCustomerOrders(m_context.manager);
    }
    return;
  }
  if (role != kRoleTrade) return;
  // Reports pushed while the trade connection was down never come again:
  // the query server gives the day's orders (and the positions and funds)
  // as after a query login. Without the query server, its own login will.
  if (!m_poll || m_context.states.query != kLoggedIn) return;
  DecoderSteps steps;
  steps.push_back(act(ActionKind::EndDeskCommand));
  steps.push_back(act(ActionKind::TakeInitialising));
  steps.push_back(act(ActionKind::ClearReceivedFlags));
  steps.push_back(act(ActionKind::StartStartupPoll));
  m_outlet->apply(steps);
}

bool ConnectionReaders::stop(std::chrono::milliseconds bound) {
  for (auto& r : m_readers) r->wake->stop();
  if (m_poll) m_poll->requestStop();
  auto deadline = std::chrono::steady_clock::now() + bound;
  bool all = true;
  for (auto& r : m_readers) {
    std::unique_lock lock(r->mutex);
    if (!r->ended.wait_until(lock, deadline, [&] { return r->done; })) all = false;
  }
  if (all) {
    for (auto& r : m_readers) {
      if (r->thread.joinable()) r->thread.join();
    }
    if (m_poll) m_poll->stop();
  }
  return all;
}

}  // namespace velmora::gateway
