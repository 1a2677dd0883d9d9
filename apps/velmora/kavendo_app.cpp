#include "apps/velmora/kavendo_app.h"

#include <QApplication>

#include "apps/velmora/login_binding.h"
#include "client/controls/theme.h"
#include "client/gateway/connection_states.h"
#include "client/shell/kavendo_dlg.h"
#include "client/ui/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"

namespace velmora::app {

void startCrashHandler(const shell::InstallPaths&) {
  // The crash dump writer plugs in here.
}

int CKavendoApp::run(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setOrganizationName(QStringLiteral("Dunmere"));
  // The windows are run modally, one after the other: the end of the login
  // window must not end the program's loops.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::theme::installFonts();

  m_paths = shell::InstallPaths::forRunningProgram();
  startCrashHandler(m_paths);

  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  ui::MainWindow window(hub);
  {
    shell::CKavendoDlg dialog(shell::CKavendoDlg::Deps{hub, window, m_paths, states, {}, {}});
    window.setEvents(&dialog);
    {
      LoginBinding login(dialog);
      dialog.run();
    }
    window.setEvents(nullptr);
  }
  hub.close();
  return 0;
}

}  // namespace velmora::app
