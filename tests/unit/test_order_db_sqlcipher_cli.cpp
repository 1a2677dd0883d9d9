// A database written by the client opens with the sqlcipher command-line
// tool and the 32-character key, and with nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/gateway/login_digest.h"
#include "client/store/db_order.h"
#include "client/store/db_proxy_order.h"
#include "tests/support/temp_dir.h"

using namespace velmora::store;
using velmora::testing::TempDir;

namespace {

// Runs `sqlcipher FILE` with `script` on stdin; its stdout and stderr.
std::string runSqlcipher(const TempDir& dir, const std::string& file, const std::string& script) {
  dir.write("script.sql", script);
  std::string outPath = dir.file("out.txt");
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(dir.file("script.sql").c_str(), O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execlp("sqlcipher", "sqlcipher", "-batch", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "<sqlcipher is not installed>";
  return dir.read("out.txt");
}

}  // namespace

TEST(OrderDbSqlcipherTool, OpensTheFileWithTheKeyAndShowsTheRows) {
  TempDir dir;
  // The key as the client derives it from the user name and password.
  auto key = velmora::gateway::passwordDigest("张三", "demo123");
  ASSERT_TRUE(key.has_value());
  ASSERT_EQ(key->size(), 32u);
  {
    CDBOrder orders(dir.file("DO"), *key);
    UserOrderRow row;
    row.clientName = "1001";
    row.cid = "c1";
    row.oid = "70001";
    row.st = "已成交";
    row.ot = "2025-01-02 10:00:00";
    ASSERT_TRUE(orders.Save(row));
  }
  std::ifstream in(dir.file("DO"), std::ios::binary);
  std::string head(16, '\0');
  in.read(head.data(), 16);
  EXPECT_NE(head, std::string("SQLite format 3\0", 16));

  std::string shown =
      runSqlcipher(dir, dir.file("DO"), "PRAGMA key = '" + *key + "';\nSELECT clientName, oid, st FROM UserOrder;\n");
  EXPECT_NE(shown.find("1001|70001|已成交"), std::string::npos) << shown;

  std::string wrong = runSqlcipher(dir, dir.file("DO"),
                                   "PRAGMA key = '00000000000000000000000000000000';\nSELECT oid FROM UserOrder;\n");
  EXPECT_EQ(wrong.find("70001"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("not a database"), std::string::npos) << wrong;
  std::string none = runSqlcipher(dir, dir.file("DO"), "SELECT oid FROM UserOrder;\n");
  EXPECT_EQ(none.find("70001"), std::string::npos) << none;
}

// The customer and copy order files keep a write-ahead log while the client
// runs: the tool reads the rows that are still only in the log, with the key.
TEST(OrderDbSqlcipherTool, ReadsTheRowsOfAFileTheClientStillHasOpen) {
  TempDir dir;
  const std::string key = "0123456789abcdef0123456789abcdef";
  CDBOrder orders(dir.file("DO"), key);
  CDBProxyOrder copies(dir.file("DP"), key);
  UserOrderRow row;
  row.clientName = "1001";
  row.cid = "c1";
  row.oid = "70001";
  row.st = "已成交";
  ASSERT_TRUE(orders.Save(row));
  ASSERT_TRUE(copies.Save({"20261217 10:00:00", "黄金", "GCQ6", "0", "0", "0", "2", "2", "已成交", "0.5", "2600.1",
                           "9001", "5200.2", "r1", true}));
  ASSERT_TRUE(std::filesystem::exists(dir.file("DO-wal")));

  std::string shown =
      runSqlcipher(dir, dir.file("DO"), "PRAGMA key = '" + key + "';\nSELECT oid, st FROM UserOrder;\n");
  EXPECT_NE(shown.find("70001|已成交"), std::string::npos) << shown;
  shown = runSqlcipher(dir, dir.file("DP"), "PRAGMA key = '" + key + "';\nSELECT OrderNo, cid FROM ProxyOrder;\n");
  EXPECT_NE(shown.find("9001|r1"), std::string::npos) << shown;
}
