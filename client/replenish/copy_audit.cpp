/*
 * Builds the copy audit CSV. exportCopyAudit reads the saved customer orders up to the end of the
 * last day and passes them to copyAuditTable. copyAuditTable keeps the ledger rows planned on the
 * asked local days, in ledger order, and joins each one to its customer order by customer name and
 * order id. Days are compared as eight-digit "YYYYMMDD" text from dayKey and localDay, so text
 * order matches calendar order. A copy whose customer order is not found gets empty customer-order
 * columns.
 */
#include "client/replenish/copy_audit.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <tuple>

#include "client/replenish/copy_caps.h"

namespace velmora::replenish {

namespace {

// Same "YYYYMMDD" form as localDay, with month and day zero-padded to two digits, so both sides of
// the range check sort the same way.
std::string dayKey(const desk::CalendarDay& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace

// Milliseconds are dropped by integer division, so 1999 ms gives second 1. localtime_r fills the
// caller's own tm, so workers can call this concurrently.
std::string localTimeText(long long wallMs) {
  std::time_t t = static_cast<std::time_t>(wallMs / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

desk::ListTable copyAuditTable(const std::vector<store::CopyRecord>& rows,
                               const std::vector<store::UserOrderRow>& customerOrders, const desk::CalendarDay& first,
                               const desk::CalendarDay& last, const CopyLedgerNames& names) {
  desk::ListTable table;
  table.columns = {"客户",     "客户委托号", "客户委托时间", "客户委托合约", "客户买卖", "客户委托类型",
                   "成交手数", "成交均价",   "策略",         "复制合约",     "复制方向", "复制类型",
                   "复制价格", "复制数量",   "复制提交单号", "复制委托号",   "状态",     "计划时间",
                   "状态时间", "说明",       "复制委托"};
  // Keyed by (customer name, order id). A pair that occurs twice keeps the later row. The pointers
  // point into customerOrders, which outlives the loop.
  std::map<std::pair<std::string, std::string>, const store::UserOrderRow*> orders;
  for (const auto& o : customerOrders) orders[{o.clientName, o.oid}] = &o;
  const std::string from = dayKey(first);
  const std::string to = dayKey(last);
  for (const auto& r : rows) {
    std::string day = localDay(r.createdMs);
    // Both ends are inclusive, and the text comparison is valid only because every key is exactly
    // eight digits.
    if (day < from || day > to) continue;
    // The ledger's own display texts fill the strategy, copy direction, copy type, copy price and
    // state columns, so the audit shows them as the ledger does.
    auto cells = copyLedgerCells(r, names);
    auto found = orders.find({r.customer, r.customerOid});
    const store::UserOrderRow* o = found == orders.end() ? nullptr : found->second;
    // Both the average price and the customer-order columns stay empty when no matching customer
    // order was found.
    std::string average = o ? desk::averagePriceText(o->ps, o->fnum) : std::string();
    // The 21 cells must follow table.columns one for one; adding a column means adding its cell at
    // the same position.
    table.rows.push_back({r.customer,
                          r.customerOid,
                          o ? o->ot : std::string(),
                          o ? o->cn : std::string(),
                          o ? desk::sideText(o->an) : std::string(),
                          o ? o->ty : std::string(),
                          r.fnum,
                          average,
                          cells[9],
                          r.code,
                          cells[5],
                          cells[6],
                          cells[7],
                          r.quantity,
                          r.cid,
                          r.oid,
                          cells[3],
                          localTimeText(r.createdMs),
                          localTimeText(r.updatedMs),
                          r.note,
                          r.order});
  }
  return table;
}

bool exportCopyAudit(const std::string& path, const std::vector<store::CopyRecord>& rows, store::CDBOrder* orders,
                     const desk::CalendarDay& first, const desk::CalendarDay& last, const CopyLedgerNames& names,
                     std::string* error, std::size_t* written) {
  std::vector<store::UserOrderRow> customerOrders;
  if (orders != nullptr) {
    // No lower bound: a customer's order may be days older than its copy
    // (a resting order filled later).
    char to[32];
    // Upper bound is the last day's final second, written as "YYYY-MM-DD HH:MM:SS" text.
    std::snprintf(to, sizeof to, "%04d-%02d-%02d 23:59:59", last.year, last.month, last.day);
    orders->SelectByTime(customerOrders, "0000-00-00 00:00:00", to, "", true, -1, 0);
  }
  auto table = copyAuditTable(rows, customerOrders, first, last, names);
  // The count is set before writing, so it is reported even when writing the file fails.
  if (written) *written = table.rows.size();
  return desk::writeCsvFile(path, table, error);
}

}  // namespace velmora::replenish
