#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/desk/order_rows.h"
#include "client/store/copy_records.h"

// The drift monitor: what the copies should have made of the proxy
// account's positions beside what the account holds.
namespace velmora::replenish {

struct DriftRow {
  std::string customer;
  std::string code;
  long long expected = 0;  // this customer's copies, signed (buys positive)
  long long actual = 0;    // the proxy account's position in the contract, signed
  // What 补齐 places: every customer's copies in the contract less the
  // position, since the account holds one position per contract.
  long long difference = 0;

  bool operator==(const DriftRow&) const = default;
};

// True for a row whose lots belong in the expected position: a copy that was
// planned to go out (guarded and shadow copies never do).
bool countsTowardsPosition(const store::CopyRecord& record);

// The signed position per contract code ("0" long, "1" short).
std::map<std::string, long long> positionsByCode(const std::vector<desk::PositionRow>& positions);

// One row per customer and contract of the ledger, in ledger order.
std::vector<DriftRow> computeDrift(const std::vector<store::CopyRecord>& ledger,
                                   const std::map<std::string, long long>& actualByCode);

// Remembers the last figures; changed() returns the rows that differ from
// the last call (all of them the first time).
class DriftTracker {
 public:
  std::vector<DriftRow> changed(const std::vector<DriftRow>& now);

 private:
  std::map<std::pair<std::string, std::string>, DriftRow> m_last;
};

}  // namespace velmora::replenish
