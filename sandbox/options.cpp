#include "sandbox/options.h"

#include <charconv>

#include "platform/ini_file.h"
#include "platform/system_paths.h"

namespace velmora::sandbox {

namespace {

std::string jsonMap(const std::map<std::string, int>& ports) {
  std::string text = "{";
  for (const auto& [code, port] : ports) {
    if (text.size() > 1) text += ",";
    text += "\"" + code + "\":" + std::to_string(port);
  }
  return text + "}";
}

template <typename T>
bool number(const std::string& text, T& out, T low, T high) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// The passphrase and token type of an installation's Config.ini, so that the
// secret never appears on a command line.
bool readServiceConfig(const std::string& path, Options& o) {
  std::string passphrase = platform::ini::readString(path, "security", "ServicePassphrase", "");
  if (passphrase.size() != 12) return false;
  o.servicePassphrase = passphrase;
  o.serviceTokenType = platform::ini::readString(path, "security", "ServiceTokenType", "velmora");
  return true;
}

}  // namespace

std::string Ports::toJson() const {
  return "{\"gateway\":" + std::to_string(gateway) + ",\"admin\":" + std::to_string(admin) +
         ",\"trade\":" + std::to_string(trade) + ",\"query\":" + std::to_string(query) +
         ",\"proxytrade\":" + std::to_string(proxyTrade) + ",\"proxyquery\":" + std::to_string(proxyQuery) +
         ",\"market\":" + jsonMap(market) + ",\"depth\":" + jsonMap(depth) + ",\"kline\":" + std::to_string(kline) +
         ",\"http\":" + std::to_string(http) + ",\"soap\":" + std::to_string(soap) + "}";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.options.stateDir = platform::paths::userDataDir() + "/velmora-sandbox";
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    std::string flag = args[i];
    std::string value;
    bool inlineValue = false;
    if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag.resize(eq);
      inlineValue = true;
    }
    auto take = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        line.error = flag + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto port = [&](int& out) {
      if (take() && !number(value, out, 0, 65535)) line.error = flag + ": not a port number: " + value;
    };
    Options& o = line.options;
    if (flag == "--help" || flag == "-h") {
      line.help = true;
    } else if (flag == "--print-ports") {
      line.printPorts = true;
    } else if (flag == "--state-dir") {
      if (take()) o.stateDir = value;
      if (line.error.empty() && o.stateDir.empty()) line.error = "--state-dir needs a folder (or use --no-state)";
    } else if (flag == "--no-state") {
      o.stateDir.clear();
    } else if (flag == "--accounts") {
      if (take()) o.accountsFile = value;
    } else if (flag == "--gateway-port") {
      port(o.gatewayPort);
    } else if (flag == "--admin-port") {
      port(o.adminPort);
    } else if (flag == "--kline-port") {
      port(o.klinePort);
    } else if (flag == "--base-port") {
      port(o.basePort);
      if (line.error.empty() && o.basePort > 65535 - 24) line.error = "--base-port: leaves no room for 24 ports";
    } else if (flag == "--soap-port") {
      port(o.soapPort);
    } else if (flag == "--clock-skew") {
      if (take() && !number(value, o.clockSkewSeconds, -86400, 86400)) line.error = "--clock-skew: seconds, +-86400";
    } else if (flag == "--release-dir") {
      if (take()) o.releaseDir = value;
    } else if (flag == "--seed") {
      if (take() && !number<std::uint64_t>(value, o.seed, 0, UINT64_MAX)) line.error = "--seed: not a number";
      o.seeded = true;
    } else if (flag == "--quote-interval-ms") {
      if (take() && !number(value, o.quoteIntervalMs, 10, 3600000)) line.error = "--quote-interval-ms: 10 or more";
    } else if (flag == "--sim-interval-ms") {
      if (take() && !number(value, o.simIntervalMs, 0, 3600000)) line.error = "--sim-interval-ms: 0 or more";
    } else if (flag == "--sim-customers") {
      if (take() && !number(value, o.simCustomers, 0, 999)) line.error = "--sim-customers: 0 to 999";
    } else if (flag == "--http-port") {
      port(o.httpPort);
    } else if (flag == "--service-config") {
      if (take() && !readServiceConfig(value, o))
        line.error = "--service-config: " + value + " has no twelve-character [security] ServicePassphrase";
    } else if (flag == "--quote-only-range") {
      if (take()) o.quoteOnlyRange = value;
      if (line.error.empty() && o.quoteOnlyRange.empty()) line.error = "--quote-only-range needs a code";
    } else {
      line.error = "unknown option " + args[i] + " (see --help)";
    }
  }
  return line;
}

std::string helpText() {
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
  --help                   this text

Demo accounts (created in a new accounts file): customer "demo" and customer
"张三" with password demo123, operator "operator" with password operator123;
simulated customers 李四 and 王五 trade by themselves.

Control port: one command a line, one answer a line ("ok ..." or
"error ..."); send "help" for the list. See sandbox/README.md.
)";
}

}  // namespace velmora::sandbox
