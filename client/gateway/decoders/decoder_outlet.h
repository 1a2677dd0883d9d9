#pragma once

#include "client/gateway/decoders/decoder_steps.h"
#include "client/gateway/decoders/i_decoder_effects.h"
#include "client/gateway/decoders/quote_batch_pool.h"
#include "client/gateway/reply_slots.h"
#include "platform/hub.h"

namespace velmora::gateway {

// Carries out a decoder's steps in order on the reader thread: deliveries
// go to the main window through the hub's one queue (so records reach the
// GUI in the order decoded), actions go to the effects. Deliveries wait for
// their handlers, except quote batches of a kind the hub hands over per
// frame: those go as copies from the outlet's pool, and the reader goes on
// at once. When the copies the GUI thread has not yet read are at the
// pool's bound, a batch waits for its handler like any other delivery. A slot delivery
// uses the slot's value at the moment it is sent; a slot holding 0 has no
// receiver and the delivery is dropped. A forced logout sets each stopped
// connection's state to 2, then sends 11102 (role, 2) for each in order.
// Readers on several threads may share one outlet. The hub, replySlots and effects are not owned and must outlive it.
class DecoderOutlet {
 public:
  DecoderOutlet(platform::Hub& hub, const desk::ReplySlots& replySlots, IDecoderEffects& effects)
      : m_hub(hub), m_slots(replySlots), m_effects(effects) {}

  void apply(const DecoderSteps& steps);

 private:
  void send(const Delivery& delivery);
  void sendQuotes(platform::Msg message, const market::QuoteBatch& batch, const Delivery& delivery);
  void run(const DecoderAction& action);
  int messageNumber(const Delivery& delivery) const;

  platform::Hub& m_hub;
  const desk::ReplySlots& m_slots;
  IDecoderEffects& m_effects;
  QuoteBatchPool m_batches;
};

}  // namespace velmora::gateway
