#pragma once

#include <string>
#include <vector>

#include "client/store/db_base.h"
#include "client/store/db_records.h"

namespace velmora::store {

// Table ProxyOrder (file "DP"): the orders the copy engine placed through
// the proxy trading role. Key (OrderNo, cid).
class CDBProxyOrder final : public CDBBase {
 public:
  CDBProxyOrder(std::string path, std::string key, std::vector<std::string> previousKeys = {});

  bool CreateTable() override;
  bool Insert(const OrderRow& row);
  // Updates every column of the row with the same (OrderNo, cid), or inserts it.
  bool Save(const OrderRow& row);
  bool SelectAll(std::vector<OrderRow>& out, const std::string& orderColumn, bool ascending, long long limit,
                 long long offset);

 private:
  std::string m_sql;
};

}  // namespace velmora::store
