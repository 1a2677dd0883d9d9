#pragma once

#include <string>
#include <vector>

#include "client/store/db_base.h"
#include "client/store/db_records.h"

namespace velmora::store {

// Table UserOrder (file "DO"): the customer orders the replenishment console
// has seen. Key (clientName, cid, oid); an index on ot serves the history.
class CDBOrder final : public CDBBase {
 public:
  CDBOrder(std::string path, std::string key, std::vector<std::string> previousKeys = {});

  bool CreateTable() override;
  bool Insert(const UserOrderRow& row);
  // Every row in one transaction; a row refused (already stored) does not
  // stop the others. True only when every row went in.
  bool InsertAll(const std::vector<UserOrderRow>& rows);
  // Updates the row with the same (clientName, cid, oid), or inserts it.
  bool Save(const UserOrderRow& row);
  // Rows with from <= ot <= to (compared as text); ordered by orderColumn
  // when it names a column (false for any other name); limit -1: all.
  bool SelectByTime(std::vector<UserOrderRow>& out, const std::string& from, const std::string& to,
                    const std::string& orderColumn, bool ascending, long long limit, long long offset);

 private:
  std::string m_sql;
};

}  // namespace velmora::store
