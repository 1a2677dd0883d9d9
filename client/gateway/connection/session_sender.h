#pragma once

#include <memory>
#include <string>

#include "client/gateway/connection_lookup.h"
#include "client/gateway/network.h"

namespace velmora::gateway {

// What requests are handed to: the connection, but only while its session
// is open (logged in on the assigned server). A request in the reconnect
// window is refused here, so its caller reports it instead of taking a
// write the server would never answer for sent. Any thread.
class SessionSender final : public IMessageSender {
 public:
  explicit SessionSender(std::shared_ptr<CNetwork> network) : m_network(std::move(network)) {}
  bool send(const std::string& text) override { return m_network->sessionOpen() && m_network->send(text); }

 private:
  std::shared_ptr<CNetwork> m_network;
};

}  // namespace velmora::gateway
