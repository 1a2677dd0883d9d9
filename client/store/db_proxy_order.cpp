/*
 * Stores proxy orders in ProxyOrder, keyed by (OrderNo, cid), following the same pattern as
 * UserOrder. Each public method takes a Use hold and builds SQL in the shared m_sql. Save updates
 * the row with a matching key or, failing that, inserts it within one transaction. SelectAll
 * validates the ordering column against kColumns and maps the result to OrderRow by column name.
 */
#include "client/store/db_proxy_order.h"

#include <array>

namespace velmora::store {

namespace {

// Entry i here and entry i in fields() must name the same column, because SelectAll pairs them by
// index.
constexpr std::array<const char*, 14> kColumns = {"DateTime",   "ContractName", "Contract",    "OrderType", "Bid",
                                                  "OrderPrice", "OrderCount",   "TradedCount", "Status",    "mg",
                                                  "AvePrice",   "OrderNo",      "ps",          "cid"};

std::array<std::string OrderRow::*, 14> fields() {
  return {&OrderRow::dateTime,   &OrderRow::contractName, &OrderRow::contract,    &OrderRow::orderType, &OrderRow::bid,
          &OrderRow::orderPrice, &OrderRow::orderCount,   &OrderRow::tradedCount, &OrderRow::status,    &OrderRow::mg,
          &OrderRow::avePrice,   &OrderRow::orderNo,      &OrderRow::ps,          &OrderRow::cid};
}

}  // namespace

CDBProxyOrder::CDBProxyOrder(std::string path, std::string key, std::vector<std::string> previousKeys)
    : CDBBase(std::move(path), std::move(key), std::move(previousKeys), Journal::WriteAhead) {
  setTableName("ProxyOrder");
  CreateTable();
}

bool CDBProxyOrder::CreateTable() {
  Use hold(*this);
  m_sql =
      "CREATE TABLE IF NOT EXISTS ProxyOrder (DateTime datetime, ContractName varchar(100), Contract varchar(50), "
      "OrderType varchar(50), Bid varchar(50), OrderPrice varchar(20), OrderCount varchar(20), "
      "TradedCount varchar(20), Status varchar(20), mg varchar(20), AvePrice varchar(20), OrderNo varchar(50), "
      "ps varchar(20), cid varchar(50), PRIMARY KEY (OrderNo, cid));";
  return Execute(m_sql);
}

bool CDBProxyOrder::Insert(const OrderRow& r) {
  Use hold(*this);
  m_sql =
      "INSERT INTO ProxyOrder (DateTime, ContractName, Contract, OrderType, Bid, OrderPrice, OrderCount, "
      "TradedCount, Status, mg, AvePrice, OrderNo, ps, cid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
  return Execute(m_sql, {r.dateTime, r.contractName, r.contract, r.orderType, r.bid, r.orderPrice, r.orderCount,
                         r.tradedCount, r.status, r.mg, r.avePrice, r.orderNo, r.ps, r.cid});
}

bool CDBProxyOrder::Save(const OrderRow& r) {
  Use hold(*this);
  return inTransaction([&] {
    m_sql =
        "UPDATE ProxyOrder SET DateTime = ?, ContractName = ?, Contract = ?, OrderType = ?, Bid = ?, "
        "OrderPrice = ?, OrderCount = ?, TradedCount = ?, Status = ?, mg = ?, AvePrice = ?, OrderNo = ?, ps = ?, "
        "cid = ? WHERE OrderNo = ? AND cid = ?;";
    if (!Execute(m_sql, {r.dateTime, r.contractName, r.contract, r.orderType, r.bid, r.orderPrice, r.orderCount,
                         r.tradedCount, r.status, r.mg, r.avePrice, r.orderNo, r.ps, r.cid, r.orderNo, r.cid}))
      return false;
    // When no row has this key, the update changes nothing and the row is inserted instead.
    return changes() > 0 || Insert(r);
  });
}

bool CDBProxyOrder::SelectAll(std::vector<OrderRow>& out, const std::string& orderColumn, bool ascending,
                              long long limit, long long offset) {
  Use hold(*this);
  bool valid = false;
  m_sql = "SELECT * FROM ProxyOrder" + orderAndPage(kColumns, orderColumn, ascending, &valid);
  // An orderColumn outside kColumns leaves valid false, and nothing is queried.
  if (!valid) return false;
  auto f = fields();
  return Execute(m_sql, {limit, offset}, [&](const DbRow& row) {
    OrderRow r;
    // Columns are matched by name, so names outside kColumns are skipped, and a field whose column
    // is absent stays empty.
    for (std::size_t i = 0; i < row.names.size(); ++i) {
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (row.names[i] == kColumns[c]) r.*f[c] = row.values[i];
      }
    }
    out.push_back(std::move(r));
  });
}

}  // namespace velmora::store
