#pragma once

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/i_decoder_effects.h"
#include "client/gateway/decoders/startup_poll_flags.h"
#include "client/gateway/desk_busy_state.h"

namespace velmora::gateway {

// The effects that need nothing but shared state: connection states, the
// desk's busy state and the start-up poll's flags. The connection side
// derives from it and adds the forced logout and the start-up poll.
// References are not owned and must outlive this object.
class DecoderEffectsBase : public IDecoderEffects {
 public:
  // `flags` may be null for readers without a start-up poll.
  DecoderEffectsBase(ConnectionStates& states, desk::DeskBusyState& desk, StartupPollFlags* flags)
      : m_states(states), m_desk(desk), m_flags(flags) {}

  void setConnectionState(StatusRole role, int state) override;
  void endDeskCommand() override { m_desk.take(desk::DeskState::Idle, false); }
  void takeInitialising() override { m_desk.take(desk::DeskState::Initialising, false); }
  void resetTicks() override { m_desk.resetTicks(); }
  void clearReceivedFlags() override;
  void setReceivedFlag(ReceivedFlag flag) override;

 private:
  ConnectionStates& m_states;
  desk::DeskBusyState& m_desk;
  StartupPollFlags* m_flags;
};

}  // namespace velmora::gateway
