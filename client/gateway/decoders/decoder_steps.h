#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "client/records/contract_list.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"
#include "client/records/records.h"
#include "platform/messages.h"

// What a decoder wants done for one message (or one reader cycle): a list
// of steps, carried out strictly in order by DecoderOutlet. Decoders are
// pure: they only build steps and update their own state.
namespace velmora::gateway {

// The main-window slot whose current value is the message number of a
// delivery (read when it is sent). None: the delivery names its number.
enum class ReplySlot { None, OrderReply, OrderListReply, PositionReply, SummaryReply, ExecReply };

// No record (std::monostate) stands for the design's "wparam 0": the end of
// a position reply, an empty order list.
using DeliveryPayload = std::variant<std::monostate, OrderInfo, UserOrderRow, PositionResult, SummaryResult,
                                     SubmittedOrdersPage, ExecOrdersResult, PasswordChangeReply, CustomerListText,
                                     market::QuoteBatch, market::ContractList, market::DepthBook>;

// One record (or notice) for the main window.
struct Delivery {
  platform::Msg message{};  // used when slot is None
  ReplySlot slot = ReplySlot::None;
  DeliveryPayload payload;
  std::intptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

enum class ReceivedFlag { Summary, Positions, Orders };

enum class ActionKind {
  SetConnectionState,  // role, state
  ForcedLogout,        // stop trade route, query and third connection; each stopped one goes to state 2
  EndDeskCommand,      // the desk takes Idle
  TakeInitialising,    // the desk takes Initialising without a refusal box
  ResetTicks,          // the desk's time-out starts again
  ClearReceivedFlags,  // the start-up poll's three flags
  SetReceivedFlag,     // flag
  StartStartupPoll,
};

struct DecoderAction {
  ActionKind kind{};
  int role = 0;
  int state = 0;
  ReceivedFlag flag = ReceivedFlag::Summary;
};

using DecoderStep = std::variant<Delivery, DecoderAction>;
using DecoderSteps = std::vector<DecoderStep>;

inline Delivery deliver(platform::Msg message, DeliveryPayload payload = {}, std::intptr_t wparam = 0,
                        std::intptr_t lparam = 0) {
  return Delivery{message, ReplySlot::None, std::move(payload), wparam, lparam};
}

inline Delivery deliverToSlot(ReplySlot slot, DeliveryPayload payload = {}, std::intptr_t wparam = 0,
                              std::intptr_t lparam = 0) {
  return Delivery{platform::Msg{}, slot, std::move(payload), wparam, lparam};
}

inline DecoderAction act(ActionKind kind) {
  return DecoderAction{kind, 0, 0, ReceivedFlag::Summary};
}
inline DecoderAction setConnectionState(int role, int state) {
  return DecoderAction{ActionKind::SetConnectionState, role, state, ReceivedFlag::Summary};
}
inline DecoderAction setReceivedFlag(ReceivedFlag flag) {
  return DecoderAction{ActionKind::SetReceivedFlag, 0, 0, flag};
}

}  // namespace velmora::gateway
