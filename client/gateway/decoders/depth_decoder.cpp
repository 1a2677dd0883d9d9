#include "client/gateway/decoders/depth_decoder.h"

namespace velmora::gateway {

DecoderSteps DepthDecoder::decodeCycle(std::span<const std::string_view> texts) {
  DecoderSteps steps;
  if (texts.empty()) return steps;
  for (std::string_view text : texts) {
    if (m_book.apply(text) == market::DepthTextResult::StatusNotice) {
      steps.push_back(deliver(platform::Msg::OutdatedClient));
    }
  }
  steps.push_back(deliver(platform::Msg::DepthBookUpdate, m_book));
  return steps;
}

}  // namespace velmora::gateway
