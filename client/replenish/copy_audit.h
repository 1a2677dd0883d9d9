#pragma once

#include <string>
#include <vector>

#include "client/desk/csv_export.h"
#include "client/desk/search_order_query.h"
#include "client/replenish/copy_texts.h"
#include "client/store/copy_records.h"
#include "client/store/db_order.h"
#include "client/store/db_records.h"

// The copy ledger as an audit file: one line per copy planned on the days
// asked for, with the customer's order (from the "DO" table when it is
// there), the copy, its state with the time it was planned and the time of
// its last state, and the note.
namespace velmora::replenish {

// Rows whose planned time (local) lies on `first`..`last`, in ledger order.
// `customerOrders` are the saved customer orders of those days.
desk::ListTable copyAuditTable(const std::vector<store::CopyRecord>& rows,
                               const std::vector<store::UserOrderRow>& customerOrders, const desk::CalendarDay& first,
                               const desk::CalendarDay& last, const CopyLedgerNames& names);

// The table above with the customer orders read from `orders` (may be null),
// written as CSV to `path`. False (and *error) when the file cannot be
// written; *written: the copies in it.
bool exportCopyAudit(const std::string& path, const std::vector<store::CopyRecord>& rows, store::CDBOrder* orders,
                     const desk::CalendarDay& first, const desk::CalendarDay& last, const CopyLedgerNames& names,
                     std::string* error = nullptr, std::size_t* written = nullptr);

// "YYYY-MM-DD HH:MM:SS" of a wall-clock time in milliseconds, local time.
std::string localTimeText(long long wallMs);

}  // namespace velmora::replenish
