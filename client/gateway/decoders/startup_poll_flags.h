#pragma once

#include <atomic>

#include "client/gateway/decoders/decoder_steps.h"

namespace velmora::gateway {

// The query reader's received-flags: its decoder sets them, the start-up
// poll waits for them. Any thread.
struct StartupPollFlags {
  std::atomic<bool> summary{false};
  std::atomic<bool> positions{false};
  std::atomic<bool> orders{false};

  void clear() {
    summary = false;
    positions = false;
    orders = false;
  }
  void set(ReceivedFlag flag) {
    switch (flag) {
      case ReceivedFlag::Summary:
        summary = true;
        break;
      case ReceivedFlag::Positions:
        positions = true;
        break;
      case ReceivedFlag::Orders:
        orders = true;
        break;
    }
  }
  bool isSet(ReceivedFlag flag) const {
    switch (flag) {
      case ReceivedFlag::Positions:
        return positions;
      case ReceivedFlag::Orders:
        return orders;
      case ReceivedFlag::Summary:
        break;
    }
    return summary;
  }
};

}  // namespace velmora::gateway
