#include "client/gateway/message_cutter.h"

#include <algorithm>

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

void MessageCutter::dropFront(std::size_t n) {
  m_discardedBytes += n;
  m_buffer.drain(n);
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
      if (caret > 0) {
        // Replies in front of the frame go on before it; the text between
        // the last of them and the "^^" can never end, so it is dropped.
        std::size_t last = m_buffer.view().substr(0, caret).rfind(kTerminator);
        if (last != std::string_view::npos) {
          std::size_t end = last + kTerminator.size();
          sink(std::string_view(m_buffer.data(), end));
          m_buffer.drain(end);
          caret -= end;
        }
        if (caret > 0) dropFront(caret);
        m_noCaretBefore = m_noTildeBefore = m_noTerminatorBefore = 0;
      }
      std::size_t tilde = m_buffer.find(kLengthEnd, std::max(m_noTildeBefore, kFrameStart.size()));
      if (tilde == ByteBuffer::npos) {
        m_noTildeBefore = rescanFrom(m_buffer.size());
        break;
      }
      std::size_t header = tilde + kLengthEnd.size();
      std::size_t lengthText = tilde - kFrameStart.size();
      bool tooLarge = false;
      std::size_t length =
          leadingLength(std::string_view(m_buffer.data() + kFrameStart.size(), lengthText), m_limit, tooLarge);
      if (lengthText > kMaxLengthText || tooLarge || header > m_limit || length > m_limit - header) {
        // Only the bad header goes: what follows it may still be a message,
        // and the outcome must not depend on how the reads were cut.
        dropFront(header);
        if (m_buffer.empty()) break;
        continue;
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
  if (m_buffer.empty()) m_buffer.release();
}

}  // namespace velmora::gateway
