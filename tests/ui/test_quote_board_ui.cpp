/*
 * Drives the windowed quote board end to end through a Client that builds the dispatcher, hub,
 * main window, shell dialog, store handlers and board host in dependency order and tears them down
 * in reverse. Each test sends contract lists through the hub on the GUI thread and quotes from a
 * worker thread. It then pumps the event loop with processUntil until the tab models show the
 * expected texts, colours or selection. Tests that start a second Client over the same temporary
 * root check what the first one left on disk: the watchlist, a damaged watchlist file and the
 * window geometry.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "client/market/store_handlers.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/store_wiring.h"
#include "gui/controls/drawn_number.h"
#include "gui/windows/board_host.h"
#include "gui/windows/board_model.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using platform::Msg;
using velmora::testing::processUntil;

namespace {

// Keeps expectations tied to ui::cellColour rather than to fixed RGB values, so a palette change
// does not break the colour checks.
QColor colourOf(market::CellColour c) {
  return ui::cellColour(c);
}

// The windowed client's board after a login: the real main window, store,
// handlers and board host; lists and quotes arrive from a worker thread
// through the hub as the readers send them.
struct Client {
  // Declaration order is construction order: the hub is built over the dispatcher and the window
  // over the hub, so these must stay above every member that uses them.
  platform::QtDispatcher dispatcher;
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  market::ContractStore store;
  ui::MainWindow window{hub};
  // Held by pointer so the constructor can build them after the plain members, in dependency
  // order, and the destructor can free them before store, window and hub go.
  std::unique_ptr<shell::CKavendoDlg> dlg;
  std::unique_ptr<market::StoreHandlers> handlers;
  std::unique_ptr<ui::BoardHost> host;
  // Every code the board reports through the boardSelection hook, in arrival order; tests read the
  // last one.
  std::vector<std::string> selections;

  // Builds the dialog over an install tree rooted at root and wires the handlers into it. The
  // board host comes last because it needs the window, the dialog, the handlers and the store.
  explicit Client(const std::string& root) {
    dlg = std::make_unique<shell::CKavendoDlg>(
        shell::CKavendoDlg::Deps{hub, window, shell::InstallPaths::fromRoot(root), states, {}, {}});
    handlers = std::make_unique<market::StoreHandlers>(hub, store);
    shell::wireStore(*dlg, *handlers);
    host = std::make_unique<ui::BoardHost>(window, *dlg, *handlers, store);
    // The lambda captures this; the destructor frees dlg in its body, before this vector is
    // destroyed, so the hook does not outlive its target.
    dlg->hooks().boardSelection = [this](const std::string& code) { selections.push_back(code); };
    // Cleared first in the destructor so the window does not call into the dialog after it is
    // freed.
    window.setEvents(dlg.get());
    // Both init steps run in this order, as after a real login, before any list or quote is sent.
    dlg->initBeforeLogin();
    dlg->initAfterLogin();
  }
  // Undoes the constructor in reverse. It detaches the window's events, then frees host, handlers
  // and dialog, before the member destructors free store, window, hub and dispatcher.
  ~Client() {
    window.setEvents(nullptr);
    host.reset();
    handlers.reset();
    dlg.reset();
  }

  // Sends one market's list synchronously from the GUI thread; each tuple is code, name and
  // weight. The map is keyed by code, so a repeated code keeps only its last tuple.
  void list(const std::string& market, const std::string& board,
            std::vector<std::tuple<std::string, std::string, int>> contracts) {
    market::ContractList l;
    l.header = {market, board, ""};
    for (auto& [code, name, weight] : contracts) l.contracts[code] = {code, name, weight, "NULL"};
    hub.send(Msg::ContractList, l);
  }
  // Builds a quote with prevClose 10.00 and volume 77. A nonzero stale marks it stale, and change
  // and changePercent default to a rise of 0.5 and 5%.
  void quote(const std::string& code, const std::string& last, int stale = 0, const std::string& change = "0.500000",
             const std::string& changePercent = "5.000000") {
    market::QuoteMessage m;
    m.stale = stale;
    m.latest.code = code;
    m.latest.last = last;
    m.latest.prevClose = "10.00";
    m.latest.change = change;
    m.latest.changePercent = changePercent;
    m.latest.volume = "77";
    // From a worker, as the readers send; the GUI thread takes it with the next frame.
    std::atomic<bool> sent{false};
    // The lambda captures m and sent by reference, which holds only because join waits for the
    // thread before both leave scope.
    std::thread worker([&] {
      hub.send(Msg::Quote, m);
      sent = true;
    });
    // Pumping events instead of joining at once keeps the GUI thread running while the worker
    // sends. The message may still be queued when this returns, so tests poll for its effect.
    processUntil([&] { return sent.load(); });
    worker.join();
  }
  ui::BoardTabs& tabs() { return host->tabs(); }
  // Linear search by tab caption; -1 when no tab has that text.
  int page(const QString& name) {
    for (int i = 0; i < tabs().count(); ++i) {
      if (tabs().tabText(i) == name) return i;
    }
    return -1;
  }
  // A null model yields an invalid index, whose data() is an empty QVariant, so text() then
  // returns an empty string.
  QModelIndex cell(const QString& board, int row, int column) {
    auto* model = tabs().model(page(board));
    return model ? model->index(row, column) : QModelIndex();
  }
  QString text(const QString& board, int row, int column) { return cell(board, row, column).data().toString(); }
  QColor colour(const QString& board, int row, int column) {
    return cell(board, row, column).data(Qt::ForegroundRole).value<QBrush>().color();
  }
};

// Gives each test a fresh root with bin, data and usr folders and a Config.ini carrying the test
// container key, so the dialog finds an install tree to read and write.
struct QuoteBoardUiTest : ::testing::Test {
  velmora::testing::TempDir dir;
  void SetUp() override {
    for (const char* d : {"bin", "data", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
  }
};

// Two lists make two market tabs, plus the watchlist tab, with the first tab current. Quotes then
// fill only their contract's row, which leaves CLN6 blank.
TEST_F(QuoteBoardUiTest, ListsThenQuotesFillTheRightRowsWithTextsAndColours) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607(主力)", 3}, {"CLQ6", "原油2608", 2}});
  c.list("GC", "黄金", {{"GCQ6", "黄金2608", 3}});
  // One tab per listed market in arrival order, then 我的板块 at the end.
  ASSERT_EQ(c.tabs().count(), 3);
  EXPECT_EQ(c.tabs().tabText(0), "原油");
  EXPECT_EQ(c.tabs().tabText(1), "黄金");
  EXPECT_EQ(c.tabs().tabText(2), "我的板块");
  EXPECT_EQ(c.tabs().currentIndex(), 0);
  auto* model = c.tabs().model(0);
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "最新价");
  EXPECT_EQ(c.tabs().table(0)->horizontalHeader()->sectionSize(2), 135);
  EXPECT_EQ(c.colour("原油", 0, 1), colourOf(market::CellColour::Red));  // main contract
  EXPECT_EQ(c.colour("原油", 1, 1), colourOf(market::CellColour::Yellow));

  // The shown text is reformatted rather than copied: 10.5 becomes 10.50 on the 原油 row, while
  // 1234.56 becomes 1234.6 on 黄金.
  c.quote("CLQ6", "10.5");
  c.quote("GCQ6", "1234.56");
  ASSERT_TRUE(processUntil([&] { return c.text("原油", 1, 3) == "10.50"; }));
  // Last 10.5 against prevClose 10.00 is a rise, expected in red.
  EXPECT_EQ(c.colour("原油", 1, 3), colourOf(market::CellColour::Red));
  EXPECT_EQ(c.text("原油", 1, 4), "0.50");
  EXPECT_EQ(c.text("原油", 1, 14), "5.00%");
  EXPECT_EQ(c.text("原油", 1, 9), "77");
  EXPECT_EQ(c.colour("原油", 1, 9), colourOf(market::CellColour::Yellow));
  ASSERT_TRUE(processUntil([&] { return c.text("黄金", 0, 3) == "1234.6"; }));
  EXPECT_EQ(c.text("原油", 0, 3), "");  // no quote yet

  // stale=1 turns the price cells into --- in light grey, while column 2 keeps its yellow.
  c.quote("CLQ6", "10.7", 1);
  ASSERT_TRUE(processUntil([&] { return c.text("原油", 1, 3) == "---"; }));
  EXPECT_EQ(c.text("原油", 1, 15), "---");
  EXPECT_EQ(c.colour("原油", 1, 15), colourOf(market::CellColour::LightGrey));
  EXPECT_EQ(c.colour("原油", 1, 2), colourOf(market::CellColour::Yellow));

  // A quote for a code that appears in no list is sent on this thread and must be dropped without
  // adding a tab.
  market::QuoteMessage unknown;
  unknown.latest.code = "NOPE";
  c.hub.send(Msg::Quote, unknown);
  EXPECT_EQ(c.tabs().count(), 3);
}

// Selection follows the contract, not the row. Rows come in descending weight, so the refresh with
// weight 9 moves CLU6 from row 2 to row 0, and it must stay selected there.
TEST_F(QuoteBoardUiTest, AClickedRowStaysSelectedByNameAcrossARefreshAndReachesThePanelHook) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}, {"CLU6", "原油2609", 1}});
  auto* table = c.tabs().table(0);
  // visualRect gives no usable geometry until the table is shown, so the click waits for that.
  ASSERT_TRUE(processUntil([&] { return table->isVisible(); }));
  QRect rowRect = table->visualRect(table->model()->index(2, 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect.center());
  ASSERT_FALSE(c.selections.empty());
  EXPECT_EQ(c.selections.back(), "CLU6");

  c.list("CL", "原油", {{"CLN6", "原油2607", 1}, {"CLQ6", "原油2608", 2}, {"CLU6", "原油2609", 9}});
  auto selected = table->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.first().row(), 0);
  EXPECT_EQ(c.text("原油", 0, 1), "CLU6");

  // Enter is swallowed, F-keys are forwarded.
  int f3 = 0;
  // Counts BoardKeyF3 messages; F3 and Return together must produce exactly one.
  c.hub.on(Msg::BoardKeyF3, [&](const platform::Message&) { return ++f3; });
  QTest::keyClick(table, Qt::Key_F3);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(f3, 1);
}

// Watches dataChanged on the shown and the hidden model only from the second quote on, after the
// first quote has filled the row.
TEST_F(QuoteBoardUiTest, AQuoteRepaintsTheCellsItMovedOnScreenAndNothingOnAHiddenPage) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
  c.list("GC", "黄金", {{"GCQ6", "黄金2608", 3}});
  ASSERT_TRUE(processUntil([&] { return c.tabs().table(0)->isVisible(); }));
  c.quote("CLQ6", "10.5");
  ASSERT_TRUE(processUntil([&] { return c.text("原油", 1, 3) == "10.50"; }));

  std::vector<std::pair<QModelIndex, QModelIndex>> shown;
  std::vector<std::pair<QModelIndex, QModelIndex>> hidden;
  QObject::connect(c.tabs().model(0), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& a, const QModelIndex& b) { shown.emplace_back(a, b); });
  QObject::connect(c.tabs().model(1), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& a, const QModelIndex& b) { hidden.emplace_back(a, b); });
  // The message still carries change 0.500000, yet columns 4 and 14 must repaint. Their colour
  // therefore follows last 9.5 against prevClose 10.00, not the sign of change.
  c.quote("CLQ6", "9.5");
  // GCQ6 sits on the hidden 黄金 tab. Its model must emit nothing, yet its data must still update,
  // which is read back after switching tabs.
  c.quote("GCQ6", "1234.56");
  ASSERT_TRUE(processUntil([&] { return !shown.empty(); }));
  std::set<int> columns;
  for (const auto& [from, to] : shown) {
    EXPECT_EQ(from, to);  // one cell each
    EXPECT_EQ(from.row(), 1);
    columns.insert(from.column());
  }
  EXPECT_EQ(columns, (std::set<int>{3, 4, 14}));  // 最新价, 涨跌 and 幅度 turned green; the rest stood still
  EXPECT_TRUE(hidden.empty());
  c.tabs().setCurrentIndex(1);
  EXPECT_EQ(c.text("黄金", 0, 3), "1234.6");
}

// Checks painted pixels rather than model data: after a selection made in code, the code cell must
// keep its red text on the highlight background.
TEST_F(QuoteBoardUiTest, ASelectedRowKeepsItsCellColoursOnTheSelectionColour) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607(主力)", 3}, {"CLQ6", "原油2608", 2}});
  auto* table = c.tabs().table(0);
  ASSERT_TRUE(processUntil([&] { return table->isVisible(); }));
  c.host->board().selectContract("CLN6");
  // A predicate that returns false turns processUntil into a plain 100 ms pump, so the selection
  // repaint lands before the grab.
  processUntil([] { return false; }, 100);
  QImage image = table->viewport()->grab().toImage();
  QRect code = table->visualRect(table->model()->index(0, 1));
  QColor red = colourOf(market::CellColour::Red);
  QColor selection = table->palette().color(QPalette::Highlight);
  int redPixels = 0;
  for (int y = code.top(); y <= code.bottom(); ++y) {
    for (int x = code.left(); x <= code.right(); ++x) {
      QColor p = image.pixelColor(x, y);
      // Anti-aliased glyph edges mix with the background: count the cores.
      if (std::abs(p.red() - red.red()) < 40 && std::abs(p.green() - red.green()) < 40 &&
          std::abs(p.blue() - red.blue()) < 40) {
        ++redPixels;
      }
    }
  }
  EXPECT_GT(redPixels, 10);  // "CLN6" in the main contract's red, not the selection's text colour
  // A pixel just inside the cell's right edge is expected to be bare highlight, with no text drawn
  // there.
  EXPECT_EQ(image.pixelColor(code.right() - 1, code.center().y()), selection);
}

// The first Client adds CLQ6, then CLN6, and shuts down. A second Client over the same root must
// read both back in the order they were added.
TEST_F(QuoteBoardUiTest, WatchlistAdditionsAreReadBackAfterARestart) {
  {
    Client c(dir.path());
    c.list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
    // With rows in weight order, row 1 is CLQ6 and row 0 is CLN6, which gives the watchlist order
    // checked below.
    c.host->board().rowSelected(0, 1);
    ASSERT_TRUE(c.host->board().addSelectedToWatchlist());
    c.host->board().rowSelected(0, 0);
    ASSERT_TRUE(c.host->board().addSelectedToWatchlist());
    EXPECT_EQ(c.text("我的板块", 0, 1), "CLQ6");
    EXPECT_EQ(c.text("我的板块", 1, 1), "CLN6");
    // Shutdown runs while host and store are still alive; the second Client depends on what the
    // first leaves on disk.
    c.dlg->shutdown();
  }
  {
    Client c(dir.path());
    c.list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CLQ6", "原油2608", 2}});
    EXPECT_EQ(c.tabs().model(c.page("我的板块"))->rowCount(), 2);
    EXPECT_EQ(c.text("我的板块", 0, 1), "CLQ6");
    EXPECT_EQ(c.text("我的板块", 1, 1), "CLN6");
  }
}

TEST_F(QuoteBoardUiTest, ADamagedWatchlistFileIsReportedOnceAndKeptAside) {
  dir.write("data/SelfListFile.cfg", "garbage that is no container");
  // Records the text of each box it answers. It is created before both Clients so it sees both
  // starts.
  velmora::testing::MessageBoxAnswerer answerer({});
  {
    Client c(dir.path());
    c.list("CL", "原油", {{"CLN6", "原油2607", 3}});
    EXPECT_EQ(c.tabs().model(c.page("我的板块"))->rowCount(), 0);
    c.dlg->shutdown();
  }
  { Client again(dir.path()); }
  ASSERT_EQ(answerer.texts.size(), 1);
  EXPECT_TRUE(answerer.texts.front().contains("SelfListFile.cfg.damaged"));
  EXPECT_EQ(dir.read("data/SelfListFile.cfg.damaged"), "garbage that is no container");
}

// Typing a letter opens the search dialog, and keyClick returns only once it closes. The
// zero-delay timer fires inside that dialog's loop: it types CL, records the ranked results and
// picks one with Down and Return.
TEST_F(QuoteBoardUiTest, TypingOnTheBoardOpensTheSearchRankedAndEnterSelectsTheContract) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607", 3}, {"CL", "原油连续", 2}, {"XCL", "其他", 1}});
  c.list("GC", "黄金", {{"GCQ6", "黄金cl", 3}});
  auto* table = c.tabs().table(0);
  table->setFocus();
  QStringList codes;
  QList<QColor> colours;
  QString initial;
  QTimer::singleShot(0, [&] {
    auto* dialog = c.window.findChild<ui::CSearchDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Velmora智能键盘");
    initial = dialog->edit()->text();
    // Replacing the text ranks results for CL: the exact code CL, then the prefix match CLN6, then
    // XCL containing it, then GCQ6 through its name 黄金cl.
    dialog->edit()->setText("CL");
    for (int r = 0; r < dialog->results().rowCount(); ++r) {
      codes << dialog->results().index(r, 0).data().toString();
      colours << dialog->results().index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color();
    }
    // Down moves from the first result to CLN6, which Return then selects.
    QTest::keyClick(dialog->edit(), Qt::Key_Down);
    QTest::keyClick(dialog->edit(), Qt::Key_Return);
  });
  QTest::keyClick(table, Qt::Key_C);
  // The key typed on the board arrives lowercased as the dialog's first text.
  EXPECT_EQ(initial, "c");
  EXPECT_EQ(codes, (QStringList{"CL", "CLN6", "XCL", "GCQ6"}));
  ASSERT_EQ(colours.size(), 4);
  EXPECT_EQ(colours[0], QColor(255, 0, 0));
  EXPECT_EQ(colours[1], QColor(0, 128, 0));
  EXPECT_EQ(colours[2], QColor(0, 0, 128));
  EXPECT_EQ(c.host->board().selectedCode(), std::optional<std::string>("CLN6"));
  EXPECT_FALSE(c.host->search().isOpen());
}

// G opens the search, and C, Z and 6 follow at 20, 40 and 60 ms while it is opening. All four must
// land in the edit, lowercased, as gcz6.
TEST_F(QuoteBoardUiTest, EveryLetterTypedWhileTheSearchOpensReachesIt) {
  Client c(dir.path());
  c.window.show();
  c.list("GC", "黄金", {{"GCZ6", "黄金2612", 3}, {"GCQ6", "黄金2608", 2}});
  auto* table = c.tabs().table(0);
  table->setFocus();
  // Until the window manager hands the keyboard to the new window, the keys
  // still arrive where the first one was typed: 20 ms apart, as a person types.
  QString typed;
  // The timers are owned here until the test ends, since a destroyed QTimer does not fire.
  std::vector<std::unique_ptr<QTimer>> keys;
  int delay = 20;
  for (Qt::Key key : {Qt::Key_C, Qt::Key_Z, Qt::Key_6}) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // Keys go to the table, where focus still is, not to the dialog.
    QObject::connect(timer.get(), &QTimer::timeout, [table, key] { QTest::keyClick(table, key); });
    timer->start(delay);
    keys.push_back(std::move(timer));
    delay += 20;
  }
  // delay is 80 after the loop, so this reads the edit at 180 ms, after the last key, then rejects
  // the dialog so keyClick returns.
  QTimer::singleShot(delay + 100, [&] {
    auto* dialog = c.window.findChild<ui::CSearchDlg*>();
    ASSERT_NE(dialog, nullptr);
    typed = dialog->edit()->text();
    dialog->reject();
  });
  QTest::keyClick(table, Qt::Key_G);
  EXPECT_EQ(typed, "gcz6");
}

// Places the restored window and closes the first Client. A second Client over the same root must
// show the window unmaximized at the same size and position.
TEST_F(QuoteBoardUiTest, TheWindowComesBackWithItsSizeAndPlace) {
  {
    Client c(dir.path());
    c.window.showNormal();  // the caption's restore button
    c.window.setGeometry(60, 50, 900, 640);
    // The window system may apply geometry later, so the test waits for the size before closing.
    ASSERT_TRUE(processUntil([&] { return c.window.size() == QSize(900, 640); }));
    c.window.endModal(0);  // closed: hidden before the memory is written
    c.dlg->shutdown();
  }
  Client again(dir.path());
  // Nothing here calls show; the second Client shows the window itself during start-up.
  ASSERT_TRUE(processUntil([&] { return again.window.isVisible(); }));
  EXPECT_FALSE(again.window.isMaximized());
  EXPECT_EQ(again.window.size(), QSize(900, 640));
  EXPECT_EQ(again.window.pos(), QPoint(60, 50));
}

// A falling quote: last 9.50 under prevClose 10.00, with change -0.5 and -5%.
TEST_F(QuoteBoardUiTest, FallingFiguresAreDrawnWithAMinusSignAndTheHeadersExplainThem) {
  Client c(dir.path());
  c.window.show();
  c.list("CL", "原油", {{"CLN6", "原油2607", 3}});
  c.quote("CLN6", "9.50", 0, "-0.500000", "-5.000000");
  ASSERT_TRUE(processUntil([&] { return !c.text("原油", 0, 4).isEmpty(); }));
  // The stored texts keep "-"; the drawn ones carry U+2212, which every font draws as a minus.
  const QString minus(QChar(0x2212));
  EXPECT_EQ(c.text("原油", 0, 4), minus + "0.50");
  EXPECT_EQ(c.text("原油", 0, 14), minus + "5.00%");
  auto* model = c.tabs().model(c.page("原油"));
  // Every column header must carry a tooltip; the column number is printed on failure.
  for (int column = 0; column < model->columnCount(); ++column) {
    EXPECT_FALSE(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty()) << column;
  }
  // Only signs change: dates, codes and ranges keep their hyphens.
  const std::pair<QString, QString> cases[] = {
      {"-1.57", minus + "1.57"},           {"-.5", minus + ".5"}, {"美元 -5980.00", "美元 " + minus + "5980.00"},
      {"2026-12-17", "2026-12-17"},        {"ES-1", "ES-1"},      {"-", "-"},
      {"盈亏：-3", "盈亏：" + minus + "3"}};
  // These cases pin the rule: a hyphen followed by a digit or dot, and not preceded by a letter or
  // digit, becomes U+2212, while a lone - stays.
  for (const auto& [text, drawn] : cases) EXPECT_EQ(ui::drawnNumber(text), drawn) << text.toStdString();
  // Optional screenshot; the resize and the 100 ms pump let the layout settle before the grab.
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    c.window.resize(1280, 760);
    processUntil([] { return false; }, 100);
    EXPECT_TRUE(c.window.grab().save(folder + "/quote_board_minus.png"));
  }
}

}  // namespace
