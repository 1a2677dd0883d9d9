// The order database with encryption on and off (the same code, the same
// journal and synchronous settings; the plain file has no key):
// Save of 10 000 rows one by one (one transaction each), InsertAll of 10 000
// rows in one transaction, SelectByTime of one day and of every row over
// 100 000 rows with the index on ot, and an open of the 100 000-row file
// (key derivation and the integrity check). Files live in $TMPDIR.
// Ends with one summary line of the measured figures.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "client/store/db_order.h"
#include "platform/system_paths.h"

namespace {

using velmora::store::CDBOrder;
using velmora::store::UserOrderRow;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "8e2d25e2492ec21931d399f12dce23be";
constexpr int kWrites = 10000;
constexpr int kRows = 100000;
// Row i falls on day index i % 100, so each day holds exactly 1 000 of the 100 000 rows.
constexpr int kDays = 100;  // the 100 000 rows spread over 100 days

// Each benchmark function stores its average seconds per iteration here after its loop ends; main
// reads the map only after every run has finished.
std::map<std::string, double> g_seconds;  // figure name -> seconds per run

// Makes a unique folder under the temp directory and deletes it, with everything inside, when the
// Folder is destroyed; removal errors are ignored.
class Folder {
 public:
  Folder() {
    std::string pattern = velmora::platform::paths::tempDir() + "/velmora-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Both modes run the same calls; only the key string given to CDBOrder differs.
const char* keyOf(bool encrypted) {
  return encrypted ? kKey : "";
}
const char* mode(bool encrypted) {
  return encrypted ? "encrypted" : "plain";
}

// The ot timestamp: day index d = i % 100 gives month 1 + d / 28 and day 1 + d % 28, so days run
// Jan 1–28, Feb 1–28, Mar 1–28 and Apr 1–16. For example, i = 39 gives d = 39, which is
// 2025-02-12. The hour is (i / 100) % 24, so rows of the same day spread over its hours.
UserOrderRow row(int i) {
  char ot[32];
  std::snprintf(ot, sizeof ot, "2025-%02d-%02d %02d:%02d:%02d", 1 + (i % kDays) / 28, 1 + (i % kDays) % 28,
                (i / kDays) % 24, (i / 7) % 60, i % 60);
  std::string n = std::to_string(i);
  return {"10" + std::to_string(i % 50),
          "c" + n,
          "2",
          "1.25",
          n,
          "121.50",
          "已成交",
          "限价",
          "买",
          ot,
          "CLN6",
          "2",
          "60.75"};
}

// Only the Save loop is timed. The folder and the open of the new file stay outside the manual
// time, and each iteration starts on a new empty folder.
void BM_SaveOneByOne(benchmark::State& state) {
  bool encrypted = state.range(0) != 0;
  double total = 0;
  for (auto _ : state) {
    Folder folder;
    CDBOrder orders(folder.file("DO"), keyOf(encrypted));
    auto start = Clock::now();
    for (int i = 0; i < kWrites; ++i) benchmark::DoNotOptimize(orders.Save(row(i)));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  g_seconds[std::string("save_") + mode(encrypted)] = total / static_cast<double>(state.iterations());
  state.SetLabel(mode(encrypted));
  state.SetItemsProcessed(state.iterations() * kWrites);
}

void BM_InsertAll(benchmark::State& state) {
  bool encrypted = state.range(0) != 0;
  std::vector<UserOrderRow> rows;
  // The rows are built once, outside the timed loop, so only InsertAll itself is measured.
  for (int i = 0; i < kWrites; ++i) rows.push_back(row(i));
  double total = 0;
  for (auto _ : state) {
    Folder folder;
    CDBOrder orders(folder.file("DO"), keyOf(encrypted));
    auto start = Clock::now();
    benchmark::DoNotOptimize(orders.InsertAll(rows));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  g_seconds[std::string("insertall_") + mode(encrypted)] = total / static_cast<double>(state.iterations());
  state.SetLabel(mode(encrypted));
  state.SetItemsProcessed(state.iterations() * kWrites);
}

// One 100 000-row file per mode, made once.
const Folder& bigFile(bool encrypted) {
  // Built on the first call for each mode and kept for the whole program, so BM_SelectByTime and
  // BM_Open read the same file. The building CDBOrder is closed at the end of the if block, before
  // any later open.
  static std::map<bool, std::unique_ptr<Folder>> made;
  auto& folder = made[encrypted];
  if (!folder) {
    folder = std::make_unique<Folder>();
    CDBOrder orders(folder->file("DO"), keyOf(encrypted));
    std::vector<UserOrderRow> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back(row(i));
    orders.InsertAll(rows);
  }
  return *folder;
}

// range(1): 0 one day (about 1 000 rows), 1 every row.
void BM_SelectByTime(benchmark::State& state) {
  bool encrypted = state.range(0) != 0;
  bool all = state.range(1) != 0;
  // bigFile is called before the loop, so building the file on first use is never timed.
  CDBOrder orders(bigFile(encrypted).file("DO"), keyOf(encrypted));
  // The full range covers every generated date (January to mid-April). 2025-02-10 is day index 37,
  // so the one-day query matches the 1 000 rows with i % 100 == 37.
  std::string from = all ? "2025-01-01 00:00:00" : "2025-02-10 00:00:00";
  std::string to = all ? "2025-12-31 23:59:59" : "2025-02-10 23:59:59";
  std::size_t found = 0;
  double total = 0;
  for (auto _ : state) {
    std::vector<UserOrderRow> out;
    auto start = Clock::now();
    orders.SelectByTime(out, from, to, "ot", false, -1, 0);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    // Only the last iteration's count is kept and reported as the rows counter.
    found = out.size();
  }
  g_seconds[std::string(all ? "selectall_" : "selectday_") + mode(encrypted)] =
      total / static_cast<double>(state.iterations());
  state.SetLabel(std::string(mode(encrypted)) + (all ? ", every row" : ", one day"));
  state.counters["rows"] = static_cast<double>(found);
}

void BM_Open(benchmark::State& state) {
  bool encrypted = state.range(0) != 0;
  const Folder& folder = bigFile(encrypted);
  double total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    // Only construction is timed: opening the file. The close, when orders leaves scope, falls
    // outside the measured span.
    CDBOrder orders(folder.file("DO"), keyOf(encrypted));
    total += std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(orders.isOpen());
  }
  g_seconds[std::string("open_") + mode(encrypted)] = total / static_cast<double>(state.iterations());
  state.SetLabel(std::string(mode(encrypted)) + ", 100 000 rows");
}

}  // namespace

// Fixed iteration counts, encrypted (1) before plain (0). With UseManualTime, the reported time is
// the value given to SetIterationTime.
BENCHMARK(BM_SaveOneByOne)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_InsertAll)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
// Args are {encrypted, every row}.
BENCHMARK(BM_SelectByTime)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Open)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Leftover unknown flags end the program with status 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A figure whose benchmark did not run prints as -1 ms. Its ratio prints as 0 when the plain
  // figure is missing.
  auto ms = [](const std::string& name) { return g_seconds.count(name) ? g_seconds[name] * 1000.0 : -1.0; };
  auto ratio = [&](const std::string& name) {
    double plain = ms(name + "_plain");
    return plain > 0 ? ms(name + "_encrypted") / plain : 0.0;
  };
  std::printf(
      "bench_order_db: Save x10000 %.0f ms encrypted / %.0f ms plain (x%.2f); InsertAll x10000 %.0f / %.0f ms "
      "(x%.2f); SelectByTime over 100000 rows: one day %.2f / %.2f ms (x%.2f), every row %.0f / %.0f ms (x%.2f); "
      "open %.0f / %.0f ms\n",
      ms("save_encrypted"), ms("save_plain"), ratio("save"), ms("insertall_encrypted"), ms("insertall_plain"),
      ratio("insertall"), ms("selectday_encrypted"), ms("selectday_plain"), ratio("selectday"),
      ms("selectall_encrypted"), ms("selectall_plain"), ratio("selectall"), ms("open_encrypted"), ms("open_plain"));
  return 0;
}
