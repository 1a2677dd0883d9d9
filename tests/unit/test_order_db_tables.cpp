// The four order database tables on real SQLCipher files: the operations,
// bound values, ordering and paging, and the rewrites in one transaction.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "client/store/db_order.h"
#include "client/store/db_proxy_order.h"
#include "client/store/db_strategy.h"
#include "client/store/db_user.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;

namespace {

// Every table in this file is opened with this one 32-character key, so a reopen in the same test
// finds the file readable.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Fills every column so that whole-row comparisons check each field. cid is derived from oid, so
// two calls with the same client and oid give equal rows.
UserOrderRow order(std::string client, std::string oid, std::string ot, std::string st = "已成交") {
  UserOrderRow r;
  r.clientName = std::move(client);
  // This must run before oid is moved on the next lines, because it reads oid. After the move, the
  // parameter's value is unspecified.
  r.cid = "cid-" + oid;
  r.fnum = "2";
  r.mg = "1.5";
  r.oid = std::move(oid);
  r.ps = "120.50";
  r.st = std::move(st);
  r.ty = "限价";
  r.an = "买";
  r.ot = std::move(ot);
  r.cn = "CL2503";
  r.qy = "2";
  r.op = "60.25";
  return r;
}

// Only the order number and the status vary between calls. The trailing true is the copy-engine
// flag, which the Save test shows is read back as false.
OrderRow proxyRow(std::string orderNo, std::string status) {
  return {"20250103 10:00:00", "原油",  "CL2503", "1", "0", "60.25", "3", "1", std::move(status), "0.5", "60.25",
          std::move(orderNo),  "60.25", "c1",     true};
}

// Returns the first column of the last row the statement produced. If there is no row, or if
// Execute fails, it returns an empty string, since the result of Execute is ignored.
std::string storedText(CDBBase& table, const std::string& sql) {
  std::string value;
  table.Execute(sql, {}, [&](const DbRow& row) { value = row.values.at(0); });
  return value;
}

// Each test gets a fresh temporary folder. file() maps the short names DO, DP, DS and DU into that
// folder.
class OrderDbTables : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file(const char* name) { return dir.file(name); }
};

}  // namespace

