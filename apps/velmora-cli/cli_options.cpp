#include "apps/velmora-cli/cli_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/command_line.h"

namespace velmora::cli {

const char* const kCliUsage =
    "Runs:\n"
    "  velmora-cli --root DIR --server HOST:PORT[:RANGE] --user NAME (--password-file FILE | --password-stdin)\n"
    "  velmora-cli --root DIR --quote-only\n"
    "Prints one JSON object per line for every message the main window receives and answers the\n"
    "commands read from stdin, one per line:\n"
    "  order CODE PRICE QTY SIDE TYPE   (SIDE B|S, TYPE M|L|S)\n"
    "  cancel OID | positions | summary | orders KIND PAGE | dateorders KIND FROM TO PAGE\n"
    "  clients | password OLD NEW | clock | connections | update-check | quit | logout (注销: ends the session)\n"
    "  about (version, libraries and licences) | guide (the user guide, Markdown)\n"
    "  select [CODE] | panel NUMBER TEXT... | ticket SIDE TYPE QTY NAME PRICE\n"
    "  export orders|executions|positions FILE | amend OID PRICE [QTY]   (改单: cancel, then the new order)\n"
    "  export copies FROM TO FILE        (the copy ledger's audit CSV)\n"
    "  close CODE [QTY [PRICE]]          (平仓: QTY of the position, at market or at PRICE)\n"
    "  hotkeys | hotkey KEYS [QTY]       (the shortcut table; run a key's action, e.g. hotkey Ctrl+B 2)\n"
    "  poll CODE[,CODE...]              (the A-share codes to poll; quotes come as 11108)\n"
    "  kdata CODE PERIOD COUNT START END | marketday DATE [TYPE] | tradingdays DATE COUNT [TYPE]\n"
    "The operator's replenishment console:\n"
    "  strategy add NAME MULTIPLE 同向|反向 市价|限价 POINTS|- TYPE[,TYPE...] | strategy del ID | strategies\n"
    "  customers [refresh] | bind CUSTOMER[,CUSTOMER...] ID   (ID -1 unbinds) | console start|stop\n"
    "The copy engine:\n"
    "  copies | drift | resync CUSTOMER CODE | shadow CUSTOMER on|off | copy-pool\n"
    "  guard STRATEGY_ID MAX_SLIPPAGE_TICKS MAX_FILL_AGE_SECONDS   (0 = off) | guards\n"
    "  ledger | ledger unlock OLDPASSWORD | ledger new [yes]   (a ledger file no key read at login)\n";

namespace {

// The options of a run; the command texts above are its footer.
void describe(CLI::App& app, CliOptions& options, std::string& refusedPassword) {
  platform::command_line::prepare(app, "velmora-cli");
  app.description("The Velmora client without a window, for automation and tests.");
  app.add_option("--root", options.root, "install root; its bin/Config.ini gives the settings");
  app.add_option("--server", options.server, "HOST:PORT[:RANGE] of the login gateway");
  app.add_option("--user", options.user, "account name");
  app.add_option("--password-file", options.passwordFile, "file whose first line is the password (chmod 600)");
  app.add_flag("--password-stdin", options.passwordFromStdin, "read the password from the first line of stdin");
  app.add_flag("--quote-only", options.quoteOnly, "log in for quotes only, without an account");
  app.add_flag("--verbose", options.verbose, "also write the log to stderr");
  // Refused with a reason, never used: other users can read a command line.
  app.add_option("--password", refusedPassword)->group("");
  app.footer(kCliUsage);
}

}  // namespace

std::string cliHelpText() {
  CLI::App app;
  CliOptions options;
  std::string refused;
  describe(app, options, refused);
  return app.help();
}

std::optional<CliOptions> parseCliOptions(const std::vector<std::string>& args, std::string* error) {
  CliOptions options;
  auto fail = [&](const std::string& reason) -> std::optional<CliOptions> {
    if (error) *error = reason;
    return std::nullopt;
  };
  CLI::App app;
  std::string refusedPassword;
  describe(app, options, refusedPassword);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    options.help = true;
    return options;
  } catch (const CLI::CallForVersion&) {
    options.version = true;
    return options;
  } catch (const CLI::ParseError& e) {
    if (app.count("--password") > 0) {
      return fail(
          "--password is not accepted: other users can read a command line; use --password-file or "
          "--password-stdin");
    }
    return fail(e.what());
  }
  if (app.count("--password") > 0) {
    return fail(
        "--password is not accepted: other users can read a command line; use --password-file or "
        "--password-stdin");
  }
  if (options.root.empty()) return fail("--root is required");
  if (options.quoteOnly) return options;
  if (options.server.empty()) return fail("--server is required (or --quote-only)");
  if (options.server.find(':') == std::string::npos) return fail("--server must be HOST:PORT[:RANGE]");
  if (options.user.empty()) return fail("--user is required");
  if (options.passwordFile.empty() == !options.passwordFromStdin) {
    return fail("give exactly one of --password-file and --password-stdin");
  }
  return options;
}

std::string installRootProblem(const std::string& root) {
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "--root " + root + " is not a folder";
  std::string config = root + "/bin/Config.ini";
  if (::stat(config.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return "--root " + root + " is not an install root: it has no bin/Config.ini";
  }
  if (::access(config.c_str(), R_OK) != 0) return "cannot read " + config;
  return {};
}

std::string passwordFileWarning(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return "warning: the password file " + path + " is open to other users (mode " + mode + "); chmod 600 it";
}

}  // namespace velmora::cli
