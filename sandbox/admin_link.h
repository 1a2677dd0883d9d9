#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include <asio.hpp>

// One connection to the control port: UTF-8 text lines in, one answer line
// out for each. Runs on the sandbox's I/O thread; a line longer than
// kMaxLine ends the connection.
namespace velmora::sandbox {

class Brokerage;

class AdminLink : public std::enable_shared_from_this<AdminLink> {
 public:
  static constexpr std::size_t kMaxLine = 4096;

  AdminLink(asio::ip::tcp::socket socket, Brokerage& brokerage);
  void start();
  void close();
  bool isOpen() const { return !m_closed; }

 private:
  void read();
  void answer(const std::string& line);
  void write();

  asio::ip::tcp::socket m_socket;
  Brokerage& m_brokerage;
  std::array<char, 1024> m_input{};
  std::string m_line;
  std::deque<std::string> m_output;
  bool m_writing = false;
  bool m_closed = false;
};

}  // namespace velmora::sandbox