// Opening a missing file must create it, report Created, restrict it to the owner, and create
// exactly one table whose name is the table's own tableName().
TEST_F(OrderDbTables, NewFilesAreCreatedOwnerOnlyWithTheirTables) {
  CDBOrder orders(file("DO"), kKey);
  CDBProxyOrder proxy(file("DP"), kKey);
  CDBStrategy strategies(file("DS"), kKey);
  CDBUser users(file("DU"), kKey);
  for (CDBBase* t : std::initializer_list<CDBBase*>{&orders, &proxy, &strategies, &users}) {
    EXPECT_EQ(t->outcome(), OpenOutcome::Created) << t->tableName();
    struct stat st {};
    ASSERT_EQ(::stat(t->path().c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << t->path();
    EXPECT_EQ(
        storedText(*t, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + t->tableName() + "';"),
        "1");
  }
  // Only the orders file is checked for an entry named UserOrder_ot.
  EXPECT_EQ(storedText(orders, "SELECT count(*) FROM sqlite_master WHERE name = 'UserOrder_ot';"), "1");
}

// The inner scope destroys the first pair before the second pair opens the same files. The quotes
// inside the names check that text values survive the close and reopen.
TEST_F(OrderDbTables, SecondRunReadsWhatTheFirstSaved) {
  StrategyRow strategy{7, "跟单'一号'", "2", "同向", "市价", "3", {"CL", "GC"}};
  CustomerBinding binding{"1001", "O'Brien", "7", "跟单'一号'"};
  {
    CDBStrategy strategies(file("DS"), kKey);
    CDBUser users(file("DU"), kKey);
    EXPECT_TRUE(strategies.ReplaceAll({strategy}));
    EXPECT_TRUE(users.ReplaceAll({binding}));
  }
  CDBStrategy strategies(file("DS"), kKey);
  CDBUser users(file("DU"), kKey);
  EXPECT_EQ(strategies.outcome(), OpenOutcome::Opened);
  std::vector<StrategyRow> readStrategies;
  std::vector<CustomerBinding> readBindings;
  ASSERT_TRUE(strategies.SelectAll(readStrategies, "", true, -1, 0));
  ASSERT_TRUE(users.SelectAll(readBindings, "", true, -1, 0));
  EXPECT_EQ(readStrategies, std::vector<StrategyRow>{strategy});
  EXPECT_EQ(readBindings, std::vector<CustomerBinding>{binding});
}

// An empty batch returns true. In the mixed batch, oid 1 already exists, so the call returns
// false, yet oids 2 and 3 are still stored: three rows, sorted 1, 2, 3.
TEST_F(OrderDbTables, InsertAllStoresTheNewRowsAndReportsTheRefusedOnes) {
  CDBOrder orders(file("DO"), kKey);
  ASSERT_TRUE(orders.InsertAll({order("a", "1", "2025-01-02 09:00:00")}));
  EXPECT_TRUE(orders.InsertAll({}));
  EXPECT_FALSE(orders.InsertAll({order("a", "2", "2025-01-02 09:01:00"), order("a", "1", "2025-01-02 09:00:00"),
                                 order("a", "3", "2025-01-02 09:02:00")}));
  std::vector<UserOrderRow> rows;
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-02 00:00:00", "2025-01-02 23:59:59", "oid", true, -1, 0));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].oid, "1");
  EXPECT_EQ(rows[2].oid, "3");
}

// The key includes the client, so the same oid under a different client ("b") is a separate row.
// Ascending clientName order puts "a" before "b".
TEST_F(OrderDbTables, SaveUpdatesTheRowWithTheSameKey) {
  CDBOrder orders(file("DO"), kKey);
  ASSERT_TRUE(orders.Save(order("a", "1", "2025-01-02 09:00:00", "已提交")));
  ASSERT_TRUE(orders.Save(order("a", "1", "2025-01-02 09:00:00", "已成交")));
  ASSERT_TRUE(orders.Save(order("b", "1", "2025-01-02 09:00:00", "已取消")));  // another customer: another row
  std::vector<UserOrderRow> rows;
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-02 00:00:00", "2025-01-02 23:59:59", "clientName", true, -1, 0));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].st, "已成交");
  EXPECT_EQ(rows[1].st, "已取消");

  CDBProxyOrder proxy(file("DP"), kKey);
  ASSERT_TRUE(proxy.Save(proxyRow("9001", "已提交")));
  ASSERT_TRUE(proxy.Save(proxyRow("9001", "已成交")));
  std::vector<OrderRow> proxyRows;
  ASSERT_TRUE(proxy.SelectAll(proxyRows, "", true, -1, 0));
  ASSERT_EQ(proxyRows.size(), 1u);
  EXPECT_EQ(proxyRows[0].status, "已成交");
  EXPECT_EQ(proxyRows[0].contractName, "原油");
  EXPECT_FALSE(proxyRows[0].placedByCopyEngine);  // the flag is not stored
}

// Both bounds of the time range are inclusive: 00:00:00 and 23:59:59 on the 2nd are kept, and the
// rows on the 1st and 3rd are dropped. The last two arguments act as a count and a skip, with -1
// meaning no count.
TEST_F(OrderDbTables, SelectByTimeTakesOneDayNewestFirstWithPaging) {
  CDBOrder orders(file("DO"), kKey);
  ASSERT_TRUE(orders.InsertAll({order("a", "1", "2025-01-01 23:59:59"), order("a", "2", "2025-01-02 00:00:00"),
                                order("a", "3", "2025-01-02 12:30:00"), order("a", "4", "2025-01-02 23:59:59"),
                                order("a", "5", "2025-01-03 00:00:00")}));
  std::vector<UserOrderRow> rows;
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-02 00:00:00", "2025-01-02 23:59:59", "ot", false, -1, 0));
  std::vector<std::string> oids;
  for (const auto& r : rows) oids.push_back(r.oid);
  EXPECT_EQ(oids, (std::vector<std::string>{"4", "3", "2"}));
  EXPECT_EQ(rows[0], order("a", "4", "2025-01-02 23:59:59"));

  rows.clear();
  // Ascending order gives 2, 3, 4. Skipping 1 and taking 1 leaves oid 3.
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-02 00:00:00", "2025-01-02 23:59:59", "ot", true, 1, 1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].oid, "3");
}

// The sort column must be a bare column name. Appended SQL, a quoted identifier and an expression
// are all refused. The last query shows the table and its row are untouched.
TEST_F(OrderDbTables, AnOrderColumnThatIsNoColumnIsRefused) {
  CDBOrder orders(file("DO"), kKey);
  CDBStrategy strategies(file("DS"), kKey);
  ASSERT_TRUE(orders.Save(order("a", "1", "2025-01-02 09:00:00")));
  std::vector<UserOrderRow> rows;
  EXPECT_FALSE(
      orders.SelectByTime(rows, "2025-01-01 00:00:00", "2025-12-31 23:59:59", "ot; DROP TABLE UserOrder", true, -1, 0));
  EXPECT_FALSE(orders.SelectByTime(rows, "2025-01-01 00:00:00", "2025-12-31 23:59:59", "\"ot\"", true, -1, 0));
  std::vector<StrategyRow> none;
  EXPECT_FALSE(strategies.SelectAll(none, "1=1 --", true, -1, 0));
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-01 00:00:00", "2025-12-31 23:59:59", "ot", true, -1, 0));
  EXPECT_EQ(rows.size(), 1u);
}

// Empty items are dropped when the list is joined, except at the end, where "A,B," keeps the
// trailing comma. Reading splits and discards empty pieces, so both rows come back as A, B.
TEST_F(OrderDbTables, ContractTypesAreJoinedAsStoredFilesHaveThem) {
  CDBStrategy strategies(file("DS"), kKey);
  ASSERT_TRUE(strategies.InsertAll({{1, "inner", "1", "同向", "市价", "0", {"A", "", "B"}},
                                    {2, "trailing", "1", "反向", "限价", "2", {"A", "B", ""}}}));
  EXPECT_EQ(storedText(strategies, "SELECT vecContractType FROM Strategy WHERE nStragegyId = '1';"), "A,B");
  EXPECT_EQ(storedText(strategies, "SELECT vecContractType FROM Strategy WHERE nStragegyId = '2';"), "A,B,");
  std::vector<StrategyRow> rows;
  ASSERT_TRUE(strategies.SelectAll(rows, "nStragegyId", true, -1, 0));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].contractTypes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rows[1].contractTypes, (std::vector<std::string>{"A", "B"}));
}

