/*
 * Feeds each reply of a cycle's texts into the depth book, notes outdated-client notices, then
 * sends one copy of the book for each non-empty cycle.
 */
#include "client/gateway/decoders/depth_decoder.h"

#include "client/records/text_ops.h"

namespace velmora::gateway {

DecoderSteps DepthDecoder::decodeCycle(std::span<const std::string_view> texts) {
  DecoderSteps steps;
  if (texts.empty()) return steps;
  for (std::string_view text : texts) {
    for (std::string_view reply : wire::replies(text)) {
      if (m_book.apply(reply) == market::DepthTextResult::StatusNotice) {
        steps.push_back(deliver(platform::Msg::OutdatedClient));
      }
    }
  }
  steps.push_back(deliver(platform::Msg::DepthBookUpdate, m_book));
  return steps;
}

}  // namespace velmora::gateway
