/*
 * Parses the sandbox's command line into Options with CLI11 and renders the bound ports as one
 * JSON line. parseCommandLine() first sets the defaults that depend on the environment and
 * registers every option with its range. After parsing it applies the checks that need parsed
 * values: an empty --state-dir, --no-state, whether --seed was given, an empty --quote-only-range
 * and the Config.ini read for the HTTP services. Help, version and parse errors come back as flags
 * and text on CommandLine, so the caller never sees the exception.
 */
#include "sandbox/options.h"

#include "platform/command_line.h"
#include "platform/ini_file.h"
#include "platform/system_paths.h"

namespace velmora::sandbox {

namespace {

// Produces output such as {"CL":17010,"GC":17011}; every entry but the first gets a leading comma,
// detected by the text being longer than "{".
std::string jsonMap(const std::map<std::string, int>& ports) {
  std::string text = "{";
  for (const auto& [code, port] : ports) {
    if (text.size() > 1) text += ",";
    text += "\"" + code + "\":" + std::to_string(port);
  }
  return text + "}";
}

// The passphrase and token type of an installation's Config.ini, so that the
// secret never appears on a command line.
bool readServiceConfig(const std::string& path, Options& o) {
  std::string passphrase = platform::ini::readString(path, "security", "ServicePassphrase", "");
  // A passphrase of any other length, including an empty one from a missing key, counts as no
  // config.
  if (passphrase.size() != 12) return false;
  o.servicePassphrase = passphrase;
  // The token type falls back to "velmora" when the key is absent.
  o.serviceTokenType = platform::ini::readString(path, "security", "ServiceTokenType", "velmora");
  return true;
}

}  // namespace

std::string Ports::toJson() const {
  // The keys come in a fixed order; market and depth are objects keyed by contract code, and the
  // rest are plain port numbers.
  return "{\"gateway\":" + std::to_string(gateway) + ",\"admin\":" + std::to_string(admin) +
         ",\"trade\":" + std::to_string(trade) + ",\"query\":" + std::to_string(query) +
         ",\"proxytrade\":" + std::to_string(proxyTrade) + ",\"proxyquery\":" + std::to_string(proxyQuery) +
         ",\"market\":" + jsonMap(market) + ",\"depth\":" + jsonMap(depth) + ",\"kline\":" + std::to_string(kline) +
         ",\"http\":" + std::to_string(http) + ",\"soap\":" + std::to_string(soap) + "}";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  Options& o = line.options;
  // Set before parsing so that --state-dir can replace it.
  o.stateDir = platform::paths::userDataDir() + "/velmora-sandbox";
  CLI::App app;
  platform::command_line::prepare(app, "velmora-sandbox");
  // Every port option accepts 0 to 65535, where 0 means ephemeral.
  auto port = [&](const char* flag, int& out) { app.add_option(flag, out)->check(CLI::Range(0, 65535)); };
  app.add_flag("--print-ports", line.printPorts);
  auto* stateDir = app.add_option("--state-dir", o.stateDir);
  bool noState = false;
  app.add_flag("--no-state", noState);
  app.add_option("--accounts", o.accountsFile);
  port("--gateway-port", o.gatewayPort);
  port("--admin-port", o.adminPort);
  port("--kline-port", o.klinePort);
  // The highest assigned server sits at base + 23, so the largest allowed base, 65511, puts it at
  // 65534.
  app.add_option("--base-port", o.basePort)->check(CLI::Range(0, 65535 - 24));
  port("--soap-port", o.soapPort);
  app.add_option("--clock-skew", o.clockSkewSeconds)->check(CLI::Range(-86400, 86400));
  app.add_option("--release-dir", o.releaseDir);
  // The option pointer is kept so the code can tell afterwards whether --seed was given at all.
  auto* seed = app.add_option("--seed", o.seed);
  app.add_option("--quote-interval-ms", o.quoteIntervalMs)->check(CLI::Range(10, 3600000));
  app.add_option("--sim-interval-ms", o.simIntervalMs)->check(CLI::Range(0, 3600000));
  app.add_option("--sim-customers", o.simCustomers)->check(CLI::Range(0, 999));
  port("--http-port", o.httpPort);
  std::string serviceConfig;
  app.add_option("--service-config", serviceConfig);
  auto* range = app.add_option("--quote-only-range", o.quoteOnlyRange);
  app.add_flag("--verbose", line.verbose);
  // CLI11's vector overload of parse consumes arguments from the back, so they are passed in
  // reversed.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Help and version arrive as CLI11 exceptions, and each returns at once without the checks
    // below.
    line.help = true;
    return line;
  } catch (const CLI::CallForVersion&) {
    line.version = true;
    return line;
  } catch (const CLI::ParseError& e) {
    line.error = std::string(e.what()) + " (see --help)";
    return line;
  }
  // Checked before --no-state clears the folder, so an empty --state-dir is an error even next to
  // --no-state.
  if (stateDir->count() > 0 && o.stateDir.empty()) line.error = "--state-dir needs a folder (or use --no-state)";
  if (noState) o.stateDir.clear();
  // Distinguishes an explicit --seed 0 from no --seed at all.
  o.seeded = seed->count() > 0;
  if (range->count() > 0 && o.quoteOnlyRange.empty()) line.error = "--quote-only-range needs a code";
  // The file is read only when the option is given; a file without a twelve-character passphrase
  // sets the error.
  if (!serviceConfig.empty() && !readServiceConfig(serviceConfig, o)) {
    line.error = "--service-config: " + serviceConfig + " has no twelve-character [security] ServicePassphrase";
  }
  return line;
}

