#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace velmora::gateway {

// Growable byte buffer of one connection. Data is drained from the front by
// moving the start; appends slide the data back to the allocation start when
// the free front space is enough, otherwise grow by doubling from 256 bytes.
// Not thread-safe: the owner's lock guards it.
class ByteBuffer {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  static constexpr std::size_t kInitialCapacity = 256;

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // False when the memory could not be had; the buffer is then unchanged.
  bool append(const char* bytes, std::size_t n);
  bool append(std::string_view bytes) { return append(bytes.data(), bytes.size()); }
  // Removes min(n, size) bytes from the front; removing everything puts the
  // start back at the allocation start.
  void drain(std::size_t n);
  // Empties the buffer and frees its memory.
  void release();

  // Offset of the first occurrence of `pattern` at or after `from`, or npos.
  std::size_t find(std::string_view pattern, std::size_t from = 0) const;

  const char* data() const { return m_alloc.get() + m_misalignment; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  std::size_t capacity() const { return m_capacity; }
  // Free bytes in front of the data.
  std::size_t misalignment() const { return m_misalignment; }
  std::string_view view() const { return m_size == 0 ? std::string_view() : std::string_view(data(), m_size); }

 private:
  std::unique_ptr<char[]> m_alloc;
  std::size_t m_misalignment = 0;
  std::size_t m_capacity = 0;
  std::size_t m_size = 0;
};

// First occurrence of the two bytes `first`, `second` in [from, end), or
// nullptr.
const char* findPair(const char* from, const char* end, char first, char second);

}  // namespace velmora::gateway
