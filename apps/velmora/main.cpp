// velmora: the trading client.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "apps/velmora/kavendo_app.h"
#include "platform/command_line.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  using namespace velmora;
  bool verbose = false;
  CLI::App app(
      "The Velmora trading client: log in to a server of the installed server lists, watch the quote boards and "
      "charts, trade, and (as the operator) run the replenishment console. Settings: bin/Config.ini of the "
      "installation. SIGINT and SIGTERM end it in order.");
  platform::command_line::prepare(app, "velmora");
  app.add_flag("--verbose", verbose, "also write the log to stderr");
#ifdef VELMORA_TEST_HOOKS
  std::string crashKind;
  app.add_option("--crash-test", crashKind)->group("");  // tests only: fail on purpose
#endif
  if (auto code = platform::command_line::parse(app, argc, argv)) return *code;
  platform::log::open("velmora", verbose);
  platform::log::info("started");
  app::CKavendoApp program;
  int code = program.run(argc, argv);
  if (program.loggedOut()) {
    // A fresh process is the sure way back to a login window: no connection,
    // table or thread of the old session survives.
    platform::log::info("logged out: back to the login window");
    ::execv("/proc/self/exe", argv);
    platform::log::error(std::string("restart after logout failed: ") + std::strerror(errno));
    return 1;
  }
  platform::log::info("ended");
  return code;
}
