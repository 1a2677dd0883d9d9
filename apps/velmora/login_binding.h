#pragma once

#include <memory>

namespace velmora::shell {
class CKavendoDlg;
}

namespace velmora::app {

// The login exchange and the login thread, bound to the main window's login
// window. Owned by the program; destroy it before the main window (it waits
// for a running attempt, which uses the login window).
class LoginBinding {
 public:
  explicit LoginBinding(shell::CKavendoDlg& dialog);
  ~LoginBinding();
  LoginBinding(const LoginBinding&) = delete;
  LoginBinding& operator=(const LoginBinding&) = delete;

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

}  // namespace velmora::app
