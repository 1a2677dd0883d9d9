#pragma once

#include <span>
#include <string_view>

#include "client/gateway/decoders/decoder_steps.h"
#include "client/records/depth_book.h"

namespace velmora::gateway {

// The depth reader's side of one depth connection: its book and the
// messages of each reader cycle. Used by that reader thread only.
class DepthDecoder {
 public:
  // Applies each text to the book ("status:-2" gives 11120; a refused
  // re-login, "status:-1", gives nothing);
  // when any text arrived, ends with one 11056 (Msg::DepthBookUpdate)
  // carrying a copy of the book.
  DecoderSteps decodeCycle(std::span<const std::string_view> texts);

  // The connection is not started: the book goes back to empty levels.
  void reset() { m_book.reset(); }

  market::DepthBook& book() { return m_book; }
  const market::DepthBook& book() const { return m_book; }

 private:
  market::DepthBook m_book;
};

}  // namespace velmora::gateway
