// Blocking round trips from a worker to the GUI loop, beside a plain call of
// the same handler as the baseline.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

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
  PlainLoopDispatcher loop;
  Hub hub(loop);
  hub.on(Msg::Quote, handle);
  std::thread gui([&] {
    loop.bindToCurrentThread();
    loop.run();
  });
  while (loop.isGuiThread()) std::this_thread::yield();  // wait until the loop thread took over
  Payload p{1};
  for (auto _ : state) benchmark::DoNotOptimize(hub.send(Msg::Quote, p));
  state.SetItemsProcessed(state.iterations());
  loop.quit();
  gui.join();
}

}  // namespace

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_HubBlockingSendFromWorker)->UseRealTime();
BENCHMARK_MAIN();
