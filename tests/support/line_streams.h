#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace velmora::testing {

// An input stream the test feeds line by line while the code under test
// reads it on another thread; reads block until a line or the end comes.
class LineFeed : public std::streambuf {
 public:
  LineFeed() : m_stream(this) {}
  std::istream& stream() { return m_stream; }
  void push(const std::string& line) {
    {
      std::lock_guard lock(m_mutex);
      m_pending.push_back(line + "\n");
    }
    m_changed.notify_all();
  }
  void close() {
    {
      std::lock_guard lock(m_mutex);
      m_closed = true;
    }
    m_changed.notify_all();
  }

 protected:
  int_type underflow() override {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_pending.empty() || m_closed; });
    if (m_pending.empty()) return traits_type::eof();
    m_current = std::move(m_pending.front());
    m_pending.pop_front();
    setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
    return traits_type::to_int_type(m_current[0]);
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::string> m_pending;
  std::string m_current;
  bool m_closed = false;
  std::istream m_stream;
};

// An output stream that collects whole lines for the test to look at while
// the code under test is still writing.
class LineSink : public std::streambuf {
 public:
  LineSink() : m_stream(this) {}
  std::ostream& stream() { return m_stream; }
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  bool contains(const std::string& text) const {
    for (const auto& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard lock(m_mutex);
    if (c == '\n') {
      m_lines.push_back(m_partial);
      m_partial.clear();
    } else {
      m_partial.push_back(traits_type::to_char_type(c));
    }
    return c;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
  std::string m_partial;
  std::ostream m_stream;
};

}  // namespace velmora::testing
