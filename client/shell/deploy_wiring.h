#pragma once

#include <memory>

#include "client/deploy/installation_in_use.h"
#include "client/deploy/update_check.h"
#include "client/deploy/usage_report.h"
#include "client/shell/kavendo_dlg.h"

namespace velmora::shell {

// The update check and the usage report of an installation, made from its
// Config.ini and folders.
struct DeployServices {
  // Held for the client's life: the updater waits for it to end.
  std::unique_ptr<deploy::InstallationInUse> inUse;
  std::unique_ptr<deploy::UpdateCheck> updateCheck;
  std::unique_ptr<deploy::UsageReport> usageReport;
};
DeployServices makeDeployServices(const InstallPaths& paths, IMessageBox* messageBox);

// Plugs them into the main window: the usage report at the start of the
// initialisation, the update check when the server lists ask for it. GUI
// thread, before CKavendoDlg::run(); the services must outlive the run.
void wireDeployServices(CKavendoDlg& dialog, DeployServices& services);

}  // namespace velmora::shell
