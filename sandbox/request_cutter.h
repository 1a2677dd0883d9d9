#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts the byte stream a client sends into requests. The requests carry no
// frame: a login ends with "#@", the others with their last separator or with
// the "@" of their command word (a cancel ends where its order id ends). So a
// request is found by its command word and its count of separators; bytes
// that belong to no request are dropped, and so is a request that grows past
// kMaxRequest without completing. A cancel at the very end of the bytes may
// still be growing: the caller flushes it after a short quiet time.
// Works on raw (GBK) bytes; every byte the grammar looks at is ASCII.
namespace velmora::sandbox {

class RequestCutter {
 public:
  static constexpr std::size_t kMaxRequest = 4096;

  // Appends received bytes and moves every complete request to `out`.
  void append(std::string_view bytes, std::vector<std::string>& out);

  // True when the buffer ends in a cancel whose order id may still grow.
  bool hasOpenTail() const { return m_openTail; }

  // Takes an open tail as complete (after the quiet time).
  void flush(std::vector<std::string>& out);

  std::size_t buffered() const { return m_buffer.size(); }

 private:
  void cut(std::vector<std::string>& out, bool atEnd);

  std::string m_buffer;
  bool m_openTail = false;
};

}  // namespace velmora::sandbox
