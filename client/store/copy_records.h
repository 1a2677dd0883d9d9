#pragma once

#include <string>

// The records of the copy ledger (file "DL"). Texts are UTF-8.
namespace velmora::store {

// One copy of one customer fill. Key (customer, customerOid, fnum): a fill
// is copied at most once, whatever reports it again.
struct CopyRecord {
  std::string customer;
  std::string customerOid;
  std::string fnum;
  int strategy = -1;
  // The planned order.
  std::string code;
  std::string side;       // "B" or "S"
  std::string priceType;  // "M" or "L"
  std::string price;
  std::string quantity;
  std::string points;  // the strategy's ticks for the limit watch
  // "planned", "sent", "working", "done", "failed", "replaced", "guarded", "shadow"
  std::string state;
  std::string cid;    // the copy's client reference (the replacement's once replaced)
  std::string oid;    // the copy's server order number
  std::string order;  // the wire text of the planned order, "neworder@…"
  std::string note;   // why guarded or failed
  // True once the order was handed to the proxy trade connection; for a
  // "replaced" row, once the market replacement was.
  bool sendConfirmed = false;
  long long createdMs = 0;  // wall clock
  long long updatedMs = 0;

  bool operator==(const CopyRecord&) const = default;
};

// Guard settings of one strategy; 0 turns a guard off.
struct CopyGuardRow {
  int strategy = 0;
  int maxSlippageTicks = 0;
  int maxFillAgeSeconds = 0;

  bool operator==(const CopyGuardRow&) const = default;
};

}  // namespace velmora::store
