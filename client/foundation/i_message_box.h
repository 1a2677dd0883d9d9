#pragma once

#include <string>

namespace velmora::shell {

// Message boxes captioned "Velmora" with an OK button. Callable from any
// thread; blocks until the user has closed the box. Models never open
// dialogs themselves: they ask this view.
class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual void showMessage(const std::string& text) = 0;
};

constexpr const char* kAppCaption = "Velmora";

}  // namespace velmora::shell
