#include "client/gateway/message_cutter.h"

namespace velmora::gateway {

namespace {

constexpr std::string_view kFrameStart = "^^";
constexpr std::size_t kPair = 2;  // every delimiter is two bytes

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

std::size_t findPairIn(std::string_view text, std::size_t from, char first, char second) {
  if (from >= text.size()) return std::string_view::npos;
  const char* hit = findPair(text.data() + from, text.data() + text.size(), first, second);
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(hit - text.data());
}

// End of the run of "#@"-ended replies at the front of `text`: behind its
// last "#@", or behind the first "#@" that a frame follows directly; npos
// while the first reply is unfinished.
std::size_t replyRunEnd(std::string_view text) {
  std::size_t end = std::string_view::npos;
  for (std::size_t hit = findPairIn(text, 0, '#', '@'); hit != std::string_view::npos;
       hit = findPairIn(text, end, '#', '@')) {
    end = hit + kPair;
    if (text.substr(end).starts_with(kFrameStart)) break;
  }
  return end;
}

}  // namespace

void MessageCutter::discardAll() {
  m_discardedBytes += m_buffer.size();
  m_buffer.release();
  m_frameEnd = 0;
}

std::size_t MessageCutter::cut(std::string_view window, const Sink& sink) {
  std::size_t pos = 0;
  m_frameEnd = 0;
  while (pos < window.size()) {
    std::string_view rest = window.substr(pos);
    if (!rest.starts_with(kFrameStart)) {
      // A lone "^" may become a frame start with the next read.
      if (rest == "^") return pos;
      std::size_t end = replyRunEnd(rest);
      if (end == std::string_view::npos) return pos;
      sink(rest.substr(0, end));
      pos += end;
      continue;
    }
    std::size_t tilde = findPairIn(rest, kPair, '~', '~');
    if (tilde == std::string_view::npos) return pos;
    std::size_t header = tilde + kPair;
    std::size_t lengthText = tilde - kPair;
    bool tooLarge = false;
    std::size_t length = leadingLength(rest.substr(kPair, lengthText), m_limit, tooLarge);
    if (lengthText > kMaxLengthText || tooLarge || header > m_limit || length > m_limit - header) {
      // Only the bad header goes: what follows it may still be a message,
      // and the outcome must not depend on how the reads were cut.
      m_discardedBytes += header;
      pos += header;
      continue;
    }
    if (rest.size() < header + length) {
      m_frameEnd = header + length;
      return pos;
    }
    sink(rest.substr(header, length));
    pos += header + length;
  }
  return pos;
}

MessageCutter::Prefix MessageCutter::completingPrefix(std::string_view bytes) const {
  std::string_view held = m_buffer.view();
  const char lastHeld = held.back();
  if (held.starts_with(kFrameStart)) {
    if (m_frameEnd > 0) {
      std::size_t missing = m_frameEnd - held.size();
      return missing <= bytes.size() ? Prefix{missing, true} : Prefix{bytes.size(), false};
    }
    // The header waits for its "~~", which may straddle the reads.
    if (held.size() > kPair && lastHeld == '~' && bytes[0] == '~') return {1, true};
    std::size_t tilde = findPairIn(bytes, 0, '~', '~');
    return tilde == std::string_view::npos ? Prefix{bytes.size(), false} : Prefix{tilde + kPair, true};
  }
  if (held == "^" && bytes[0] == '^') return {1, true};
  // A reply waits for its "#@"; nothing inside it starts a frame.
  if (lastHeld == '#' && bytes[0] == '@') return {1, true};
  std::size_t terminator = findPairIn(bytes, 0, '#', '@');
  if (terminator != std::string_view::npos) return {terminator + kPair, true};
  return {bytes.size(), false};
}

void MessageCutter::feed(std::string_view bytes, const Sink& sink) {
  while (!bytes.empty() && !m_buffer.empty()) {
    Prefix prefix = completingPrefix(bytes);
    if (!m_buffer.append(bytes.data(), prefix.length)) {
      m_discardedBytes += bytes.size();
      return;
    }
    bytes.remove_prefix(prefix.length);
    if (prefix.completes) m_buffer.drain(cut(m_buffer.view(), sink));
  }
  if (!bytes.empty()) {
    bytes.remove_prefix(cut(bytes, sink));
    if (!bytes.empty() && !m_buffer.append(bytes)) {
      m_discardedBytes += bytes.size();
      m_frameEnd = 0;
    }
  }
  if (m_buffer.size() > m_limit) discardAll();
  if (m_buffer.empty()) m_buffer.release();
}

}  // namespace velmora::gateway
