#pragma once

#include <vector>

#include "client/gateway/connection_states.h"
#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// What the decoders' actions do outside the decoders. Implemented by the
// connection side; called on the reader thread that decoded the message,
// in step order, never while the outlet holds a lock.
class IDecoderEffects {
 public:
  virtual ~IDecoderEffects() = default;

  virtual void setConnectionState(StatusRole role, int state) = 0;
  // Forced logout: stop the trade route, the query and the third
  // connection (ending their reconnection). Returns the roles of those that
  // exist, in the order trade (3), query (4), third (5).
  virtual std::vector<StatusRole> stopForForcedLogout() = 0;
  virtual void endDeskCommand() = 0;    // the desk takes Idle
  virtual void takeInitialising() = 0;  // the desk takes Initialising, no refusal box
  virtual void resetTicks() = 0;
  virtual void clearReceivedFlags() = 0;
  virtual void setReceivedFlag(ReceivedFlag flag) = 0;
  virtual void startStartupPoll() = 0;
};

}  // namespace velmora::gateway
