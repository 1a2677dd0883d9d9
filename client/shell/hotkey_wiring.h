#pragma once

#include <functional>
#include <memory>

#include "client/shell/hotkeys.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// The windowed program's shortcut table: loaded from the user's settings
// once the login names the user (with the charts), the board's function
// keys bound to it, and then `loaded` told, so that the window binds the
// same keys and shows them. GUI thread; the targets outlive it.
class HotkeyWiring {
 public:
  HotkeyWiring(CKavendoDlg& dialog, HotkeyTargets targets, std::function<void(HotkeyActions&)> loaded);
  ~HotkeyWiring();
  HotkeyWiring(const HotkeyWiring&) = delete;
  HotkeyWiring& operator=(const HotkeyWiring&) = delete;

  // Empty before the login.
  HotkeyActions* actions() { return m_actions.get(); }

 private:
  HotkeyTargets m_targets;
  std::function<void(HotkeyActions&)> m_loaded;
  std::unique_ptr<HotkeyActions> m_actions;
};

}  // namespace velmora::shell
