// Blocking round trips from a worker to the GUI loop, beside a plain call of
// the same handler as the baseline; the same sends while another worker
// keeps the GUI thread busy (a sender that spins shows its CPU time close
// to its wall time there); and quotes handed over per frame.
// Last line: hub round_trip_us=... busy_sender_cpu_share=... handover_ns=...
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bench/summary_line.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"

using namespace velmora::platform;

namespace {

struct Payload {
  int value = 0;
};

int handle(const Message& m) {
  return m.payload<Payload>() ? m.payload<Payload>()->value + 1 : 0;
}

// The GUI thread of a run: a plain loop on its own thread.
class GuiLoop {
 public:
  GuiLoop() {
    m_thread = std::thread([this] {
      m_loop.bindToCurrentThread();
      m_loop.run();
    });
    while (m_loop.isGuiThread()) std::this_thread::yield();  // wait until the loop thread took over
  }
  ~GuiLoop() {
    m_hub.close();
    m_loop.quit();
    m_thread.join();
  }
  Hub& hub() { return m_hub; }

 private:
  PlainLoopDispatcher m_loop;
  Hub m_hub{m_loop};
  std::thread m_thread;
};

void BM_DirectCall(benchmark::State& state) {
  std::function<int(const Message&)> handler = handle;
  Payload p{1};
  for (auto _ : state) {
    Message m(Msg::Quote, p, 0, 0);
    benchmark::DoNotOptimize(handler(m));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_HubBlockingSendFromWorker(benchmark::State& state) {
  GuiLoop gui;
  gui.hub().on(Msg::Quote, handle);
  Payload p{1};
  for (auto _ : state) benchmark::DoNotOptimize(gui.hub().send(Msg::Quote, p));
  state.SetItemsProcessed(state.iterations());
}

// Another worker's messages keep the GUI thread busy (about 200 µs each);
// CPU time is the measuring sender's own.
void BM_HubBlockingSendToBusyGuiThread(benchmark::State& state) {
  GuiLoop gui;
  gui.hub().on(Msg::Quote, handle);
  gui.hub().on(Msg::CustomerList, [](const Message&) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) {
    }
    return 0;
  });
  std::atomic<bool> stop{false};
  std::thread load([&] {
    while (!stop) gui.hub().send(Msg::CustomerList);
  });
  Payload p{1};
  for (auto _ : state) benchmark::DoNotOptimize(gui.hub().send(Msg::Quote, p));
  stop = true;
  load.join();
  state.SetItemsProcessed(state.iterations());
}

// What a reader pays per quote handed over (the GUI thread takes them per
// frame, or at once when kBatchBound wait); its CPU time is the figure.
void BM_HubHandOverFromWorker(benchmark::State& state) {
  GuiLoop gui;
  gui.hub().handPerFrame(Msg::Quote);
  gui.hub().on(Msg::Quote, handle);
  Payload p{1};
  for (auto _ : state) benchmark::DoNotOptimize(gui.hub().send(Msg::Quote, p));
  state.SetItemsProcessed(state.iterations());
}

// Keeps the figures of each run for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(velmora::bench::consoleOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto n = static_cast<double>(run.iterations);
      m_figures[run.run_name.function_name] = {run.real_accumulated_time / n, run.cpu_accumulated_time / n};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto real = [&](const char* name) { return m_figures.count(name) ? m_figures[name].first : 0.0; };
    auto cpu = [&](const char* name) { return m_figures.count(name) ? m_figures[name].second : 0.0; };
    const char* busy = "BM_HubBlockingSendToBusyGuiThread";
    std::printf("hub round_trip_us=%.1f busy_sender_cpu_share=%.2f handover_ns=%.0f\n",
                real("BM_HubBlockingSendFromWorker") * 1e6, real(busy) > 0 ? cpu(busy) / real(busy) : 0.0,
                cpu("BM_HubHandOverFromWorker") * 1e9);
  }

 private:
  std::map<std::string, std::pair<double, double>> m_figures;  // seconds per iteration: real, CPU
};

}  // namespace

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_HubBlockingSendFromWorker)->UseRealTime();
BENCHMARK(BM_HubBlockingSendToBusyGuiThread)->UseRealTime();
BENCHMARK(BM_HubHandOverFromWorker)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
