#pragma once

#include <string>
#include <vector>

#include "client/store/db_base.h"
#include "client/store/db_records.h"

namespace velmora::store {

// Table User (file "DU"): the customers bound to strategies. Key
// (userId, strategyId).
class CDBUser final : public CDBBase {
 public:
  CDBUser(std::string path, std::string key, std::vector<std::string> previousKeys = {});

  bool CreateTable() override;
  bool Insert(const CustomerBinding& row);
  // DeleteAll and the inserts as one transaction: a crash leaves the old
  // list or the new one. A refused row (a repeated key) is skipped; true only
  // when every row went in.
  bool ReplaceAll(const std::vector<CustomerBinding>& rows);
  bool SelectAll(std::vector<CustomerBinding>& out, const std::string& orderColumn, bool ascending, long long limit,
                 long long offset);

 private:
  std::string m_sql;
};

}  // namespace velmora::store
