#include "client/gateway/message_cutter.h"

namespace velmora::gateway {

namespace {

constexpr std::string_view kFrameStart = "^^";
constexpr std::string_view kLengthEnd = "~~";
constexpr std::string_view kTerminator = "#@";

// Leading decimal digits; `tooLarge` once the value passes `cap`.
std::size_t leadingLength(std::string_view text, std::size_t cap, bool& tooLarge) {
  std::size_t value = 0;
  tooLarge = false;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    if (value > cap) {
      tooLarge = true;
      break;
    }
  }
  return value;
}

// Where the next scan may start: a pattern of two bytes may straddle the end.
std::size_t rescanFrom(std::size_t size) {
  return size == 0 ? 0 : size - 1;
}

}  // namespace

void MessageCutter::discardAll() {
  m_discardedBytes += m_buffer.size();
  m_buffer.release();
  m_noCaretBefore = m_noTildeBefore = m_noTerminatorBefore = 0;
}

void MessageCutter::feed(std::string_view bytes, const Sink& sink) {
  if (bytes.empty()) return;
  if (!m_buffer.append(bytes)) {
    m_discardedBytes += bytes.size();
    return;
  }
  for (;;) {
    std::size_t caret = m_buffer.find(kFrameStart, m_noCaretBefore);
    if (caret != ByteBuffer::npos) {
      std::size_t tilde = m_buffer.find(kLengthEnd, m_noTildeBefore);
      if (tilde == ByteBuffer::npos) {
        m_noTildeBefore = rescanFrom(m_buffer.size());
        break;
      }
      if (tilde < caret || tilde - caret - kFrameStart.size() > kMaxLengthText) {
        discardAll();
        return;
      }
      std::size_t header = tilde + kLengthEnd.size() - caret;
      bool tooLarge = false;
      std::size_t length = leadingLength(
          std::string_view(m_buffer.data() + caret + kFrameStart.size(), tilde - caret - kFrameStart.size()), m_limit,
          tooLarge);
      if (tooLarge || header > m_limit || length > m_limit - header) {
        discardAll();
        return;
      }
      if (caret > 0) {
        // Dropped with the frame anyway; dropping it now keeps the buffer
        // down to the frame itself.
        m_discardedBytes += caret;
        m_buffer.drain(caret);
        m_noCaretBefore = m_noTildeBefore = m_noTerminatorBefore = 0;
      }
      if (m_buffer.size() < header + length) break;
      sink(std::string_view(m_buffer.data() + header, length));
      m_buffer.drain(header + length);
    } else {
      m_noCaretBefore = rescanFrom(m_buffer.size());
      std::string_view rest = m_buffer.view().substr(m_noTerminatorBefore);
      std::size_t last = rest.rfind(kTerminator);
      if (last == std::string_view::npos) {
        m_noTerminatorBefore = rescanFrom(m_buffer.size());
        break;
      }
      std::size_t end = m_noTerminatorBefore + last + kTerminator.size();
      sink(std::string_view(m_buffer.data(), end));
      m_buffer.drain(end);
    }
    m_noCaretBefore = m_noTildeBefore = m_noTerminatorBefore = 0;
    if (m_buffer.empty()) {
      m_buffer.release();
      return;
    }
  }
  if (m_buffer.size() > m_limit) discardAll();
}

}  // namespace velmora::gateway