std::string helpText() {
  // The text is a fixed literal, so a changed default or a new option must be edited here as well.
  return R"(velmora-sandbox: a local simulated brokerage for the Velmora client.

Serves on 127.0.0.1 the login gateway, trade, query, proxy trade, proxy query,
market data and depth servers of the gateway protocol, the HTTP A-share quote
and trading-calendar services, and a control port for tests. Prints one JSON line with every port at start, then runs until SIGINT
or SIGTERM.

Options:
  --state-dir DIR          keep accounts.txt and state.json (orders, positions,
                           funds, prices) in DIR; default
                           $XDG_DATA_HOME/velmora-sandbox (~/.local/share/...)
  --no-state               keep nothing on disk; demo accounts in memory
  --accounts FILE          accounts file (default DIR/accounts.txt); created
                           with the demo accounts when missing
  --gateway-port N         login gateway port (default 17000; 0 = ephemeral)
  --admin-port N           control port (default 17099; 0 = ephemeral)
  --kline-port N           SOAP K-line service port (default 17082; 0 =
                           ephemeral, as with --base-port 0), path /server.cgi
  --base-port N            first port of the assigned servers (default 17001;
                           0 = all ephemeral): trade N, query N+1, proxy trade
                           N+2, proxy query N+3, market data N+9..N+13 and
                           depth N+19..N+23 for CL, GC, SI, ASM, FEC
  --soap-port N            SOAP time service and deployment pages (update
                           list, releases, usage statistics), default 17081
                           (ephemeral when the gateway port is; 0 = ephemeral)
  --clock-skew SECONDS     the time service runs this far ahead (default 0)
  --release-dir DIR        files served under /update/ (update list, its
                           signature, release archives); default none
  --seed N                 seed of the price walk and the simulated customers
                           (default: from the clock)
  --quote-interval-ms N    time between quote pushes (default 500, min 10)
  --sim-interval-ms N      time between orders of the simulated customers
                           (default 4000; 0 = none)
  --sim-customers N        N more simulated customers, sim001... (default 0)
  --http-port N            HTTP quote and calendar services (default 17080;
                           0 = ephemeral); they run only with --service-config
  --service-config FILE    Config.ini whose [security] ServicePassphrase and
                           ServiceTokenType the HTTP services share with the
                           client
  --quote-only-range CODE  range code of the quote-only login
                           (default QX27PLWNTA4K)
  --print-ports            print the JSON line of ports (always done)
  --verbose                also write the log to stderr (the log file is
                           $XDG_STATE_HOME/Velmora/velmora-sandbox.log)
  --version                the version
  --help                   this text

Demo accounts (created in a new accounts file): customer "demo" and customer
"张三" with password demo123, operator "operator" with password operator123;
simulated customers 李四 and 王五 trade by themselves.

Control port: one command a line, one answer a line ("ok ..." or
"error ..."); send "help" for the list. See sandbox/README.md.
)";
}

}  // namespace velmora::sandbox
