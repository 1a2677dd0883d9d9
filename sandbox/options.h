#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Settings of one sandbox run and the ports it ended up on.
namespace velmora::sandbox {

struct Options {
  // Folder of the state file (orders, positions, funds, prices) and, unless
  // accountsFile is set, of accounts.txt. Empty: nothing is kept on disk and
  // the demo accounts live in memory only.
  std::string stateDir;
  std::string accountsFile;
  // 0 means an ephemeral port. basePort 0 makes every assigned server
  // (trade, query, proxy, market data, depth) ephemeral; otherwise trade is
  // basePort, query +1, proxy trade +2, proxy query +3, market data +9.. and
  // depth +19.. in the order CL, GC, SI, ASM, FEC.
  int gatewayPort = 17000;
  int adminPort = 17099;
  int basePort = 17001;
  int klinePort = 17082;  // SOAP K-line service
  std::uint64_t seed = 0;
  bool seeded = false;  // without a seed the run takes one from the clock
  int quoteIntervalMs = 500;
  int simIntervalMs = 4000;  // simulated customers' orders; 0 switches them off
  // Further simulated customers ("sim001"...), in memory only, beside those
  // of the account book: load for the operator's copy engine.
  int simCustomers = 0;
  std::string quoteOnlyRange = "QX27PLWNTA4K";
  // A connection told "SameLogin" is closed this long after the notice.
  int forcedOutCloseMs = 3000;
  // The HTTP quote and calendar services; they run only with a passphrase
  // (the installation's [security] ServicePassphrase). 0: ephemeral.
  int httpPort = 17080;
  std::string servicePassphrase;
  std::string serviceTokenType = "velmora";
  // The SOAP time service and the deployment pages (update list, releases,
  // usage statistics): one listener. 0 means an ephemeral port; the default
  // -1 means 17081, or ephemeral when the gateway port is.
  int soapPort = -1;
  int clockSkewSeconds = 0;
  // Folder whose files are served under /update/; empty serves none.
  std::string releaseDir;
};

struct Ports {
  int gateway = 0;
  int admin = 0;
  int trade = 0;
  int query = 0;
  int proxyTrade = 0;
  int proxyQuery = 0;
  int kline = 0;
  std::map<std::string, int> market;  // by market code
  std::map<std::string, int> depth;
  int http = 0;  // 0: the HTTP services are off
  int soap = 0;

  // {"gateway":17000,"admin":17099,"trade":17001,...,"market":{"CL":17010,...},"depth":{...},"soap":17081}
  std::string toJson() const;
};

struct CommandLine {
  Options options;
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool printPorts = true;
  std::string error;  // not empty: the line was not understood
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string helpText();

}  // namespace velmora::sandbox
