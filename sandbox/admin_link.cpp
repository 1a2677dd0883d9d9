/*
 * Serves one control connection: incoming bytes are cut into lines at '\n', with a trailing '\r'
 * dropped, and each line goes to Brokerage::admin. Answers are queued and written strictly one
 * after another, so they come back in request order. Every asynchronous callback holds a
 * shared_ptr to the link, keeping it alive while an operation is pending, and returns at once when
 * the link has been closed.
 */
#include "sandbox/admin_link.h"

#include "sandbox/brokerage.h"

namespace velmora::sandbox {

AdminLink::AdminLink(asio::ip::tcp::socket socket, Brokerage& brokerage)
    : m_socket(std::move(socket)), m_brokerage(brokerage) {}

void AdminLink::start() {
  asio::error_code ignored;
  m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  read();
}

void AdminLink::read() {
  m_socket.async_read_some(asio::buffer(m_input), [self = shared_from_this()](asio::error_code ec, std::size_t n) {
    if (self->m_closed) return;
    if (ec) {
      self->close();
      return;
    }
    // A single read may hold several lines. All of them are answered, and the loop stops as soon
    // as the link closes.
    for (std::size_t i = 0; i < n && !self->m_closed; ++i) {
      char ch = self->m_input[i];
      if (ch == '\n') {
        std::string line = std::move(self->m_line);
        self->m_line.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        self->answer(line);
      } else if (self->m_line.size() >= kMaxLine) {
        self->m_output.push_back("error line too long\n");
        self->write();
        self->close();
      } else {
        self->m_line += ch;
      }
    }
    if (!self->m_closed) self->read();
  });
}

void AdminLink::answer(const std::string& line) {
  m_output.push_back(m_brokerage.admin(line) + "\n");
  if (!m_writing) write();
}

// Only one async_write runs at a time. The front string is popped only after its write completes,
// so the buffer stays valid while it is being written.
void AdminLink::write() {
  if (m_closed || m_output.empty()) {
    m_writing = false;
    return;
  }
  m_writing = true;
  asio::async_write(m_socket, asio::buffer(m_output.front()),
                    [self = shared_from_this()](asio::error_code ec, std::size_t) {
                      if (self->m_closed) return;
                      if (ec) {
                        self->close();
                        return;
                      }
                      self->m_output.pop_front();
                      self->write();
                    });
}

// Repeated calls do nothing. Errors from shutdown and close are ignored.
void AdminLink::close() {
  if (m_closed) return;
  m_closed = true;
  asio::error_code ignored;
  m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  m_socket.close(ignored);
}

}  // namespace velmora::sandbox
