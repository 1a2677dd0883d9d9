/*
 * Stores the customer orders seen by the console in UserOrder. Each public method first takes a
 * Use hold on the object and builds its SQL in the shared m_sql. Rows read back are mapped to
 * UserOrderRow by column name through the paired kColumns and fields arrays. Save tries an update
 * and falls back to an insert inside one transaction, and InsertAll wraps every insert in one
 * transaction.
 */
#include "client/store/db_order.h"

#include <array>

namespace velmora::store {

namespace {

// Entry i here and entry i in fields() must name the same column. Reordering only one of them
// would store each value in the wrong field.
constexpr std::array<const char*, 13> kColumns = {"clientName", "cid", "fnum", "mg", "oid", "ps", "st",
                                                  "ty",         "an",  "ot",   "cn", "qy",  "op"};

std::array<std::string UserOrderRow::*, 13> fields() {
  return {&UserOrderRow::clientName, &UserOrderRow::cid, &UserOrderRow::fnum, &UserOrderRow::mg, &UserOrderRow::oid,
          &UserOrderRow::ps,         &UserOrderRow::st,  &UserOrderRow::ty,   &UserOrderRow::an, &UserOrderRow::ot,
          &UserOrderRow::cn,         &UserOrderRow::qy,  &UserOrderRow::op};
}

UserOrderRow fromRow(const DbRow& row) {
  UserOrderRow out;
  auto f = fields();
  // Matching by name rather than position lets SELECT * work whatever the table's column order. A
  // column missing from the result leaves its field empty.
  for (std::size_t i = 0; i < row.names.size(); ++i) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (row.names[i] == kColumns[c]) out.*f[c] = row.values[i];
    }
  }
  return out;
}

}  // namespace

CDBOrder::CDBOrder(std::string path, std::string key, std::vector<std::string> previousKeys)
    : CDBBase(std::move(path), std::move(key), std::move(previousKeys), Journal::WriteAhead) {
  setTableName("UserOrder");
  CreateTable();
}

bool CDBOrder::CreateTable() {
  Use hold(*this);
  m_sql =
      "CREATE TABLE IF NOT EXISTS UserOrder (clientName varchar(50) NOT NULL, cid varchar(50) NOT NULL, "
      "fnum varchar(20), mg varchar(20), oid varchar(50) NOT NULL, ps varchar(20), st varchar(20), ty varchar(20), "
      "an varchar(20), ot datetime, cn varchar(50), qy varchar(20), op varchar(20), "
      "PRIMARY KEY (clientName, cid, oid));";
  // The index is created only when the table statement succeeded.
  return Execute(m_sql) && Execute("CREATE INDEX IF NOT EXISTS UserOrder_ot ON UserOrder (ot);");
}

bool CDBOrder::Insert(const UserOrderRow& r) {
  Use hold(*this);
  m_sql =
      "INSERT INTO UserOrder (clientName, cid, fnum, mg, oid, ps, st, ty, an, ot, cn, qy, op) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
  return Execute(m_sql, {r.clientName, r.cid, r.fnum, r.mg, r.oid, r.ps, r.st, r.ty, r.an, r.ot, r.cn, r.qy, r.op});
}

bool CDBOrder::InsertAll(const std::vector<UserOrderRow>& rows) {
  Use hold(*this);
  bool all = true;
  bool committed = inTransaction([&] {
    // Insert is evaluated before `all`, so every row is still tried after one fails. The lambda
    // returns true, so the rows that went in are committed.
    for (const auto& row : rows) all = Insert(row) && all;
    return true;
  });
  return committed && all;
}

bool CDBOrder::Save(const UserOrderRow& r) {
  Use hold(*this);
  return inTransaction([&] {
    m_sql =
        "UPDATE UserOrder SET fnum = ?, mg = ?, ps = ?, st = ?, ty = ?, an = ?, ot = ?, cn = ?, qy = ?, op = ? "
        "WHERE clientName = ? AND cid = ? AND oid = ?;";
    if (!Execute(m_sql, {r.fnum, r.mg, r.ps, r.st, r.ty, r.an, r.ot, r.cn, r.qy, r.op, r.clientName, r.cid, r.oid}))
      return false;
    // An update that touched no row means the key is absent, so the row is inserted instead. A
    // failure of either statement returns false.
    return changes() > 0 || Insert(r);
  });
}

bool CDBOrder::SelectByTime(std::vector<UserOrderRow>& out, const std::string& from, const std::string& to,
                            const std::string& orderColumn, bool ascending, long long limit, long long offset) {
  Use hold(*this);
  bool valid = false;
  // valid is false when orderColumn is not in kColumns, and then no query runs. from and to fill
  // the two ot placeholders, ahead of limit and offset.
  m_sql = "SELECT * FROM UserOrder WHERE ot >= ? AND ot <= ?" + orderAndPage(kColumns, orderColumn, ascending, &valid);
  if (!valid) return false;
  return Execute(m_sql, {from, to, limit, offset}, [&](const DbRow& row) { out.push_back(fromRow(row)); });
}

}  // namespace velmora::store
