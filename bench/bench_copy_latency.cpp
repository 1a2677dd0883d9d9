// Copy latency under load: the sandbox's simulated customers (20 of them,
// about 50 fills a second) and the headless client as the operator copying
// every fill at market. Measured from the moment the fill push reaches the
// client's GUI thread (the tap line of 11115) to the moment the copy's
// place-order message runs there and puts "neworder@" on the wire (the tap
// line of 11119). Every fsync and fdatasync of the process during the load
// is counted (the program's own definitions below take the calls of the
// SQLCipher library). The files lie under --dir (default: the working
// folder), which should be a real disk: the line says which file system it
// was. Ends with
//   copy_latency: p50_ms=... p99_ms=... syncs_per_fill=... sync_p50_ms=... sync_p99_ms=... fills_per_s=...
//   copies=... fs=... threads=...
// (sync_*: how long one sync of that disk took during the load).
#include <benchmark/benchmark.h>
#include <jansson.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <streambuf>
#include <string_view>
#include <thread>

#include "apps/velmora-cli/cli_app.h"
#include "sandbox/sandbox.h"
#include "tests/support/cli_test_setup.h"
#include "tests/support/cli_test_timings.h"
#include "tests/support/fd_file_name.h"
#include "tests/support/line_streams.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
std::atomic<long long> g_syncs{0};
std::mutex g_syncLock;
std::vector<double> g_syncMs;  // how long each sync took, guarded by g_syncLock
struct SlowSync {
  Clock::time_point at;
  double ms;
  std::string file;
};
std::vector<SlowSync> g_slowSyncs;  // guarded by g_syncLock
// With COPY_BENCH_DUMP: syncs by file and by thread name, with their times.
bool g_dump = false;
std::map<std::string, std::vector<double>> g_syncsByWhere;  // guarded by g_syncLock

int timedSync(long call, int fd) {
  auto start = Clock::now();
  int rc = static_cast<int>(::syscall(call, fd));
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  std::string file = ms > 10 || g_dump ? velmora::testing::fileNameOf(fd) : std::string();
  std::string where;
  if (g_dump) {
    char name[32] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    where = file + " on " + name;
  }
  std::lock_guard lock(g_syncLock);
  g_syncMs.push_back(ms);
  if (g_dump) g_syncsByWhere[where].push_back(ms);
  if (ms > 10) g_slowSyncs.push_back({start, ms, std::move(file)});
  return rc;
}
}  // namespace

// Counted and timed, then passed on unchanged.
extern "C" int fdatasync(int fd) {
  return timedSync(SYS_fdatasync, fd);
}
extern "C" int fsync(int fd) {
  return timedSync(SYS_fsync, fd);
}

