/*
 * Maps StrategyRow values to the Strategy table and back. The constructor names the table and
 * creates it when missing. Insert binds the seven columns as parameters, with the id turned into
 * decimal text and the contract types joined into one text. SelectAll reads rows back by column
 * name, parsing the id and splitting the types. InsertAll and ReplaceAll both build on Insert
 * inside one transaction.
 */
#include "client/store/db_strategy.h"

#include <array>
#include <charconv>

namespace velmora::store {

namespace {

// The column names handed to orderAndPage as the ones SelectAll may order by.
constexpr std::array<const char*, 7> kColumns = {"nStragegyId",  "strStrategyName", "strMultiple",    "strDirection",
                                                 "strPriceType", "strPoint",        "vecContractType"};

// Leading spaces or tabs and one '+' are skipped, and from_chars reads the number that follows. "
// +12" gives 12, and "12ab" also gives 12 because the trailing text is ignored. "abc" or a value
// beyond int gives 0.
int readId(const std::string& text) {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  if (begin != end && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() ? value : 0;
}

}  // namespace

CDBStrategy::CDBStrategy(std::string path, std::string key, std::vector<std::string> previousKeys)
    : CDBBase(std::move(path), std::move(key), std::move(previousKeys)) {
  setTableName("Strategy");
  CreateTable();
}

bool CDBStrategy::CreateTable() {
  m_sql =
      "CREATE TABLE IF NOT EXISTS Strategy (nStragegyId varchar(20) NOT NULL, strStrategyName varchar(200), "
      "strMultiple varchar(20) NOT NULL, strDirection varchar(20), strPriceType varchar(20), strPoint varchar(20), "
      "vecContractType varchar(300), PRIMARY KEY (nStragegyId));";
  return Execute(m_sql);
}

// The separator test uses the index in the whole list, not among kept entries. {"a","","b"} gives
// "a" then "a,", the empty entry is skipped, and "b" as the last entry ends the text as "a,b".
std::string CDBStrategy::joinContractTypes(const std::vector<std::string>& types) {
  std::string joined;
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i].empty()) continue;
    joined += types[i];
    if (i + 1 != types.size()) joined += ",";
  }
  return joined;
}

std::vector<std::string> CDBStrategy::splitContractTypes(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // start may equal text.size() so that the piece after the last comma is read. Empty pieces are
  // skipped, so "a,,b," gives {"a","b"} and "" gives nothing.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

bool CDBStrategy::Insert(const StrategyRow& r) {
  m_sql =
      "INSERT INTO Strategy (nStragegyId, strStrategyName, strMultiple, strDirection, strPriceType, strPoint, "
      "vecContractType) VALUES (?, ?, ?, ?, ?, ?, ?);";
  // The integer id is stored as decimal text in the varchar key column.
  std::string id = std::to_string(r.id);
  std::string types = joinContractTypes(r.contractTypes);
  return Execute(m_sql, {id, r.name, r.multiple, r.direction, r.priceType, r.points, types});
}

bool CDBStrategy::InsertAll(const std::vector<StrategyRow>& rows) {
  bool all = true;
  bool committed = inTransaction([&] {
    // Insert runs before && so that one failed row does not stop the later ones. The lambda always
    // returns true, so the rows that went in are committed.
    for (const auto& row : rows) all = Insert(row) && all;
    return true;
  });
  return committed && all;
}

bool CDBStrategy::ReplaceAll(const std::vector<StrategyRow>& rows) {
  return replaceAllRows(*this, rows);
}

bool CDBStrategy::SelectAll(std::vector<StrategyRow>& out, const std::string& orderColumn, bool ascending,
                            long long limit, long long offset) {
  bool valid = false;
  m_sql = "SELECT * FROM Strategy" + orderAndPage(kColumns, orderColumn, ascending, &valid);
  // When orderAndPage refuses the order column, valid stays false, no query runs and out is left
  // as it was.
  if (!valid) return false;
  // Rows are appended to out, so what it already holds is kept. Columns are matched by name, so a
  // column not listed is ignored and a missing one keeps its default.
  return Execute(m_sql, {limit, offset}, [&](const DbRow& row) {
    StrategyRow r;
    for (std::size_t i = 0; i < row.names.size(); ++i) {
      const std::string& name = row.names[i];
      const std::string& value = row.values[i];
      if (name == "nStragegyId")
        r.id = readId(value);
      else if (name == "strStrategyName")
        r.name = value;
      else if (name == "strMultiple")
        r.multiple = value;
      else if (name == "strDirection")
        r.direction = value;
      else if (name == "strPriceType")
        r.priceType = value;
      else if (name == "strPoint")
        r.points = value;
      else if (name == "vecContractType")
        r.contractTypes = splitContractTypes(value);
    }
    out.push_back(std::move(r));
  });
}

}  // namespace velmora::store
