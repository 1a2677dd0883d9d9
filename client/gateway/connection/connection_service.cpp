/*
 * Holds the account's connection manager and its readers. build hands the manager the profile's
 * fields, plus callbacks that read the credentials and the gateway address at each call.
 * startReaders creates the readers once, over that manager and the shared context. The destructor
 * stops every connection before dropping the readers.
 */
#include "client/gateway/connection/connection_service.h"

#include "client/gateway/login_gateway.h"
#include "client/gateway/user_profile.h"

namespace velmora::gateway {

ConnectionService::ConnectionService(Context context) : m_context(std::move(context)), m_manager(m_context.timings) {}

ConnectionService::~ConnectionService() {
  m_manager.stopAll();
  m_readers.reset();
}

void ConnectionService::build(bool quoteOnly) {
  m_quoteOnly = quoteOnly;
  auto credentials = [] {
    auto& profile = UserProfile::instance();
    auto fields = profile.fields();
    return ManagedConnection::Credentials{fields.userName, profile.password(), fields.rangeCode};
  };
  m_manager.build(UserProfile::instance().fields(), quoteOnly, credentials, [] { return loginGateway(); });
}

void ConnectionService::startReaders() {
  // Repeated calls keep the first readers.
  if (m_readers) return;
  m_readers = std::make_unique<ConnectionReaders>(
      ConnectionReaders::Context{m_context.hub, m_manager, m_context.replySlots, m_context.desk, m_context.states,
                                 m_context.timings, m_context.prepareOrderTables});
  m_readers->start(UserProfile::instance().fields(), m_quoteOnly);
}

bool ConnectionService::stopReaders() {
  // No readers means nothing to wait on, so the stop counts as done.
  return m_readers ? m_readers->stop(m_context.timings.readerStopBound) : true;
}

void ConnectionService::stopAll() {
  m_manager.stopAll();
}

bool ConnectionService::hasThirdConnection() const {
  return static_cast<bool>(thirdConnection(m_manager));
}

}  // namespace velmora::gateway
