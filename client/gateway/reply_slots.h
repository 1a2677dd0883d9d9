#pragma once

#include <atomic>

#include "platform/messages.h"

namespace velmora::desk {

// Under which main-window message each kind of reply is delivered. A command
// sets its slot before it sends its request; the decoders read the slot at
// the moment they deliver. 0 means no receiver. Owned by the main window;
// any thread reads and writes them.
struct ReplySlots {
  std::atomic<int> orderReplyMessage{platform::toInt(platform::Msg::NewOrderReply)};       // 11092, 11093, 11094
  std::atomic<int> execReplyMessage{0};                                                    // never set
  std::atomic<int> orderListReplyMessage{platform::toInt(platform::Msg::AllOrdersReply)};  // 11095, 11096, 11101, 11113
  std::atomic<int> positionReplyMessage{platform::toInt(platform::Msg::PositionReply)};    // 11076
  std::atomic<int> summaryReplyMessage{platform::toInt(platform::Msg::SummaryReply)};      // 11077, 11100

  // Back to the values the main window starts with.
  void setStartValues() {
    orderReplyMessage = platform::toInt(platform::Msg::NewOrderReply);
    execReplyMessage = 0;
    orderListReplyMessage = platform::toInt(platform::Msg::AllOrdersReply);
    positionReplyMessage = platform::toInt(platform::Msg::PositionReply);
    summaryReplyMessage = platform::toInt(platform::Msg::SummaryReply);
  }
};

}  // namespace velmora::desk
