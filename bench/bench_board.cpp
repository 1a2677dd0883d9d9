// The quote board under load: the real main window, store, handlers and
// board on the offscreen platform; a feeder thread hands quotes to the hub
// at a fixed rate for N contracts. Two feeds:
//   direct:  one 11108 send of a single quote message per quote;
//   gateway: a gateway market reader's path, i.e. texts into a real market
//            decoder (one reader cycle takes every quote due by then) and
//            its steps through the real decoder outlet.
//
// Per run it prints
//   board feed=F rows=N rate=R busy=B% p50=Xms p99=Yms dropped=D feeder=F% wakeups=W/s
// busy: the GUI thread's CPU time over the wall time of the run; p50/p99: from the
// feeder's hand-over to the paint of the cell that shows the value (painted
// cells only: one quote in ten goes to a row on the visible page so that
// the figures rest on enough samples; the rest are spread over all rows);
// dropped: rows whose latest fed value is not what the board shows at the end;
// feeder: the feeding thread's CPU time over the wall time (a sender that
// spins shows here); wakeups: the GUI thread's voluntary context switches
// per second, i.e. how often it went to sleep and was woken.
// The last line puts the worst of the runs side by side:
//   board summary runs=K busy_max=B% p99_max=Yms feeder_max=F% wakeups_max=W/s dropped=D
//
// bench_board [--feed=direct|gateway|both] [ROWS RATE]...
//   (default: both feeds; 600, 6000, 20000 rows at 2000 and 20000/s)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "client/gateway/decoders/decoder_effects_base.h"
#include "client/gateway/decoders/decoder_outlet.h"
#include "client/gateway/decoders/market_decoder.h"
#include "client/gateway/reply_slots.h"
#include "client/market/store_handlers.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/store_wiring.h"
#include "gui/controls/theme.h"
#include "gui/windows/board_host.h"
#include "gui/windows/board_model.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kRunTime = std::chrono::seconds(4);
constexpr int kVisibleShare = 10;  // one quote in ten to a visible row
constexpr const char* kStamp = "20160504 10:00:01";

enum class Feed { Direct, Gateway };

const char* feedName(Feed feed) {
  return feed == Feed::Direct ? "direct" : "gateway";
}

// The connection side's effects: market decoders take none of them.
struct NoConnectionSide final : gateway::DecoderEffectsBase {
  using gateway::DecoderEffectsBase::DecoderEffectsBase;
  std::vector<gateway::StatusRole> stopForForcedLogout() override { return {}; }
  void startStartupPoll() override {}
};

// A gateway reader's way in: the real decoder and outlet over the hub.
struct GatewayReader {
  explicit GatewayReader(platform::Hub& hub, gateway::ConnectionStates& states)
      : effects(states, busy, nullptr), outlet(hub, replySlots, effects) {}

  void cycle(const std::vector<std::string>& texts) {
    in.clear();
    for (const auto& t : texts) in.push_back({kStamp, t});
    outlet.apply(decoder.decodeCycle(in));
  }

  velmora::desk::ReplySlots replySlots;
  velmora::desk::DeskBusyState busy;
  NoConnectionSide effects;
  gateway::DecoderOutlet outlet;
  gateway::MarketDecoder decoder{1};
  std::vector<gateway::StampedText> in;
};

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Records, for column 5 (买量, which carries the hand-over time), the delay
// from hand-over to the first paint of each new value. The board's own
// delegate paints, so the figures include what a real paint costs.
class LatencyDelegate final : public QAbstractItemDelegate {
 public:
  LatencyDelegate(QAbstractItemDelegate* board, std::size_t rows, QObject* parent)
      : QAbstractItemDelegate(parent), m_board(board), m_last(rows, 0) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return m_board->sizeHint(option, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    m_board->paint(painter, option, index);
    if (index.column() != 5) return;
    bool ok = false;
    qint64 stamp = index.data().toLongLong(&ok);
    auto row = static_cast<std::size_t>(index.row());
    if (!ok || row >= m_last.size() || stamp <= m_last[row]) return;
    m_last[row] = stamp;
    latencies.push_back(static_cast<double>(nowMicros() - stamp) / 1000.0);
  }
  mutable std::vector<double> latencies;

 private:
  QAbstractItemDelegate* m_board;
  mutable std::vector<std::int64_t> m_last;
};

// CPU time of the calling thread: the time it was busy, not waiting.
std::int64_t threadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// Times the calling thread gave up the CPU to wait (each one ends in a wake-up).
long threadVoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

struct RunFigures {
  double busy = 0;
  double p99 = 0;
  double feeder = 0;
  double wakeupsPerSecond = 0;
  std::size_t dropped = 0;
};

long rssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

RunFigures run(Feed feed, std::size_t rows, int rate, const std::string& root) {
  platform::QtDispatcher dispatcher;
  platform::Hub hub(dispatcher);
  gateway::ConnectionStates states;
  market::ContractStore store;
  ui::MainWindow window(hub);
  shell::CKavendoDlg dlg({hub, window, shell::InstallPaths::fromRoot(root), states, {}, {}});
  market::StoreHandlers handlers(hub, store);
  shell::wireStore(dlg, handlers);
  ui::BoardHost host(window, dlg, handlers, store);
  window.setEvents(&dlg);
  dlg.initBeforeLogin();
  dlg.initAfterLogin();
  window.setGeometry(0, 0, 1920, 1080);
  window.show();

  market::ContractList list;
  list.header = {"CL", "原油", "NYMEX"};
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < rows; ++i) {
    std::string code = "C" + std::to_string(100000 + i);
    codes.push_back(code);
    list.contracts[code] = {code, "合约" + std::to_string(i), static_cast<std::int32_t>(rows - i), "NULL"};
  }
  GatewayReader reader(hub, states);
  std::atomic<bool> listed{false};
  std::thread lister([&] {
    if (feed == Feed::Direct) {
      hub.send(platform::Msg::ContractList, list);
    } else {
      std::string text = "[contractlist|CL|原油-NYMEX]";
      for (const auto& [code, entry] : list.contracts) {
        text += "[" + code + "|" + entry.name + "|" + std::to_string(entry.sortWeight) + "]";
      }
      std::string closes;
      for (const auto& code : codes) closes += "[" + code + "][closePrice=100.00]@";
      reader.cycle({text + "@", closes});
    }
    listed = true;
  });
  while (!listed) QApplication::processEvents(QEventLoop::AllEvents, 10);
  lister.join();
  while (host.tabs().count() == 0 || host.tabs().model(0)->rowCount() != static_cast<int>(rows)) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  auto* table = host.tabs().table(0);
  auto* delegate = new LatencyDelegate(table->itemDelegate(), rows, table);
  table->setItemDelegate(delegate);
  auto deadline = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 10);
  auto visible = std::max<std::size_t>(1, host.tabs().visibleRows(0).count - 2);
  std::fprintf(stderr, "table visible=%d viewport=%dx%d rows on page=%zu\n", table->isVisible(),
               table->viewport()->width(), table->viewport()->height(), visible);
  if (rows == 6000) std::fprintf(stderr, "rss with 6000 rows shown: %ld kB\n", rssKb());

  std::int64_t cpuAtStart = threadCpuMicros();
  long switchesAtStart = threadVoluntarySwitches();

  std::vector<std::int64_t> lastSent(rows, 0);
  std::atomic<bool> done{false};
  std::int64_t feederMicros = 0;
  auto start = Clock::now();
  std::thread feeder([&] {
    std::int64_t feederStart = threadCpuMicros();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> anyRow(0, rows - 1);
    std::uniform_int_distribution<std::size_t> visibleRow(0, std::min(visible, rows) - 1);
    std::uniform_int_distribution<int> cents(9000, 11000);
    auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
    auto next = Clock::now();
    std::vector<std::string> texts;
    long n = 0;
    auto price = [&] { return std::to_string(cents(random) / 100) + "." + std::to_string(cents(random) % 100); };
    while (feed == Feed::Gateway && Clock::now() - start < kRunTime) {
      std::this_thread::sleep_until(next);
      // One reader cycle takes every quote that has come by now.
      texts.clear();
      for (auto now = Clock::now(); next <= now; next += interval, ++n) {
        std::size_t row = n % kVisibleShare == 0 ? visibleRow(random) : anyRow(random);
        std::int64_t stamp = nowMicros();
        const std::string at = "[" + codes[row] + "]";
        texts.push_back(at + "[lP=" + price() + "]@" + at + "[bS=" + std::to_string(stamp) + "]@");
        lastSent[row] = stamp;
      }
      reader.cycle(texts);
    }
    for (; feed == Feed::Direct && Clock::now() - start < kRunTime; ++n) {
      std::this_thread::sleep_until(next);
      next += interval;
      std::size_t row = n % kVisibleShare == 0 ? visibleRow(random) : anyRow(random);
      market::QuoteMessage m;
      m.latest.code = codes[row];
      m.latest.last = price();
      m.latest.prevClose = "100.00";
      std::int64_t stamp = nowMicros();
      m.latest.bidVolume = std::to_string(stamp);
      lastSent[row] = stamp;
      hub.send(platform::Msg::Quote, m);
    }
    feederMicros = threadCpuMicros() - feederStart;
    done = true;
  });
  // A real loop, so that the dispatcher blocks between events and the busy
  // share can be told from the idle time.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done) loop.quit();
  });
  poll.start(20);
  loop.exec();
  auto wall = Clock::now() - start;
  feeder.join();
  std::int64_t busyMicros = threadCpuMicros() - cpuAtStart;
  long switches = threadVoluntarySwitches() - switchesAtStart;
  deadline = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 10);

  std::size_t dropped = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    if (lastSent[r] == 0) continue;
    const auto& board = host.board();
    auto at = board.pageIndex("原油");
    std::size_t row = r;  // the weights put code r on row r
    if (!at || board.cells(*at, row)[5].text != std::to_string(lastSent[r])) ++dropped;
  }
  auto wallMicros = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count());
  RunFigures figures;
  figures.busy = 100.0 * static_cast<double>(busyMicros) / wallMicros;
  figures.p99 = percentile(delegate->latencies, 0.99);
  figures.feeder = 100.0 * static_cast<double>(feederMicros) / wallMicros;
  figures.wakeupsPerSecond = static_cast<double>(switches) * 1e6 / wallMicros;
  figures.dropped = dropped;
  std::printf(
      "board feed=%s rows=%zu rate=%d busy=%.1f%% p50=%.1fms p99=%.1fms dropped=%zu feeder=%.1f%% wakeups=%.0f/s\n",
      feedName(feed), rows, rate, figures.busy, percentile(delegate->latencies, 0.5), figures.p99, dropped,
      figures.feeder, figures.wakeupsPerSecond);
  std::fflush(stdout);
  std::fprintf(stderr, "  samples=%zu rows flushed=%llu quotes=%llu\n", delegate->latencies.size(),
               static_cast<unsigned long long>(host.board().rowsFlushed()),
               static_cast<unsigned long long>(host.board().quotesRecorded()));
  // With VELMORA_SCREENSHOT_DIR: the window as the run left it.
  if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR"); dir != nullptr && *dir != 0) {
    const std::string name =
        std::string("board_") + feedName(feed) + "_" + std::to_string(rows) + "_" + std::to_string(rate) + ".png";
    window.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
  }
  window.setEvents(nullptr);
  hub.close();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  auto root = std::filesystem::temp_directory_path() / ("bench_board." + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "bin");
  // A full-HD screen, so the board shows as many rows as on a desk (the
  // offscreen platform's own screen is 800 x 600).
  std::ofstream(root / "screen.json") << R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920,)"
                                      << R"( "height": 1080, "logicalDpi": 96}]})";
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (root / "screen.json").string()).c_str());
  QApplication app(argc, argv);
  ui::theme::installFonts();
  std::ofstream(root / "bin/Config.ini") << "[security]\nContainerKey="
                                         << "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
  std::vector<Feed> feeds{Feed::Direct, Feed::Gateway};
  int first = 1;
  if (argc > 1 && std::string(argv[1]).rfind("--feed=", 0) == 0) {
    const std::string feed = std::string(argv[1]).substr(7);
    if (feed == "direct") feeds = {Feed::Direct};
    if (feed == "gateway") feeds = {Feed::Gateway};
    first = 2;
  }
  std::vector<std::pair<std::size_t, int>> sizes;
  for (int i = first; i + 1 < argc; i += 2) sizes.emplace_back(std::stoul(argv[i]), std::stoi(argv[i + 1]));
  if (sizes.empty()) {
    for (std::size_t rows : {600u, 6000u, 20000u}) {
      for (int rate : {2000, 20000}) sizes.emplace_back(rows, rate);
    }
  }
  std::vector<std::tuple<Feed, std::size_t, int>> runs;
  for (Feed feed : feeds) {
    for (auto [rows, rate] : sizes) runs.emplace_back(feed, rows, rate);
  }
  RunFigures worst;
  for (auto [feed, rows, rate] : runs) {
    RunFigures f = run(feed, rows, rate, root.string());
    worst.busy = std::max(worst.busy, f.busy);
    worst.p99 = std::max(worst.p99, f.p99);
    worst.feeder = std::max(worst.feeder, f.feeder);
    worst.wakeupsPerSecond = std::max(worst.wakeupsPerSecond, f.wakeupsPerSecond);
    worst.dropped += f.dropped;
  }
  std::filesystem::remove_all(root);
  std::printf(
      "board summary runs=%zu busy_max=%.1f%% p99_max=%.1fms feeder_max=%.1f%% wakeups_max=%.0f/s dropped=%zu\n",
      runs.size(), worst.busy, worst.p99, worst.feeder, worst.wakeupsPerSecond, worst.dropped);
  return 0;
}
