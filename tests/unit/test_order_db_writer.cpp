// The saves of the customer and copy order tables ("DO", "DP") go through
// the account's writer thread: written in the order posted, seen by every
// reader at once, one refused save costing no other, and nothing posted
// lost when the databases close.
#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "client/store/order_databases.h"
#include "client/store/table_writer.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kFirstDay = "2000-01-01 00:00:00";
constexpr const char* kLastDay = "2100-01-01 00:00:00";

UserOrderRow order(int n, std::string st) {
  UserOrderRow r;
  r.clientName = "李四";
  r.oid = std::to_string(70000 + n);
  r.cid = "c" + r.oid;
  r.fnum = "2";
  r.ps = "120.50";
  r.st = std::move(st);
  r.ot = "2026-12-17 10:00:00";
  r.cn = "GCQ6";
  return r;
}

OrderRow proxyRow(int n, std::string status) {
  return {"20261217 10:00:00",
          "黄金",
          "GCQ6",
          "0",
          "0",
          "0",
          "2",
          "2",
          std::move(status),
          "0.5",
          "2600.1",
          std::to_string(9000 + n),
          "5200.2",
          "r" + std::to_string(n),
          true};
}

std::vector<UserOrderRow> storedOrders(CDBOrder& table) {
  std::vector<UserOrderRow> rows;
  EXPECT_TRUE(table.SelectByTime(rows, kFirstDay, kLastDay, "oid", true, -1, 0));
  return rows;
}

}  // namespace

TEST(OrderDbWriter, SavesLandInTheOrderPostedAndEveryReaderSeesThemAtOnce) {
  TempDir dir;
  OrderDatabases dbs;
  ASSERT_TRUE(dbs.open(dir.path(), kKey));
  for (int n = 0; n < 40; ++n) {
    dbs.saveOrder(order(n, "已提交"));
    dbs.saveProxyOrder(proxyRow(n, "已提交"));
    dbs.saveOrder(order(n, "已成交"));
    dbs.saveProxyOrder(proxyRow(n, "已成交"));
  }
  // A write made directly comes after what was posted before it.
  dbs.saveOrder(order(0, "已作废"));
  ASSERT_TRUE(dbs.orders()->Save(order(0, "已取消")));

  auto orders = storedOrders(*dbs.orders());
  ASSERT_EQ(orders.size(), 40u);
  EXPECT_EQ(orders[0].st, "已取消");
  EXPECT_TRUE(std::all_of(orders.begin() + 1, orders.end(), [](const auto& r) { return r.st == "已成交"; }));
  std::vector<OrderRow> copies;
  ASSERT_TRUE(dbs.proxyOrders()->SelectAll(copies, "OrderNo", true, -1, 0));
  ASSERT_EQ(copies.size(), 40u);
  EXPECT_TRUE(std::all_of(copies.begin(), copies.end(), [](const auto& r) { return r.status == "已成交"; }));
}

TEST(OrderDbWriter, ARefusedWriteTakesNoOtherWriteOfItsBatchBack) {
  TempDir dir;
  CDBOrder table(dir.file("DO"), kKey);
  TableWriter writer(std::chrono::milliseconds(50));  // one batch for all three
  table.setWriter(&writer);
  writer.post(table, [&] { return table.Save(order(1, "已成交")); });
  // The same key again: refused by the primary key.
  writer.post(table, [&] { return table.Insert(order(1, "已取消")); });
  writer.post(table, [&] { return table.Save(order(2, "已成交")); });
  writer.flush();
  EXPECT_EQ(writer.failedWrites(), 1u);
  auto rows = storedOrders(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].st, "已成交");
  EXPECT_EQ(rows[1].oid, "70002");
  writer.stop();
  table.setWriter(nullptr);
}

TEST(OrderDbWriter, ClosingWritesEverythingPostedAndTheFilesOpenWithTheirKey) {
  TempDir dir;
  {
    OrderDatabases dbs;
    ASSERT_TRUE(dbs.open(dir.path(), kKey));
    for (int n = 0; n < 300; ++n) {
      dbs.saveOrder(order(n, "已成交"));
      dbs.saveProxyOrder(proxyRow(n, "已成交"));
    }
  }  // a normal quit: no flush asked for
  CDBOrder orders(dir.file("DO"), kKey);
  CDBProxyOrder proxy(dir.file("DP"), kKey);
  ASSERT_EQ(orders.outcome(), OpenOutcome::Opened) << orders.problem();
  ASSERT_EQ(proxy.outcome(), OpenOutcome::Opened) << proxy.problem();
  EXPECT_EQ(storedOrders(orders).size(), 300u);
  std::vector<OrderRow> copies;
  ASSERT_TRUE(proxy.SelectAll(copies, "", true, -1, 0));
  EXPECT_EQ(copies.size(), 300u);
}

// A file in the old rollback-journal form that another program is reading
// when the client opens it cannot switch to the log: it opens all the same.
TEST(OrderDbWriter, AFileAnotherProgramIsReadingOpensAndTakesSaves) {
  TempDir dir;
  const std::string path = dir.path() + "/DO";
  { CDBOrder created(path, kKey); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_key(other, kKey.data(), static_cast<int>(kKey.size())), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM UserOrder;", nullptr, nullptr, nullptr), SQLITE_OK);

  CDBOrder reopened(path, kKey);
  ASSERT_TRUE(reopened.isOpen());
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(other);
  ASSERT_TRUE(reopened.Save(order(1, "已成交")));
  EXPECT_EQ(storedOrders(reopened).size(), 1u);
}
