/*
 * Defers building the shortcut actions until the dialog's chart-creation hook runs after login, by
 * chaining onto whatever hook was already set.
 */
#include "client/shell/hotkey_wiring.h"

#include "client/gateway/user_profile.h"

namespace velmora::shell {

HotkeyWiring::HotkeyWiring(CKavendoDlg& dialog, HotkeyTargets targets, std::function<void(HotkeyActions&)> loaded)
    : m_targets(std::move(targets)), m_loaded(std::move(loaded)) {
  auto& hooks = dialog.hooks();
  // The earlier hook is captured by value and runs first. The m_actions check means the table is
  // loaded and the function keys registered only once. The lambda captures this, so the wiring
  // must outlive every call of the hook.
  hooks.createCharts = [this, &dialog, before = hooks.createCharts] {
    if (before) before();
    if (m_actions) return;
    const std::string user = gateway::UserProfile::instance().fields().userName;
    m_actions = std::make_unique<HotkeyActions>(m_targets, loadHotkeys(hotkeyFilePath(dialog.paths().usrDir, user)));
    m_actions->registerFunctionKeys();
    if (m_loaded) m_loaded(*m_actions);
  };
}

HotkeyWiring::~HotkeyWiring() = default;

}  // namespace velmora::shell