// The id text 'abc' is written directly with raw SQL and must be read back as 0, not cause a
// failed read.
TEST_F(OrderDbTables, StrategyIdReadsNonNumericTextAsZero) {
  CDBStrategy strategies(file("DS"), kKey);
  ASSERT_TRUE(strategies.Execute("INSERT INTO Strategy (nStragegyId, strMultiple) VALUES ('abc', '1');"));
  std::vector<StrategyRow> rows;
  ASSERT_TRUE(strategies.SelectAll(rows, "", true, -1, 0));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 0);
}

// The repeated userId 3 makes the call return false. The old list is still replaced, and only the
// first row with key 3 is kept.
TEST_F(OrderDbTables, ReplaceAllSwapsTheWholeListAndSkipsRepeatedKeys) {
  CDBUser users(file("DU"), kKey);
  ASSERT_TRUE(users.ReplaceAll({{"1", "one", "-1", ""}, {"2", "two", "-1", ""}}));
  EXPECT_FALSE(users.ReplaceAll({{"3", "three", "5", "s"}, {"3", "again", "5", "s"}}));
  std::vector<CustomerBinding> rows;
  ASSERT_TRUE(users.SelectAll(rows, "userId", true, -1, 0));
  EXPECT_EQ(rows, (std::vector<CustomerBinding>{{"3", "three", "5", "s"}}));
}

// An empty path leaves the table unopened, and every operation reports failure instead of touching
// a file.
TEST_F(OrderDbTables, AClosedTableFailsEveryOperation) {
  CDBOrder orders("", kKey);
  EXPECT_FALSE(orders.isOpen());
  EXPECT_FALSE(orders.Save(order("a", "1", "x")));
  EXPECT_FALSE(orders.DeleteAll());
  std::vector<UserOrderRow> rows;
  EXPECT_FALSE(orders.SelectByTime(rows, "a", "b", "", true, -1, 0));
}

// Values that would break a statement built as text go through unchanged.
struct ValueCase {
  // Used as the gtest parameter name, so it may contain only letters, digits and underscores.
  const char* name;
  std::string value;
};

// Prints the short name instead of the value, which can be a megabyte of text or contain NUL
// bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// Reuses the temporary folder and the file() helper of OrderDbTables.
class OrderDbValues : public OrderDbTables, public ::testing::WithParamInterface<ValueCase> {};

// Each value goes into both text columns of a binding and into the client, oid, cid and contract
// of an order. Saving the order twice checks that a key containing the value is found again.
TEST_P(OrderDbValues, AreStoredAndReadBackUnchanged) {
  const std::string& v = GetParam().value;
  CDBUser users(file("DU"), kKey);
  ASSERT_TRUE(users.ReplaceAll({{"1", v, "-1", v}}));
  std::vector<CustomerBinding> bindings;
  ASSERT_TRUE(users.SelectAll(bindings, "", true, -1, 0));
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].userName, v);
  EXPECT_EQ(bindings[0].strategyName, v);

  CDBOrder orders(file("DO"), kKey);
  UserOrderRow row = order(v, v, "2025-01-02 10:00:00");
  row.cn = v;
  ASSERT_TRUE(orders.Save(row));
  ASSERT_TRUE(orders.Save(row));  // found again by the same key: updated, not added
  std::vector<UserOrderRow> rows;
  ASSERT_TRUE(orders.SelectByTime(rows, "2025-01-02 00:00:00", "2025-01-02 23:59:59", "ot", false, -1, 0));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], row);
}

// The NUL case gives an explicit length of 4, because a plain literal would stop at the first zero
// byte. 1 << 20 is 1048576 characters.
INSTANTIATE_TEST_SUITE_P(
    BadInput, OrderDbValues,
    ::testing::Values(ValueCase{"SingleQuote", "O'Brien's"}, ValueCase{"DoubleQuote", "say \"hi\""},
                      ValueCase{"Semicolon", "x'); DROP TABLE \"User\"; --"}, ValueCase{"Percent", "100% %s %n"},
                      ValueCase{"NulBytes", std::string("a\0b\0", 4)}, ValueCase{"Chinese", "张三（主力）"},
                      ValueCase{"OneMegabyte", std::string(1 << 20, 'x')}),
    [](const auto& c) { return std::string(c.param.name); });
