#include "sandbox/request_cutter.h"

#include <array>

namespace velmora::sandbox {

namespace {

enum class End { Word, HashAt, Separators, NextWord };

struct Command {
  std::string_view word;
  End end;
  char separator;
  int count;
};

constexpr std::array<Command, 9> kCommands = {{
    {"login@", End::HashAt, '#', 0},
    {"neworder@", End::Separators, '|', 6},
    {"cancleorder@", End::NextWord, 0, 0},
    {"querystateorders@", End::Separators, '#', 2},
    {"querydateorders@", End::Separators, '#', 4},
    {"queryposition@", End::Word, 0, 0},
    {"querysummary@", End::Word, 0, 0},
    {"queryallclient@", End::Word, 0, 0},
    {"editpwd@", End::Separators, '#', 2},
}};

constexpr std::size_t kLongestWord = 17;  // "querystateorders@"
constexpr std::size_t kMaxOrderId = 64;

struct Found {
  std::size_t at = std::string::npos;
  const Command* command = nullptr;
};

Found firstWord(const std::string& buffer, std::size_t from) {
  Found best;
  for (const auto& c : kCommands) {
    std::size_t at = buffer.find(c.word, from);
    if (at < best.at) best = {at, &c};
  }
  return best;
}

}  // namespace

void RequestCutter::append(std::string_view bytes, std::vector<std::string>& out) {
  m_buffer.append(bytes);
  cut(out, false);
}

void RequestCutter::flush(std::vector<std::string>& out) {
  cut(out, true);
}

void RequestCutter::cut(std::vector<std::string>& out, bool atEnd) {
  m_openTail = false;
  while (!m_buffer.empty()) {
    Found start = firstWord(m_buffer, 0);
    if (start.command == nullptr) {
      // Keep only what may be the beginning of a command word.
      if (m_buffer.size() >= kLongestWord) m_buffer.erase(0, m_buffer.size() - (kLongestWord - 1));
      return;
    }
    m_buffer.erase(0, start.at);
    const Command& c = *start.command;
    std::size_t body = c.word.size();
    std::size_t end = std::string::npos;  // one past the request
    switch (c.end) {
      case End::Word:
        end = body;
        break;
      case End::HashAt: {
        std::size_t at = m_buffer.find("#@", body);
        if (at != std::string::npos) end = at + 2;
        break;
      }
      case End::Separators: {
        int seen = 0;
        for (std::size_t i = body; i < m_buffer.size(); ++i) {
          if (m_buffer[i] == c.separator && ++seen == c.count) {
            end = i + 1;
            break;
          }
        }
        break;
      }
      case End::NextWord: {
        Found next = firstWord(m_buffer, body);
        if (next.command != nullptr) {
          end = next.at;
        } else if (atEnd) {
          end = m_buffer.size();
        }
        break;
      }
    }
    if (end != std::string::npos && end <= m_buffer.size() && end - body <= kMaxRequest) {
      bool tooLongId = c.end == End::NextWord && end - body > kMaxOrderId;
      if (!tooLongId) out.push_back(m_buffer.substr(0, end));
      m_buffer.erase(0, end);
      continue;
    }
    // Incomplete. A later command word means this one was cut short: drop it.
    Found next = firstWord(m_buffer, body);
    if (next.command != nullptr || m_buffer.size() > kMaxRequest) {
      m_buffer.erase(0, next.command != nullptr ? next.at : body);
      continue;
    }
    m_openTail = c.end == End::NextWord;
    return;
  }
}

}  // namespace velmora::sandbox