namespace {

// Keeps every output line with the moment it was written.
class StampedLines : public std::streambuf {
 public:
  struct Line {
    Clock::time_point at;
    std::string text;
  };
  std::ostream& stream() { return m_stream; }
  std::vector<Line> lines() {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  std::size_t count(const std::string& text) {
    std::lock_guard lock(m_lock);
    return static_cast<std::size_t>(std::count_if(
        m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
  }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return c;
    std::lock_guard lock(m_lock);
    if (c == '\n') {
      m_lines.push_back({Clock::now(), std::move(m_pending)});
      m_pending.clear();
    } else {
      m_pending.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  std::ostream m_stream{this};
  std::mutex m_lock;
  std::string m_pending;
  std::vector<Line> m_lines;
};

std::string field(json_t* o, const char* key) {
  const char* v = json_string_value(json_object_get(o, key));
  return v ? v : "";
}

struct Result {
  double p50 = 0;
  double p99 = 0;
  std::size_t samples = 0;
  double fillsPerSecond = 0;
  double syncsPerFill = 0;
  double syncP50 = 0;  // one sync of this disk during the load
  double syncP99 = 0;
  long long threads = 0;
  std::string fileSystem = "?";
};

std::string fileSystemOf(const std::string& path) {
  struct statfs st {};
  if (::statfs(path.c_str(), &st) != 0) return "?";
  switch (st.f_type) {
    case TMPFS_MAGIC:
      return "tmpfs";
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case XFS_SUPER_MAGIC:
      return "xfs";
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case OVERLAYFS_SUPER_MAGIC:
      return "overlay";
    default:
      return "0x" + [&] {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(st.f_type));
        return std::string(hex);
      }();
  }
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

Result runLoad(std::chrono::seconds duration) {
  Result result;
  velmora::sandbox::Sandbox sandbox;
  auto options = velmora::testing::ephemeralSandboxOptions(5, 50);
  options.simIntervalMs = 12;
  options.simCustomers = 18;  // with 李四 and 王五: 20
  std::string error;
  if (!sandbox.start(options, &error)) {
    std::cerr << "sandbox: " << error << "\n";
    return result;
  }
  sandbox.admin("sim off");
  velmora::testing::TempDir root;
  velmora::testing::prepareInstallRoot(root);
  result.fileSystem = fileSystemOf(root.path());
  root.write("bin/Config.ini", "[security]\nContainerKey=" + std::string(velmora::testing::kTestKeyHex) + "\n");

  velmora::testing::LineFeed in;
  StampedLines out;
  velmora::testing::LineSink err;
  in.push("operator123");
  std::vector<std::string> args{
      "--root", root.path(), "--server",        "127.0.0.1:" + std::to_string(sandbox.ports().gateway),
      "--user", "operator",  "--password-stdin"};
  std::thread client(
      [&] { velmora::cli::runCli(args, in.stream(), out.stream(), err.stream(), velmora::testing::cliTestTimings()); });
  auto finish = [&] {
    in.push("quit");
    in.close();
    client.join();
    sandbox.stop();
  };
  if (!waitFor([&] { return out.count(R"({"event":"login","result":1)") > 0; }, 20s)) {
    finish();
    return result;
  }
  // The boards a strategy names are known once the contract lists came.
  waitFor(
      [&] {
        in.push("strategy add 跟单 1 同向 市价 - 原油,黄金,白银,美股,外汇");
        return waitFor([&] { return out.count(R"({"cmd":"strategy","result":0)") > 0; }, 500ms);
      },
      20s);
  in.push("customers refresh");
  waitFor([&] { return out.count(R"("account":"sim018")") > 0; }, 10s);
  for (int i = 1; i <= 18; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "sim%03d", i);
    in.push(std::string("bind ") + name + " 0");
  }
  in.push("bind 李四 0");
  in.push("bind 王五 0");
  in.push("console start");
  waitFor([&] { return out.count(R"({"cmd":"console","result":0)") > 0; }, 10s);

  long long syncsBefore = g_syncs.load();
  {
    std::lock_guard lock(g_syncLock);
    g_syncMs.clear();
    g_slowSyncs.clear();
    g_syncsByWhere.clear();
  }
  sandbox.admin("sim on");
  auto started = Clock::now();
  std::this_thread::sleep_for(duration);
  sandbox.admin("sim off");
  auto elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  std::this_thread::sleep_for(1s);
  long long syncs = g_syncs.load() - syncsBefore;
  {
    std::lock_guard lock(g_syncLock);
    std::sort(g_syncMs.begin(), g_syncMs.end());
    if (!g_syncMs.empty()) {
      result.syncP50 = g_syncMs[g_syncMs.size() / 2];
      result.syncP99 = g_syncMs[std::min(g_syncMs.size() - 1, g_syncMs.size() * 99 / 100)];
    }
  }
  if (std::getenv("COPY_BENCH_DUMP")) {
    for (const auto& line : out.lines()) {
      if (line.text.find("\"cmd\"") != std::string::npos || line.text.find("error") != std::string::npos) {
        std::cerr << line.text << "\n";
      }
    }
  }
  in.push("copy-pool");
  waitFor([&] { return out.count(R"({"cmd":"copy-pool")") > 0; }, 10s);

  // The fill's arrival by customer order id; the copy's cid by customer
  // order id; the place-order tap by cid.
  std::map<std::string, Clock::time_point> fillAt;
  std::map<std::string, std::string> cidOf;
  std::map<std::string, Clock::time_point> placedAt;
  for (const auto& line : out.lines()) {
    json_error_t e;
    json_t* o = json_loads(line.text.c_str(), 0, &e);
    if (o == nullptr) continue;
    json_int_t msg = json_integer_value(json_object_get(o, "msg"));
    if (msg == 11115 && field(o, "st") == "Filled") {
      fillAt.emplace(field(o, "clientname") + "/" + field(o, "oid"), line.at);
    } else if (msg == 11119) {
      placedAt.emplace(field(o, "cid"), line.at);
    } else if (json_t* c = json_object_get(o, "copy")) {
      if (field(c, "state") == "planned" && !field(c, "cid").empty()) {
        cidOf[field(c, "customer") + "/" + field(c, "customerOid")] = field(c, "cid");
      }
    } else if (field(o, "cmd") == "copy-pool") {
      result.threads = std::atoll(field(o, "workers").c_str());
    }
    json_decref(o);
  }
  std::vector<double> ms;
  std::vector<std::pair<double, double>> slow;  // (seconds into the load, ms)
  for (const auto& [fill, at] : fillAt) {
    auto cid = cidOf.find(fill);
    if (cid == cidOf.end()) continue;
    auto placed = placedAt.find(cid->second);
    if (placed == placedAt.end()) continue;
    ms.push_back(std::chrono::duration<double, std::milli>(placed->second - at).count());
    if (ms.back() > 10) slow.emplace_back(std::chrono::duration<double>(at - started).count(), ms.back());
  }
  if (std::getenv("COPY_BENCH_DUMP")) {
    std::sort(slow.begin(), slow.end());
    for (const auto& [when, took] : slow) std::cerr << "slow copy at " << when << " s: " << took << " ms\n";
    std::lock_guard lock(g_syncLock);
    for (const auto& s : g_slowSyncs) {
      std::cerr << "slow sync at " << std::chrono::duration<double>(s.at - started).count() << " s: " << s.ms << " ms "
                << s.file << "\n";
    }
    for (auto& [where, times] : g_syncsByWhere) {
      std::sort(times.begin(), times.end());
      std::cerr << "syncs of " << where << ": " << times.size() << " p50 " << times[times.size() / 2] << " ms p99 "
                << times[std::min(times.size() - 1, times.size() * 99 / 100)] << " ms\n";
    }
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    result.p50 = ms[ms.size() / 2];
    result.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  result.samples = ms.size();
  result.fillsPerSecond = static_cast<double>(fillAt.size()) / elapsed;
  result.syncsPerFill = fillAt.empty() ? 0 : static_cast<double>(syncs) / static_cast<double>(fillAt.size());
  finish();
  return result;
}

Result g_last;

void BM_CopyLatency(benchmark::State& state) {
  for (auto _ : state) {
    g_last = runLoad(std::chrono::seconds(state.range(0)));
    state.SetIterationTime(g_last.p50 / 1000.0);
  }
  state.counters["p50_ms"] = g_last.p50;
  state.counters["p99_ms"] = g_last.p99;
  state.counters["copies"] = static_cast<double>(g_last.samples);
  state.counters["fills_per_s"] = g_last.fillsPerSecond;
  state.counters["threads"] = static_cast<double>(g_last.threads);
  state.counters["syncs_per_fill"] = g_last.syncsPerFill;
  state.counters["sync_p99_ms"] = g_last.syncP99;
}
BENCHMARK(BM_CopyLatency)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --dir=PATH: where the client's files go (default: the working folder).
  std::string dir = ".";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--dir=")) {
      dir = std::string(arg.substr(6));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  std::error_code ignored;
  dir = std::filesystem::absolute(dir, ignored).string();
  ::setenv("TMPDIR", dir.c_str(), 1);
  g_dump = std::getenv("COPY_BENCH_DUMP") != nullptr;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_last.fileSystem == "tmpfs") std::fprintf(stderr, "note: %s is tmpfs, not a disk\n", dir.c_str());
  std::printf(
      "copy_latency: p50_ms=%.3f p99_ms=%.3f syncs_per_fill=%.2f sync_p50_ms=%.3f sync_p99_ms=%.3f fills_per_s=%.1f "
      "copies=%zu fs=%s threads=%lld\n",
      g_last.p50, g_last.p99, g_last.syncsPerFill, g_last.syncP50, g_last.syncP99, g_last.fillsPerSecond,
      g_last.samples, g_last.fileSystem.c_str(), g_last.threads);
  return 0;
}
