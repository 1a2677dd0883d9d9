// Rows read back from the order databases, as another program or a damaged
// file may have left them: every column of a table filled with arbitrary
// text or integers, then read through the table's own select, which turns
// them into records. Never a crash, and never more records than rows.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/store/db_copy_ledger.h"
#include "client/store/db_order.h"
#include "client/store/db_proxy_order.h"
#include "client/store/db_strategy.h"
#include "client/store/db_user.h"

using namespace velmora::store;

namespace {

// Owns one store object per database. Each is opened on its own file in a per-process scratch
// folder and has its table created before any input runs.
struct Tables {
  std::string folder;
  std::unique_ptr<CDBStrategy> strategy;
  std::unique_ptr<CDBUser> user;
  std::unique_ptr<CDBOrder> order;
  std::unique_ptr<CDBProxyOrder> proxyOrder;
  std::unique_ptr<CDBCopyLedger> ledger;

  Tables() {
    // TMPDIR is used when it is set; otherwise /dev/shm if it exists, else /tmp.
    const char* tmp = std::getenv("TMPDIR");
    // Memory-backed when there is one: every commit syncs.
    if (tmp == nullptr && std::filesystem::is_directory("/dev/shm")) tmp = "/dev/shm";
    // The process id in the folder name keeps parallel fuzzer processes off each other's files.
    folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_db_rows." + std::to_string(::getpid());
    // Leftovers from an earlier run with the same pid are removed, so every table starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string key = "0123456789abcdef0123456789abcdef";
    strategy = std::make_unique<CDBStrategy>(folder + "/DS", key);
    user = std::make_unique<CDBUser>(folder + "/DU", key);
    order = std::make_unique<CDBOrder>(folder + "/DO", key);
    proxyOrder = std::make_unique<CDBProxyOrder>(folder + "/DP", key);
    ledger = std::make_unique<CDBCopyLedger>(folder + "/DL", key);
    // A failed setup aborts at once, because every later check assumes the tables exist.
    for (CDBBase* t : all()) {
      if (!t->Open() || !t->CreateTable()) std::abort();
    }
  }
  // Because `tables` is a function-local static, this runs at normal process exit.
  ~Tables() { std::filesystem::remove_all(folder); }
  std::vector<CDBBase*> all() { return {strategy.get(), user.get(), order.get(), proxyOrder.get(), ledger.get()}; }
};

std::vector<std::string> columnsOf(CDBBase& table, const std::string& name) {
  std::vector<std::string> columns;
  table.Execute("PRAGMA table_info(\"" + name + "\");", {},
                [&](const DbRow& row) { columns.push_back(row.values[1]); });
  return columns;
}

// Fills `name` of `table` with up to eight rows of arbitrary values; the
// number of rows stored.
std::size_t fill(FuzzedDataProvider& in, CDBBase& table, const std::string& name) {
  const auto columns = columnsOf(table, name);
  // A table with no columns means the name does not match the schema, so the harness aborts rather
  // than silently test nothing.
  if (columns.empty()) std::abort();
  // The table is cleared first, so only this input's rows are present when the select runs.
  table.Execute("DELETE FROM \"" + name + "\";");
  // The statement gets one placeholder per column, so three columns give "VALUES (?,?,?);". With
  // OR REPLACE, a row that collides on a unique key replaces an earlier one, which is why the
  // stored count is returned rather than the drawn one.
  std::string sql = "INSERT OR REPLACE INTO \"" + name + "\" VALUES (?";
  for (std::size_t i = 1; i < columns.size(); ++i) sql += ",?";
  sql += ");";
  const int rows = in.ConsumeIntegralInRange(0, 8);
  table.Execute("BEGIN;");  // one sync for the lot
  for (int r = 0; r < rows; ++r) {
    // `values` holds string_views into `texts`. The reserve covers every column, so push_back
    // never reallocates, never moves an earlier string and never leaves its view dangling.
    std::vector<std::string> texts;
    std::vector<DbValue> values;
    texts.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Each column gets either an integer or a string of up to 64 chars, whatever its declared
      // type.
      if (in.ConsumeBool()) {
        values.emplace_back(in.ConsumeIntegral<long long>());
      } else {
        texts.push_back(in.ConsumeRandomLengthString(64));
        values.emplace_back(std::string_view(texts.back()));
      }
    }
    // Insert results are not checked; the COUNT(*) below tells how many rows actually landed.
    table.Execute(sql, values);
  }
  table.Execute("COMMIT;");
  std::size_t count = 0;
  // COUNT(*) arrives as text in values[0] and is parsed as base 10.
  table.Execute("SELECT COUNT(*) FROM \"" + name + "\";", {},
                [&](const DbRow& row) { count = std::strtoull(row.values[0].c_str(), nullptr, 10); });
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the databases are opened once and reused by every input.
  static Tables tables;
  FuzzedDataProvider in(data, size);
  // The first drawn value picks the table to fill and read back; 6 is the only value that reaches
  // the default case.
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0: {
      std::size_t rows = fill(in, *tables.strategy, "Strategy");
      std::vector<StrategyRow> out;
      tables.strategy->SelectAll(out, "nStragegyId", in.ConsumeBool(), -1, 0);
      // Decoding may drop rows it cannot turn into records, but a select must never yield more
      // records than COUNT(*) found.
      if (out.size() > rows) std::abort();
      break;
    }
    case 1: {
      std::size_t rows = fill(in, *tables.user, "User");
      std::vector<CustomerBinding> out;
      tables.user->SelectAll(out, "userId", in.ConsumeBool(), -1, 0);
      if (out.size() > rows) std::abort();
      break;
    }
    case 2: {
      std::size_t rows = fill(in, *tables.order, "UserOrder");
      std::vector<UserOrderRow> out;
      tables.order->SelectByTime(out, "", "\xff", "ot", in.ConsumeBool(), -1, 0);
      if (out.size() > rows) std::abort();
      break;
    }
    case 3: {
      std::size_t rows = fill(in, *tables.proxyOrder, "ProxyOrder");
      std::vector<OrderRow> out;
      tables.proxyOrder->SelectAll(out, "DateTime", in.ConsumeBool(), -1, 0);
      if (out.size() > rows) std::abort();
      break;
    }
    // The ledger object serves three tables; cases 4, 5 and the default each fill one of them and
    // read it through its matching select.
    case 4: {
      std::size_t rows = fill(in, *tables.ledger, "CopyLedger");
      std::vector<CopyRecord> out;
      tables.ledger->SelectAll(out);
      if (out.size() > rows) std::abort();
      break;
    }
    case 5: {
      std::size_t rows = fill(in, *tables.ledger, "CopyGuard");
      std::vector<CopyGuardRow> out;
      tables.ledger->SelectGuards(out);
      if (out.size() > rows) std::abort();
      break;
    }
    default: {
      std::size_t rows = fill(in, *tables.ledger, "CopyShadow");
      std::vector<std::string> out;
      tables.ledger->SelectShadow(out);
      if (out.size() > rows) std::abort();
      break;
    }
  }
  return 0;
}
