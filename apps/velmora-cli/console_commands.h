#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/replenish/copy_caps.h"
#include "client/replenish/replenish_console.h"

namespace velmora::market {
class ContractStore;
}

namespace velmora::cli {

// What the console commands act on; the console is null before the login.
struct ConsoleCommandTarget {
  replenish::ReplenishConsole* console = nullptr;
  const market::ContractStore* contracts = nullptr;        // the boards a strategy may name
  long long maxMultiple = replenish::kDefaultMaxMultiple;  // [copy] MaxMultiple
};

// The replenishment console commands, each answered with one JSON line:
//   strategy add NAME MULTIPLE DIRECTION PRICETYPE POINTS TYPES
//       (POINTS "-" for none; TYPES board names joined by ",")
//       {"cmd":"strategy","result":0,"id":N} or the editor's {"box":"..."}
//   strategy del ID          strategies
//   customers [refresh]      bind CUSTOMER[,CUSTOMER...] ID (-1 unbinds)
//   console start|stop
// Nothing for other commands.
std::optional<std::string> runConsoleCommand(const std::vector<std::string>& words, ConsoleCommandTarget& target);

}  // namespace velmora::cli
