// horavel: started hidden by the client, waits for its request (1912), asks
// the time service for the server time once, answers with the clock offset and
// ends. Exit code 0 when the answer was delivered, 1 on any failure (silent).
#include <future>
#include <mutex>
#include <string>

#include "client/foundation/app_config.h"
#include "client/foundation/install_paths.h"
#include "platform/command_line.h"
#include "platform/horavel_protocol.h"
#include "platform/log.h"
#include "servertime/horavel_dlg.h"
#include "servertime/time_service_client.h"

namespace {

// A Horavel that nobody asks does not linger.
constexpr auto kRequestWait = std::chrono::seconds(60);
constexpr int kServiceTimeoutSeconds = 5;

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::string configPath = shell::InstallPaths::forRunningProgram().binDir + "Config.ini";
  bool verbose = false;
  CLI::App app(
      "Started by velmora: waits up to 60 s for the client's request, asks the time service for the server "
      "time once, answers with the clock offset and ends (exit code 0 when the answer was delivered).");
  platform::command_line::prepare(app, "horavel");
  app.add_option("--config", configPath, "the client's Config.ini (default: beside this program)");
  app.add_flag("--verbose", verbose, "also write the log to stderr");
  if (auto code = platform::command_line::parse(app, argc, argv)) return *code;
  platform::log::open("horavel", verbose);
  std::string endpoint = shell::AppConfig(configPath).timeServiceUrl();
  platform::log::info("waiting for the client's request; time service " + endpoint);

  std::promise<platform::windows::Handle> request;
  std::once_flag once;
  platform::windows::Window window(servertime::kHoravelCaption, [&](int msg, std::int64_t wparam, std::int64_t, pid_t) {
    if (msg == servertime::kServerTimeMessage) std::call_once(once, [&] { request.set_value(wparam); });
    return std::int64_t{0};
  });
  if (!window.ok()) return 1;
  auto asked = request.get_future();
  if (asked.wait_for(kRequestWait) != std::future_status::ready) {
    platform::log::warn("no request came; ending");
    return 1;
  }

  servertime::CHoravelDlg dialog([&] { return servertime::queryCurrentTime(endpoint, kServiceTimeoutSeconds); });
  bool answered = dialog.onServerTimeRequest(asked.get());
  platform::log::info(answered ? "server time delivered" : "server time not delivered");
  return answered ? 0 : 1;
}
