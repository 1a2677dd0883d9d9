/*
 * Maps CustomerBinding rows to the User table. The constructor names the table and creates it when
 * missing. Insert binds the four texts as parameters, ReplaceAll hands the whole list to
 * replaceAllRows, and SelectAll reads rows back, matching columns by name.
 */
#include "client/store/db_user.h"

#include <array>

namespace velmora::store {

namespace {

constexpr std::array<const char*, 4> kColumns = {"userId", "userName", "strategyId", "strategyName"};

}  // namespace

CDBUser::CDBUser(std::string path, std::string key, std::vector<std::string> previousKeys)
    : CDBBase(std::move(path), std::move(key), std::move(previousKeys)) {
  setTableName("User");
  CreateTable();
}

bool CDBUser::CreateTable() {
  // The key (userId, strategyId) lets one customer appear once per strategy. Inserting the same
  // pair again is refused.
  m_sql =
      "CREATE TABLE IF NOT EXISTS \"User\" (userId varchar(20) NOT NULL, userName varchar(100), "
      "strategyId varchar(20) NOT NULL, strategyName varchar(200), PRIMARY KEY (userId, strategyId));";
  return Execute(m_sql);
}

bool CDBUser::Insert(const CustomerBinding& r) {
  m_sql = "INSERT INTO \"User\" (userId, userName, strategyId, strategyName) VALUES (?, ?, ?, ?);";
  return Execute(m_sql, {r.userId, r.userName, r.strategyId, r.strategyName});
}

bool CDBUser::ReplaceAll(const std::vector<CustomerBinding>& rows) {
  return replaceAllRows(*this, rows);
}

bool CDBUser::SelectAll(std::vector<CustomerBinding>& out, const std::string& orderColumn, bool ascending,
                        long long limit, long long offset) {
  bool valid = false;
  m_sql = "SELECT * FROM \"User\"" + orderAndPage(kColumns, orderColumn, ascending, &valid);
  // When orderAndPage refuses the order column, no query runs and out is untouched.
  if (!valid) return false;
  // Rows are appended to out. A column not named below is ignored, and a missing one stays empty.
  return Execute(m_sql, {limit, offset}, [&](const DbRow& row) {
    CustomerBinding r;
    for (std::size_t i = 0; i < row.names.size(); ++i) {
      const std::string& name = row.names[i];
      if (name == "userId")
        r.userId = row.values[i];
      else if (name == "userName")
        r.userName = row.values[i];
      else if (name == "strategyId")
        r.strategyId = row.values[i];
      else if (name == "strategyName")
        r.strategyName = row.values[i];
    }
    out.push_back(std::move(r));
  });
}

}  // namespace velmora::store
