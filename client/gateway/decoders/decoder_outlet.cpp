/*
 * Runs a decoder's step list on the reader thread: deliveries become hub messages, with a slot's
 * number read only at send time, and actions go to the effects object.
 */
#include "client/gateway/decoders/decoder_outlet.h"

namespace velmora::gateway {

// Steps run strictly in list order, so an action between two deliveries takes effect after the
// first is sent and before the second.
void DecoderOutlet::apply(const DecoderSteps& steps) {
  for (const DecoderStep& step : steps) {
    if (const auto* delivery = std::get_if<Delivery>(&step)) {
      send(*delivery);
    } else {
      run(std::get<DecoderAction>(step));
    }
  }
}

// A slot's value is loaded now, not when the step was built; a slot holding 0 gives 0, and send
// then drops the delivery.
int DecoderOutlet::messageNumber(const Delivery& delivery) const {
  switch (delivery.slot) {
    case ReplySlot::None:
      return platform::toInt(delivery.message);
    case ReplySlot::OrderReply:
      return m_slots.orderReplyMessage.load();
    case ReplySlot::OrderListReply:
      return m_slots.orderListReplyMessage.load();
    case ReplySlot::PositionReply:
      return m_slots.positionReplyMessage.load();
    case ReplySlot::SummaryReply:
      return m_slots.summaryReplyMessage.load();
    case ReplySlot::ExecReply:
      return m_slots.execReplyMessage.load();
  }
  // Reached only for a slot value outside the enum; the 0 makes send drop the delivery.
  return 0;
}

void DecoderOutlet::send(const Delivery& delivery) {
  const int number = messageNumber(delivery);
  if (number == 0) return;
  const auto message = static_cast<platform::Msg>(number);
  // A payload with no record goes with wparam and lparam only; quote batches take the copying
  // path; every other record goes with its payload.
  std::visit(
      [&](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          m_hub.send(message, delivery.wparam, delivery.lparam);
        } else if constexpr (std::is_same_v<T, market::QuoteBatch>) {
          sendQuotes(message, payload, delivery);
        } else {
          m_hub.send(message, payload, delivery.wparam, delivery.lparam);
        }
      },
      delivery.payload);
}

void DecoderOutlet::sendQuotes(platform::Msg message, const market::QuoteBatch& batch, const Delivery& delivery) {
  // The batch points into the decoder, which reuses that memory next cycle.
  if (m_hub.handsOver(message)) {
    // When the hub hands this kind over, a pooled copy goes through sendKept and the reader does
    // not wait; if the pool gives no copy, the batch falls through to a waiting send of the
    // decoder's own memory.
    if (auto copy = m_batches.copy(batch)) {
      m_hub.sendKept(message, *copy, copy, delivery.wparam, delivery.lparam);
      return;
    }
  }
  m_hub.send(message, batch, delivery.wparam, delivery.lparam);
}

void DecoderOutlet::run(const DecoderAction& action) {
  switch (action.kind) {
    case ActionKind::SetConnectionState:
      m_effects.setConnectionState(static_cast<StatusRole>(action.role), action.state);
      break;
    case ActionKind::ForcedLogout: {
      // Every stopped role's state is set before any notice is sent, so a handler reading states
      // already sees all of them forced out.
      const std::vector<StatusRole> stopped = m_effects.stopForForcedLogout();
      for (StatusRole role : stopped) m_effects.setConnectionState(role, kForcedOut);
      for (StatusRole role : stopped) m_hub.send(platform::Msg::ConnectionState, role, kForcedOut);
      break;
    }
    case ActionKind::EndDeskCommand:
      m_effects.endDeskCommand();
      break;
    case ActionKind::TakeInitialising:
      m_effects.takeInitialising();
      break;
    case ActionKind::ResetTicks:
      m_effects.resetTicks();
      break;
    case ActionKind::ClearReceivedFlags:
      m_effects.clearReceivedFlags();
      break;
    case ActionKind::SetReceivedFlag:
      m_effects.setReceivedFlag(action.flag);
      break;
    case ActionKind::StartStartupPoll:
      m_effects.startStartupPoll();
      break;
  }
}

}  // namespace velmora::gateway
