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
// kMaxRequest bytes (command word included) without completing, or that a
// later command word cuts short. A cancel at the very end of the bytes may
// still be growing: the caller flushes it after a short quiet time.
// Works on raw (GBK) bytes; every byte the grammar looks at is ASCII.
//
// Every byte is looked at once: a scan goes on where the last one ended, and
// consumed bytes are skipped by an offset and compacted once per append.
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

  // Bytes held for an unfinished request.
  std::size_t buffered() const { return m_buffer.size() - m_start; }

  struct Command;

 private:
  void cut(std::vector<std::string>& out, bool atEnd);
  bool seek();
  void take(std::size_t end, std::vector<std::string>& out);
  void startAt(std::size_t wordStart, const Command& command);
  void compact();

  std::string m_buffer;
  std::size_t m_start = 0;             // first byte not yet consumed (a request's command word while one is open)
  std::size_t m_scan = 0;              // next byte to look at
  const Command* m_command = nullptr;  // the open request, if any
  std::size_t m_body = 0;              // first byte after its command word
  int m_separators = 0;                // separators seen in its body
  bool m_openTail = false;
};

}  // namespace velmora::sandbox
