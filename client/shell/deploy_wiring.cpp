/*
 * Makes the installation's update check, usage report and in-use marker from Config.ini and the
 * install folders. It then hooks the first two into the dialog's start-up by reference, so the
 * services must outlive those hooks.
 */
#include "client/shell/deploy_wiring.h"

#include "client/foundation/app_config.h"
#include "platform/system_paths.h"

namespace velmora::shell {

DeployServices makeDeployServices(const InstallPaths& paths, IMessageBox* messageBox) {
  AppConfig config(paths.binDir + "Config.ini");
  DeployServices services;
  services.inUse = std::make_unique<deploy::InstallationInUse>(paths.installRoot);
  services.updateCheck = std::make_unique<deploy::UpdateCheck>(deploy::UpdateCheck::Deps{
      config.updateListUrl(), paths.updateDir + "UpdateList.ini", platform::paths::tempDir(),
      [dir = paths.programRoot + "/update/"] { return deploy::launchInstalledUpdater(dir); }, messageBox, 1000});
  services.usageReport = std::make_unique<deploy::UsageReport>(config.statisticsHost());
  return services;
}

void wireDeployServices(CKavendoDlg& dialog, DeployServices& services) {
  auto& hooks = dialog.hooks();
  hooks.startUsageReport = [&services] { services.usageReport->start(); };
  hooks.startUpdateCheck = [&services](gateway::ILogin& login) { services.updateCheck->start(login); };
}

}  // namespace velmora::shell
