#pragma once

#include <optional>
#include <string>

#include "client/desk/desk_settings.h"
#include "client/gateway/connection_lookup.h"
#include "client/gateway/connection_states.h"
#include "client/gateway/requests.h"
#include "client/market/contract_store.h"
#include "platform/hub.h"

namespace velmora::replenish {

// What a copy job reads and does outside the engine. Called on the workers'
// threads.
class ICopyBroker {
 public:
  virtual ~ICopyBroker() = default;
  // The category triple's board name of a code; nothing for an unknown code.
  virtual std::optional<std::string> boardOf(const std::string& code) const = 0;
  virtual market::MarketRules rulesOf(const std::string& code) const = 0;
  // The contract record's last price; nothing when the store has no record.
  virtual std::optional<std::string> lastPrice(const std::string& code) const = 0;
  virtual std::optional<market::OrderStateEntry> stateByRef(const std::string& clientRef) const = 0;
  virtual std::optional<market::OrderStateEntry> stateById(const std::string& orderNumber) const = 0;
  // Blocks until the GUI thread sent it (11119): 0 sent, non-zero not.
  virtual int placeOrder(const gateway::NewOrderRequest& request) = 0;
  // The cancel request on the proxy trade route: 0 sent.
  virtual int cancelOrder(const std::string& orderNumber) = 0;
  // Asks for the day's orders again, so that the order-state lookups know
  // orders of an earlier run by number. Does not wait.
  virtual void requestOrderStates() {}
  // The refusal of the desk's per-ticket limits ([limits] of Config.ini) for
  // an order of `code`; `price` empty for a market order. Nothing: within.
  virtual std::optional<std::string> limitRefusal(const std::string& code, const std::string& price,
                                                  const std::string& quantity) const = 0;
};

// The broker of the running client: the contract store, the hub's 11119 and
// the connection table. Orders and cancels go out only while the proxy trade
// connection is logged in: a request written to a connection whose login
// has not been answered yet is dropped by the server. `states` may be null
// (no such check). `limits` are the desk's ticket limits, which copies keep
// too. The references must outlive it.
class StoreCopyBroker final : public ICopyBroker {
 public:
  StoreCopyBroker(const market::ContractStore& store, platform::Hub& hub, const gateway::IConnectionLookup& lookup,
                  const gateway::ConnectionStates* states = nullptr, desk::DeskSettings limits = {})
      : m_store(store), m_hub(hub), m_lookup(lookup), m_states(states), m_limits(std::move(limits)) {}

  std::optional<std::string> boardOf(const std::string& code) const override;
  market::MarketRules rulesOf(const std::string& code) const override;
  std::optional<std::string> lastPrice(const std::string& code) const override;
  std::optional<market::OrderStateEntry> stateByRef(const std::string& clientRef) const override;
  std::optional<market::OrderStateEntry> stateById(const std::string& orderNumber) const override;
  int placeOrder(const gateway::NewOrderRequest& request) override;
  int cancelOrder(const std::string& orderNumber) override;
  void requestOrderStates() override;
  std::optional<std::string> limitRefusal(const std::string& code, const std::string& price,
                                          const std::string& quantity) const override;

 private:
  const market::ContractStore& m_store;
  platform::Hub& m_hub;
  const gateway::IConnectionLookup& m_lookup;
  const gateway::ConnectionStates* m_states;
  desk::DeskSettings m_limits;
};

}  // namespace velmora::replenish
