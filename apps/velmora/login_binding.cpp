/*
 * Builds the login process and the login thread together. It hands the thread's handler and its
 * running test to the dialog's hooks, so the dialog starts and watches login attempts through
 * them.
 */
#include "apps/velmora/login_binding.h"

#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::app {

struct LoginBinding::Parts {
  // thread is built with process, which is declared first and so is constructed before it.
  explicit Parts(shell::CKavendoDlg& dialog) : thread(dialog.loginContext(), process) {}
  gateway::CLoginProcess process;
  gateway::LoginThread thread;
};

LoginBinding::LoginBinding(shell::CKavendoDlg& dialog) : m_parts(std::make_unique<Parts>(dialog)) {
  dialog.hooks().login = m_parts->thread.handler();
  dialog.hooks().loginAttemptRunning = [parts = m_parts.get()] { return parts->thread.running(); };
}

LoginBinding::~LoginBinding() = default;

}  // namespace velmora::app
