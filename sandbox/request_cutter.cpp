#include "sandbox/request_cutter.h"

#include <array>
#include <cstring>

namespace velmora::sandbox {

enum class End { Word, HashAt, Separators, NextWord };

struct RequestCutter::Command {
  std::string_view word;
  End end;
  char separator;
  int count;
};

namespace {

using Command = RequestCutter::Command;

constexpr std::array<Command, 10> kCommands = {{
    {"login@", End::HashAt, '#', 0},
    {"neworder@", End::Separators, '|', 6},
    {"cancleorder@", End::NextWord, 0, 0},
    {"querystateorders@", End::Separators, '#', 2},
    {"querydateorders@", End::Separators, '#', 4},
    {"queryposition@", End::Word, 0, 0},
    {"querysummary@", End::Word, 0, 0},
    {"queryallclient@", End::Word, 0, 0},
    {"queryclientorders@", End::Word, 0, 0},
    {"editpwd@", End::Separators, '#', 2},
}};

constexpr std::size_t kLongestWord = 18;  // "queryclientorders@"
constexpr std::size_t kMaxOrderId = 64;

// Every command word is letters and one closing "@", and none is the end of
// another, so at most one word ends at a given "@" and the word that ends at
// the first "@" is the first word. The word ending at `at` must start at or
// after `from`.
const Command* wordEndingAt(const std::string& buffer, std::size_t at, std::size_t from) {
  for (const auto& c : kCommands) {
    if (at + 1 < from + c.word.size()) continue;
    std::size_t start = at + 1 - c.word.size();
    if (std::memcmp(buffer.data() + start, c.word.data(), c.word.size()) == 0) return &c;
  }
  return nullptr;
}

}  // namespace

void RequestCutter::append(std::string_view bytes, std::vector<std::string>& out) {
  m_buffer.append(bytes);
  cut(out, false);
}

void RequestCutter::flush(std::vector<std::string>& out) {
  cut(out, true);
}

void RequestCutter::startAt(std::size_t wordStart, const Command& command) {
  m_start = wordStart;
  m_command = &command;
  m_body = wordStart + command.word.size();
  m_scan = m_body;
  m_separators = 0;
}

// Finds the next command word from m_scan; false (keeping only what may be
// the beginning of a word) when there is none yet.
bool RequestCutter::seek() {
  const char* base = m_buffer.data();
  while (m_scan < m_buffer.size()) {
    const void* hit = std::memchr(base + m_scan, '@', m_buffer.size() - m_scan);
    if (hit == nullptr) break;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (const Command* c = wordEndingAt(m_buffer, at, m_start)) {
      startAt(at + 1 - c->word.size(), *c);
      return true;
    }
    m_scan = at + 1;
  }
  m_scan = m_buffer.size();
  if (m_scan - m_start >= kLongestWord) m_start = m_scan - (kLongestWord - 1);
  return false;
}

void RequestCutter::take(std::size_t end, std::vector<std::string>& out) {
  bool tooLongId = m_command->end == End::NextWord && end - m_body > kMaxOrderId;
  if (!tooLongId && end - m_start <= kMaxRequest) out.emplace_back(m_buffer, m_start, end - m_start);
  m_start = end;
  m_scan = end;
  m_command = nullptr;
}

void RequestCutter::cut(std::vector<std::string>& out, bool atEnd) {
  m_openTail = false;
  for (;;) {
    if (m_command == nullptr && !seek()) break;
    const Command& c = *m_command;
    if (c.end == End::Word) {
      take(m_body, out);
      continue;
    }
    std::size_t end = std::string::npos;  // one past the request
    const Command* next = nullptr;        // a later command word that cuts this one short
    std::size_t nextAt = 0;
    for (; m_scan < m_buffer.size(); ++m_scan) {
      char ch = m_buffer[m_scan];
      if (ch == '@') {
        if (c.end == End::HashAt && m_scan > m_body && m_buffer[m_scan - 1] == '#') {
          end = m_scan + 1;
          break;
        }
        if ((next = wordEndingAt(m_buffer, m_scan, m_body)) != nullptr) {
          nextAt = m_scan + 1 - next->word.size();
          if (c.end == End::NextWord) end = nextAt;
          break;
        }
      } else if (c.end == End::Separators && ch == c.separator && ++m_separators == c.count) {
        end = m_scan + 1;
        break;
      }
      if (m_scan + 1 - m_start > kMaxRequest) break;
    }
    if (end != std::string::npos) {
      take(end, out);
      if (next != nullptr) startAt(nextAt, *next);
      continue;
    }
    if (next != nullptr) {
      // Cut short: the request is dropped, the new one begins.
      startAt(nextAt, *next);
      continue;
    }
    if (m_scan < m_buffer.size()) {
      // Too long without an end: drop the command word and look again after it.
      m_start = m_body;
      m_command = nullptr;
      ++m_scan;
      continue;
    }
    if (c.end == End::NextWord) {
      if (atEnd) {
        take(m_buffer.size(), out);
        continue;
      }
      m_openTail = true;
    }
    break;
  }
  compact();
}

void RequestCutter::compact() {
  if (m_start == 0) return;
  m_buffer.erase(0, m_start);
  m_scan -= m_start;
  if (m_command != nullptr) m_body -= m_start;
  m_start = 0;
}

}  // namespace velmora::sandbox
