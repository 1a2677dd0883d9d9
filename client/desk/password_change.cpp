/*
 * Checks a password-change form locally, sends the change on the query connection and applies the
 * server's verdict. onRequest keeps the new password in m_pending before sending; onVerdict takes
 * it only on result "1", hands it to the context's setter or to the profile, then tells the
 * changed hook.
 */
#include "client/desk/password_change.h"

#include "client/desk/trade_panel_host.h"
#include "client/gateway/requests.h"
#include "client/gateway/user_profile.h"

namespace velmora::desk {

namespace {

// Counts each ASCII byte as 1 and each multi-byte UTF-8 character as 2, adding 2 at its lead byte
// and skipping continuation bytes: "密码ab" gives 2 + 2 + 1 + 1 = 6.
std::size_t gbkLength(const std::string& text) {
  std::size_t bytes = 0;
  for (unsigned char c : text) {
    if (c < 0x80) {
      ++bytes;
    } else if ((c & 0xC0) != 0x80) {
      bytes += 2;
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::string> passwordEntryRefusal(const std::string& profilePassword, const std::string& current,
                                                const std::string& next, const std::string& repeat) {
  if (current != profilePassword) return "当前密码不正确！";
  if (next.empty()) return "新密码不能为空！";
  std::size_t length = gbkLength(next);
  // Five ASCII characters give 5 and are refused; six pass.
  if (length <= 5) return "新密码长度不能小于 6 位！";
  if (length > 20) return "新密码长度不能大于 20 位！";
  if (next == current) return "新密码与当前密码相同！";
  if (next != repeat) return "两次输入的新密码不一致！";
  return std::nullopt;
}

std::string passwordVerdictText(const std::string& result) {
  if (result == "1") return "密码修改成功！";
  if (result == "-1") return "密码格式错误，密码修改失败！";
  if (result == "-2") return "原密码不正确，密码修改失败！";
  return "发生未知错误，密码修改失败！";
}

void PasswordChange::onRequest(const std::string& current, const std::string& next, const std::string& repeat) {
  // Hooks set on the context take the place of the profile singleton, here and for the password
  // below.
  bool live = m_c.liveAccount ? m_c.liveAccount() : gateway::UserProfile::instance().fields().liveTrading == 1;
  if (!live) {
    m_c.box.showMessage("请先开通帐户！");
    return;
  }
  if (m_c.states.query != gateway::kLoggedIn) {
    m_c.box.showMessage("服务器已断开！");
    return;
  }
  std::string profilePassword = m_c.password ? m_c.password() : gateway::UserProfile::instance().password();
  if (auto refusal = passwordEntryRefusal(profilePassword, current, next, repeat)) {
    m_c.host.passwordStatus(*refusal, kPasswordRefusedColour);
    return;
  }
  m_c.host.passwordStatus("密码修改中...", kPasswordProgressColour);
  m_pending = next;
  gateway::sendChangePassword(m_c.lookup, current, next);
}

void PasswordChange::onVerdict(const std::string& result) {
  bool accepted = result == "1";
  m_c.host.passwordStatus(passwordVerdictText(result), accepted ? kPasswordDoneColour : kPasswordRefusedColour);
  // Resetting the pending password means a repeated "1" changes nothing further.
  if (!accepted || !m_pending) return;
  std::string next = std::move(*m_pending);
  m_pending.reset();
  if (m_c.setPassword) {
    m_c.setPassword(next);
  } else {
    gateway::UserProfile::instance().setPassword(next);
  }
  if (m_changed) m_changed(next);
}

}  // namespace velmora::desk
