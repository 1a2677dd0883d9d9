#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/store/copy_records.h"

// The operator's caps on copies, per copy, per customer and per contract
// and day, and the bound on a strategy's multiple. A copy over a cap is
// recorded "guarded" with the cap in its note and never sent.
namespace velmora::replenish {

// The multiple the strategy editor accepts at most unless [copy] MaxMultiple says otherwise.
inline constexpr long long kDefaultMaxMultiple = 100;

struct CopyCaps {
  long long maxLotsPerCopy = 0;                 // [copy] MaxLotsPerCopy, 0 = off
  long long maxCopiesPerCustomerPerDay = 0;     // [copy] MaxCopiesPerCustomerPerDay, 0 = off
  long long maxLotsPerContractPerDay = 0;       // [copy] MaxLotsPerContractPerDay, 0 = off
  long long maxMultiple = kDefaultMaxMultiple;  // [copy] MaxMultiple, 0 = off

  // The keys of the Config.ini at `path`; missing or negative ones keep the defaults.
  static CopyCaps load(const std::string& configPath);
};

// The strategy editor's refusal of a multiple above the bound, or nothing.
std::optional<std::string> multipleRefusal(long long maxMultiple, const std::string& multiple);

// One copy counted against the day's caps.
struct CopyCount {
  std::string customer;
  std::string code;
  long long lots = 0;
};

// Today's copies so far (those sent or on their way; failed, guarded and
// shadow rows do not count), from the ledger's rows created on `day`.
std::vector<CopyCount> countedCopies(const std::vector<store::CopyRecord>& rows, const std::string& day);

// The cap a further copy of `lots` lots would break, as the ledger note
// says it; nothing when it keeps every cap. `multiple` is the strategy's.
std::optional<std::string> capRefusal(const CopyCaps& caps, const std::vector<CopyCount>& today, const CopyCount& next,
                                      long long multiple);

// "YYYYMMDD" of a wall-clock time in milliseconds, local time.
std::string localDay(long long wallMs);

}  // namespace velmora::replenish
