/*
 * Implements the connection byte buffer: bytes are appended at the back, consumed from the front
 * by advancing m_misalignment, and searched for delimiters. Before allocating, append tries to
 * reuse the free space in front by sliding the data down. Only when the data cannot fit the block
 * does it allocate a doubled block, so a drain-then-append cycle usually avoids allocation.
 */
#include "client/gateway/byte_buffer.h"

#include <cstring>
#include <new>

namespace velmora::gateway {

bool ByteBuffer::append(const char* bytes, std::size_t n) {
  if (n == 0) return true;
  // Refuses a length whose sum with the current size would overflow size_t.
  if (n > npos - m_size) return false;
  std::size_t needed = m_size + n;
  // Example: capacity 256, misalignment 200, size 40, appending 30: 270 passes the end, but needed
  // 70 fits the block, so the 40 bytes slide to the start.
  if (m_misalignment + needed > m_capacity) {
    if (needed <= m_capacity) {
      std::memmove(m_alloc.get(), data(), m_size);
      m_misalignment = 0;
    } else {
      // Growth starts from the larger of the current capacity and 256 and doubles; needing 600
      // from empty goes 256, 512, 1024.
      std::size_t capacity = m_capacity > kInitialCapacity ? m_capacity : kInitialCapacity;
      while (capacity < needed) {
        // Stops before a doubling could overflow, leaving the buffer unchanged.
        if (capacity > npos / 2) return false;
        capacity *= 2;
      }
      std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
      if (!grown) return false;
      if (m_size > 0) std::memcpy(grown.get(), data(), m_size);
      m_alloc = std::move(grown);
      m_capacity = capacity;
      m_misalignment = 0;
    }
  }
  std::memcpy(m_alloc.get() + m_misalignment + m_size, bytes, n);
  m_size = needed;
  return true;
}

void ByteBuffer::drain(std::size_t n) {
  // Draining everything also resets the start, so the next append can use the whole block without
  // sliding.
  if (n >= m_size) {
    m_size = 0;
    m_misalignment = 0;
    return;
  }
  m_misalignment += n;
  m_size -= n;
}

void ByteBuffer::release() {
  m_alloc.reset();
  m_misalignment = 0;
  m_capacity = 0;
  m_size = 0;
}

const char* findPair(const char* from, const char* end, char first, char second) {
  while (from + 1 < end) {
    // The search ends one byte short of end, so at[1] always stays inside the range.
    const void* hit = std::memchr(from, first, static_cast<std::size_t>(end - from - 1));
    if (hit == nullptr) return nullptr;
    const char* at = static_cast<const char*>(hit);
    if (at[1] == second) return at;
    from = at + 1;
  }
  return nullptr;
}

std::size_t ByteBuffer::find(std::string_view pattern, std::size_t from) const {
  // An empty pattern, a start at or past the end, or too few bytes left for the pattern all give
  // npos.
  if (pattern.empty() || from >= m_size || m_size - from < pattern.size()) return npos;
  const void* hit = nullptr;
  if (pattern.size() == 2) {
    // The delimiters are two bytes whose first is rare in the texts, where
    // memchr outruns memmem several times over.
    hit = findPair(data() + from, data() + m_size, pattern[0], pattern[1]);
  } else {
    hit = memmem(data() + from, m_size - from, pattern.data(), pattern.size());
  }
  return hit == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(hit) - data());
}

}  // namespace velmora::gateway
