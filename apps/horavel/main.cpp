// horavel: started hidden by the client, waits for its request (1912), asks
// the time service for the server time once, answers with the clock offset and
// ends. Exit code 0 when the answer was delivered, 1 on any failure (silent).
#include <cstring>
#include <future>
#include <mutex>
#include <string>

#include "client/foundation/app_config.h"
#include "client/foundation/install_paths.h"
#include "platform/horavel_protocol.h"
#include "servertime/horavel_dlg.h"
#include "servertime/time_service_client.h"

namespace {

// A Horavel that nobody asks does not linger.
constexpr auto kRequestWait = std::chrono::seconds(60);
constexpr int kServiceTimeoutSeconds = 5;

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  // --config names the client's Config.ini when Horavel does not sit beside it.
  std::string configPath = shell::InstallPaths::forRunningProgram().binDir + "Config.ini";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--config") == 0) configPath = argv[i + 1];
  }
  std::string endpoint = shell::AppConfig(configPath).timeServiceUrl();

  std::promise<platform::windows::Handle> request;
  std::once_flag once;
  platform::windows::Window window(servertime::kHoravelCaption, [&](int msg, std::int64_t wparam, std::int64_t, pid_t) {
    if (msg == servertime::kServerTimeMessage) std::call_once(once, [&] { request.set_value(wparam); });
    return std::int64_t{0};
  });
  if (!window.ok()) return 1;
  auto asked = request.get_future();
  if (asked.wait_for(kRequestWait) != std::future_status::ready) return 1;

  servertime::CHoravelDlg dialog([&] { return servertime::queryCurrentTime(endpoint, kServiceTimeoutSeconds); });
  return dialog.onServerTimeRequest(asked.get()) ? 0 : 1;
}
