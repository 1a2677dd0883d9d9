/*
 * Checks the CSV export. csvDocument starts with a UTF-8 byte order mark, ends each line with
 * CRLF, and quotes any field holding a comma, a quote or a line break, doubling the quotes inside
 * it. selectColumns keeps the requested columns in the order given. deskListTable turns a desk
 * list into a table as it is shown, and writeCsvFile saves it, filling in an error when the folder
 * does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/desk/csv_export.h"
#include "tests/support/desk_fixture.h"
#include "tests/support/temp_dir.h"

using namespace velmora;
using namespace velmora::desk;

TEST(CsvExport, BomQuotedFieldsAndTheVisibleColumns) {
  ListTable t{{"名称", "代码", "备注"}, {{"原油", "CLN6", "a,b"}, {"黄金", "GC\"Q6", "x\ny"}}};
  EXPECT_EQ(csvDocument(t), "\xEF\xBB\xBF名称,代码,备注\r\n原油,CLN6,\"a,b\"\r\n黄金,\"GC\"\"Q6\",\"x\ny\"\r\n");
  // Index 9 lies past the three columns and is dropped, while 1 and 0 come out in that order.
  ListTable picked = selectColumns(t, {1, 0, 9});
  EXPECT_EQ(csvDocument(picked), "\xEF\xBB\xBF代码,名称\r\nCLN6,原油\r\n\"GC\"\"Q6\",黄金\r\n");
}

TEST(CsvExport, TheDesksListsAsTheyAreShown) {
  velmora::testing::DeskFixture f;
  velmora::testing::TempDir dir;
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44.9", "1000", "USD"});
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "2", "B", "L", "1", 0});
  std::string path = dir.path() + "/positions.csv";
  ASSERT_TRUE(writeCsvFile(path, deskListTable(f.desk.tables(), DeskList::Positions)));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The table shows the name without its bracketed suffix and the currency in its shown form, with
  // the price and profit formatted for display.
  EXPECT_EQ(text.str(),
            "\xEF\xBB\xBF名称,代码,买卖,数量,持仓均价,浮动盈亏,币种\r\n原油2607,CLN6,买,2,44.900,100.00,美元\r\n");
  auto orders = deskListTable(f.desk.tables(), DeskList::Orders);
  ASSERT_EQ(orders.rows.size(), 1u);
  // Each exported row has exactly one field per column.
  EXPECT_EQ(orders.rows[0].size(), orders.columns.size());
  std::string error;
  EXPECT_FALSE(writeCsvFile(dir.path() + "/no/such/folder/x.csv", orders, &error));
  EXPECT_FALSE(error.empty());
}
