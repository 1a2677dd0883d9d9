#pragma once

#include <string>
#include <vector>

#include "client/store/db_base.h"
#include "client/store/db_records.h"

namespace velmora::store {

// Table Strategy (file "DS"): the replenishment strategies. Key nStragegyId
// (the stored files spell it so).
class CDBStrategy final : public CDBBase {
 public:
  CDBStrategy(std::string path, std::string key, std::vector<std::string> previousKeys = {});

  bool CreateTable() override;
  bool Insert(const StrategyRow& row);
  // Every row in one transaction; true only when every row went in.
  bool InsertAll(const std::vector<StrategyRow>& rows);
  // DeleteAll and InsertAll as one transaction: a crash leaves the old list
  // or the new one. A refused row (a repeated key) is skipped; true only
  // when every row went in.
  bool ReplaceAll(const std::vector<StrategyRow>& rows);
  bool SelectAll(std::vector<StrategyRow>& out, const std::string& orderColumn, bool ascending, long long limit,
                 long long offset);

  // The stored form of the contract types: non-empty entries joined by ","
  // with a "," after each one but the list's last entry.
  static std::string joinContractTypes(const std::vector<std::string>& types);
  static std::vector<std::string> splitContractTypes(const std::string& text);

 private:
  std::string m_sql;
};

}  // namespace velmora::store
