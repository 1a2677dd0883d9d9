/*
 * Writes shared connection states by role and forwards start-up poll flag changes, doing nothing
 * with flags when none were given.
 */
#include "client/gateway/decoders/decoder_effects_base.h"

namespace velmora::gateway {

// A role outside the four listed changes no state.
void DecoderEffectsBase::setConnectionState(StatusRole role, int state) {
  switch (role) {
    case kRoleTrade:
      m_states.trade = state;
      break;
    case kRoleQuery:
      m_states.query = state;
      break;
    case kRoleProxyTrade:
      m_states.proxyTrade = state;
      break;
    case kRoleProxyQuery:
      m_states.proxyQuery = state;
      break;
  }
}

void DecoderEffectsBase::clearReceivedFlags() {
  if (m_flags != nullptr) m_flags->clear();
}

void DecoderEffectsBase::setReceivedFlag(ReceivedFlag flag) {
  if (m_flags != nullptr) m_flags->set(flag);
}

}  // namespace velmora::gateway
