/*
 * Appends each chunk to one buffer and searches all of it, so a marker split across chunks is
 * still found. Refusal is checked before busy, and both before a complete reply. Each of these
 * outcomes, and an overflow past the limit, empties the buffer.
 */
#include "client/gateway/login_reply_collector.h"

namespace velmora::gateway {

LoginReplyCollector::Result LoginReplyCollector::feed(std::string_view bytes) {
  Result result;
  if (!m_buffer.append(bytes)) return result;
  if (m_buffer.find("loginresult@status:-1") != ByteBuffer::npos) {
    m_buffer.release();
    result.outcome = Outcome::kRefused;
  } else if (m_buffer.find("loginresult@status:-3") != ByteBuffer::npos) {
    m_buffer.release();
    result.outcome = Outcome::kBusy;
  } else if (m_buffer.find("&#@") != ByteBuffer::npos) {
    result.reply.assign(m_buffer.view());
    m_buffer.release();
    result.outcome = Outcome::kComplete;
  } else if (m_buffer.size() > m_limit) {
    m_buffer.release();
  }
  return result;
}

}  // namespace velmora::gateway
