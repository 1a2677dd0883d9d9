#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/desk/desk_context.h"

namespace velmora::desk {

inline constexpr int kPasswordRefusedColour = 983256;
inline constexpr int kPasswordProgressColour = 0;
inline constexpr int kPasswordDoneColour = 0xff0000;

// The first local check that fails, as the panel shows it; nothing when
// the entries pass. Lengths count the bytes of the GBK text.
std::optional<std::string> passwordEntryRefusal(const std::string& profilePassword, const std::string& current,
                                                const std::string& next, const std::string& repeat);
// The status text of a server verdict ("1", "-1", "-2", other).
std::string passwordVerdictText(const std::string& result);

// The password form of the panel: local checks, "editpwd@" on the query
// connection, the verdict; the profile's password changes only on "1".
// GUI thread.
class PasswordChange {
 public:
  explicit PasswordChange(DeskContext& context) : m_c(context) {}

  // Called after the server accepted a new password and the profile holds it.
  void setChangedHook(std::function<void(const std::string&)> hook) { m_changed = std::move(hook); }

  void onRequest(const std::string& current, const std::string& next, const std::string& repeat);  // 11111
  void onVerdict(const std::string& result);                                                       // 11110

 private:
  DeskContext& m_c;
  std::optional<std::string> m_pending;
  std::function<void(const std::string&)> m_changed;
};

}  // namespace velmora::desk
