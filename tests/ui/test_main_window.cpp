/*
 * Drives the real main window and its shell dialog in a logged-in state, built on a temporary
 * install tree whose Config.ini holds the test container key. The fixture wires the shell hooks so
 * that each call appends a name to order, and tests compare that list against the hooks they
 * expect. Modal tests start the window's loop with runModal. A zero-delay timer does the clicks
 * inside that loop, and a 20-second timer ends it on failure. Message boxes are answered from a
 * queued list of buttons. Other tests check the status bar panes, caption tabs, the split,
 * button-bar messages and frame hit testing.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <thread>

#include "client/shell/help_texts.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/components/ribbona/button_bar.h"
#include "gui/controls/caption_button.h"
#include "gui/controls/menu_bar.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/controls/theme.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/main_window.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using platform::Msg;
using velmora::testing::MessageBoxAnswerer;
using velmora::testing::processUntil;

namespace {

// Expected text of each close confirmation; the close test expects it to be recorded twice, once
// per click.
const QString kCloseQuestion = QStringLiteral("您确定要关闭程序吗？");

// The real main window and its core, after a successful login.
struct MainWindowTest : ::testing::Test {
  // Root of the install tree; start() creates bin, test and usr under it before
  // InstallPaths::fromRoot is given this path.
  velmora::testing::TempDir dir;
  platform::QtDispatcher dispatcher;
  // Declared after dispatcher, so it is built with it and destroyed before it.
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  // Hook names in the order the hooks ran; tests compare it with the sequence they expect.
  std::vector<std::string> order;
  // window is declared before dlg, so implicit destruction would also drop dlg first; TearDown
  // does the same explicitly after unhooking events.
  std::unique_ptr<ui::MainWindow> window;
  std::unique_ptr<shell::CKavendoDlg> dlg;
  // Read each time hasProxyTradeConnection is called; ACustomerHasNoConsoleTab sets it false
  // before rebuilding.
  bool operatorLogin = true;

  // Setup lives in start() so a test can tear down and rebuild with different settings.
  void SetUp() override { start(); }
  void start() {
    for (const char* d : {"bin", "test", "usr"}) std::filesystem::create_directories(dir.path() + "/" + d);
    // Writes a [security] section whose ContainerKey is the test key in hex.
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex + "\n");
    shell::MainWindowHooks hooks;
    hooks.stopAllConnections = [this] { order.push_back("stopAll"); };
    hooks.toggleConsole = [this] { order.push_back("console"); };
    hooks.showTradingDesk = [this] { order.push_back("desk"); };
    // Captures this rather than the flag's value, so a change to operatorLogin before start()
    // takes effect.
    hooks.hasProxyTradeConnection = [this] { return operatorLogin; };
    // Sends through the hub during shutdown, so the close test can count that send.
    hooks.shutdownThreadWork = [this] { hub.send(Msg::Quote); };  // a reader still sending
    // The window is built first because the dialog's Deps take it by reference.
    window = std::make_unique<ui::MainWindow>(hub);
    dlg = std::make_unique<shell::CKavendoDlg>(
        shell::CKavendoDlg::Deps{hub, *window, shell::InstallPaths::fromRoot(dir.path()), states, hooks, {}});
    // Routes the window's events to the dialog; this is cleared before the dialog is destroyed so
    // the window is not left pointing at it.
    window->setEvents(dlg.get());
    // Both init steps run in this order to reach the logged-in state every test starts from.
    dlg->initBeforeLogin();
    dlg->initAfterLogin();
  }
  // Unhook events, then destroy the dialog while the window it refers to still exists, then
  // destroy the window.
  void TearDown() override {
    window->setEvents(nullptr);
    dlg.reset();
    window.reset();
  }
};

TEST_F(MainWindowTest, CloseBoxCancelKeepsTheProgramRunningAndOkEndsIt) {
  // Answers the first box with Cancel and the second with Ok, and records each text and caption.
  MessageBoxAnswerer answerer({QMessageBox::Cancel, QMessageBox::Ok});
  bool runningAfterCancel = false;
  // The zero-delay timer fires inside the modal loop that runModal starts below, so the clicks
  // happen while the loop is running.
  QTimer::singleShot(0, window.get(), [&] {
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    // After Cancel, the window must still be shown and still inside its modal loop.
    runningAfterCancel = window->isVisible() && window->isInModalLoop();
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
  });
  QTimer::singleShot(20000, window.get(), [&] { window->endModal(-1); });  // never hang the suite
  // Ok on the second close ends the loop with 0; the 20-second guard would end it with -1 instead.
  EXPECT_EQ(window->runModal(), 0);
  EXPECT_TRUE(runningAfterCancel);
  EXPECT_EQ(answerer.texts, (QStringList{kCloseQuestion, kCloseQuestion}));
  EXPECT_EQ(answerer.captions.front(), "Velmora");
  EXPECT_FALSE(window->isVisible());

  int quotes = 0;
  // Installed only now, so it counts just the Quote that the shutdownThreadWork hook sends during
  // shutdown.
  hub.on(Msg::Quote, [&](const platform::Message&) { return ++quotes; });
  dlg->shutdown();
  // One Quote reaches the handler, and across close and shutdown stopAll is the only hook
  // recorded.
  EXPECT_EQ(quotes, 1);
  EXPECT_EQ(order, std::vector<std::string>{"stopAll"});
}

TEST_F(MainWindowTest, TwoOutdatedClientMessagesShowTheNoticeOnce) {
  // No answers are queued; the answerer only records the texts of the boxes shown.
  MessageBoxAnswerer answerer({});
  std::atomic<int> returned{0};
  std::vector<std::jthread> decoders;
  // Two threads send the same message at once, each blocking until its handler has run.
  for (int i = 0; i < 2; ++i) {
    decoders.emplace_back([&] {
      hub.send(Msg::OutdatedClient);
      ++returned;
    });
  }
  // Pumps GUI events until both blocking sends have returned; their handlers need the GUI thread
  // to run.
  ASSERT_TRUE(processUntil([&] { return returned == 2; }));
  // Two messages, one notice, and stopAll ran once.
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("发现新版本，请重新运行程序！")});
  EXPECT_EQ(order, std::vector<std::string>{"stopAll"});
  // A kLost state for the trade role, sent after the notice; pane 1 must then hold exactly the
  // text checked below.
  hub.send(Msg::ConnectionState, gateway::kRoleTrade, gateway::kLost);
  EXPECT_EQ(window->statusBar()->paneText(1), QStringLiteral("交易服务器：强制退出"));
}

// Searches only the first level of the top-level menu whose text matches exactly. Returns nullptr
// when the menu or the item is missing, or when the top entry has no menu.
QAction* menuAction(ui::MainWindow& window, const QString& menu, const QString& item) {
  for (QAction* top : window.menuBarWidget()->actions()) {
    if (top->text() != menu || top->menu() == nullptr) continue;
    for (QAction* a : top->menu()->actions()) {
      if (a->text() == item) return a;
    }
  }
  return nullptr;
}

TEST_F(MainWindowTest, LogoutAsksThenEndsTheWindowForTheLoginWindow) {
  QAction* logout = menuAction(*window, "系统", "注销");
  ASSERT_NE(logout, nullptr);
  MessageBoxAnswerer answerer({QMessageBox::Cancel, QMessageBox::Ok});
  bool stayedAfterCancel = false;
  QTimer::singleShot(0, window.get(), [&] {
    // trigger() runs the slot before returning, so the Cancel answer is given before the loop
    // state is read on the next line.
    logout->trigger();
    stayedAfterCancel = window->isInModalLoop();
    logout->trigger();
  });
  QTimer::singleShot(20000, window.get(), [&] { window->endModal(-1); });  // never hang the suite
  // A confirmed logout ends the loop with kModalLogout rather than the 0 that a confirmed close
  // returns.
  EXPECT_EQ(window->runModal(), shell::kModalLogout);
  EXPECT_TRUE(stayedAfterCancel);
  EXPECT_EQ(answerer.texts.size(), 2);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, HelpShowsTheGuideAndAboutTheVersionAndTheLibraryLicences) {
  EXPECT_NE(menuAction(*window, "帮助", "快捷键"), nullptr);
  EXPECT_NE(menuAction(*window, "帮助", "使用指南"), nullptr);
  ui::UserGuideDialog guide;
  EXPECT_TRUE(guide.guideText().contains(QStringLiteral("智能键盘")));
  EXPECT_FALSE(guide.guideText().contains(QStringLiteral("| F5 |"))) << "the Markdown is rendered, not shown raw";
  ui::AboutDialog about;
  // The label named aboutVersion must contain programVersion() read as Latin-1.
  EXPECT_TRUE(about.findChild<QLabel*>("aboutVersion")->text().contains(QString::fromLatin1(shell::programVersion())));
  QStringList libraries;
  // Collects column 0 of every library row; each name below must appear there exactly as written.
  for (int r = 0; r < about.libraries()->rowCount(); ++r) libraries << about.libraries()->item(r, 0)->text();
  for (const char* name : {"Qt 6", "SQLCipher", "OpenSSL", "libcurl", "jansson", "gSOAP", "Asio", "CLI11", "spdlog"}) {
    EXPECT_TRUE(libraries.contains(QString::fromUtf8(name))) << name;
  }
  // Screenshots are written only when this variable names a folder; otherwise the test ends after
  // its checks.
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    about.show();
    guide.show();
    // A predicate that is never true makes processUntil pump events for the whole timeout, so both
    // dialogs lay out and paint before grab().
    processUntil([] { return false; }, 200);
    EXPECT_TRUE(about.grab().save(folder + "/about.png"));
    EXPECT_TRUE(guide.grab().save(folder + "/user_guide.png"));
  }
}

// Builds a bare six-pane bar, without the fixture.
TEST(PaneStatusBar, TheConnectionTextsStayWholeInANarrowWindow) {
  // Pane 0 holds a welcome text, pane 4 is empty and pane 5 holds a server time text.
  const QStringList texts{QStringLiteral("欢迎使用 Velmora"),
                          QStringLiteral("交易服务器：连接成功"),
                          QStringLiteral("查询服务器：连接成功"),
                          QStringLiteral("代理交易服务器：连接成功"),
                          QString(),
                          QStringLiteral("服务器时间:  2026-12-17 05:05:18")};
  for (int width : {680, 900, 1400}) {  // a small window, a half screen, a wide one
    ui::PaneStatusBar bar(6);
    for (int i = 0; i < 6; ++i) bar.setPaneText(i, texts[i]);
    bar.resize(width, ui::PaneStatusBar::kHeight);
    bar.show();
    // Lets the bar lay out at its new size before anything is measured.
    processUntil([] { return false; }, 20);
    // Pane 0 is not checked. Each other pane must show its whole text, end inside the bar, and be
    // at least as wide as its text measured in its own font.
    for (int i = 1; i < 6; ++i) {
      auto* pane = bar.findChild<QLabel*>(QStringLiteral("statusPane%1").arg(i));
      ASSERT_NE(pane, nullptr);
      EXPECT_EQ(bar.shownText(i), texts[i]) << width << " pane " << i;
      // The empty pane 4 has no position or width rule.
      if (texts[i].isEmpty()) continue;
      EXPECT_LE(pane->geometry().right(), width) << width << " pane " << i;
      EXPECT_GE(pane->width(), QFontMetrics(pane->font()).horizontalAdvance(texts[i])) << width << " pane " << i;
    }
  }
  // Narrower than the texts together: each keeps its state at its end, the whole text as the tooltip.
  ui::PaneStatusBar bar(6);
  for (int i = 0; i < 6; ++i) bar.setPaneText(i, texts[i]);
  bar.resize(584, ui::PaneStatusBar::kHeight);
  bar.show();
  processUntil([] { return false; }, 20);
  // Panes 1 to 3 must still end with the connected state text after shortening.
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(bar.shownText(i).endsWith(QStringLiteral("连接成功"))) << i;
  // The time pane must keep the tail of its clock text.
  EXPECT_TRUE(bar.shownText(5).endsWith(QStringLiteral("05:05:18"))) << bar.shownText(5).toStdString();
}

// Rebuilds the fixture with operatorLogin false, so hasProxyTradeConnection answers false from the
// start.
TEST_F(MainWindowTest, ACustomerHasNoConsoleTab) {
  EXPECT_FALSE(window->captionTab(1)->isHidden());  // the operator's
  // Same teardown order as TearDown, then start() builds a fresh window and dialog on the same
  // temp root.
  window->setEvents(nullptr);
  dlg.reset();
  window.reset();
  operatorLogin = false;
  start();
  window->show();
  EXPECT_TRUE(window->captionTab(0)->isVisible());
  EXPECT_FALSE(window->captionTab(1)->isVisible());
  // Calling the handler for the hidden tab directly must still not reach the console hook.
  dlg->onCaptionTab(1);
  EXPECT_TRUE(order.empty());
}

TEST_F(MainWindowTest, FrameMenuButtonAndStatusBarsAreInPlace) {
  EXPECT_EQ(window->windowTitle(), "Velmora");
  EXPECT_EQ(window->minimumSize(), QSize(600, 300));
  EXPECT_EQ(window->captionTab(0)->text(), QStringLiteral("  交易"));
  EXPECT_EQ(window->captionTab(1)->text(), QStringLiteral("  补单"));
  // Clicking tab 1 and then tab 0 must record console and then desk.
  QTest::mouseClick(window->captionTab(1), Qt::LeftButton);
  QTest::mouseClick(window->captionTab(0), Qt::LeftButton);
  EXPECT_EQ(order, (std::vector<std::string>{"console", "desk"}));

  QMenuBar* menu = window->menuBarWidget();
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  for (QAction* a : menu->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"系统", "报表", "帮助", "关于"}));
  EXPECT_EQ(menu->height(), 25);
  EXPECT_EQ(menu->font().pointSize(), 11);
  EXPECT_NE(QFontInfo(menu->font()).family(), QStringLiteral("宋体"));  // resolved to an installed CJK font
  QImage menuImage = menu->grab().toImage();
  // Samples a pixel 3 from the right edge, near mid-height, to check the bar's background colour.
  EXPECT_EQ(QColor(menuImage.pixel(menuImage.width() - 3, 12)), ui::theme::kMenuBar);  // dark, as the window

  components::ButtonBar* bar = window->buttonBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->height(), 25);
  EXPECT_TRUE(bar->button(0)->isChecked());
  EXPECT_FALSE(bar->button(2)->isChecked());

  EXPECT_EQ(window->statusBar()->paneCount(), 6);
  EXPECT_EQ(window->statusBar()->paneText(1), QStringLiteral("交易服务器：正在连接"));
  EXPECT_EQ(window->statusBar()->paneText(2), QStringLiteral("查询服务器：正在连接"));
  // The send comes from another thread and returns only after the GUI thread runs it, which
  // processUntil allows; the jthread joins at scope end.
  std::jthread reader([&] { hub.send(Msg::ConnectionState, gateway::kRoleTrade, gateway::kLoggedIn); });
  EXPECT_TRUE(processUntil([&] { return window->statusBar()->paneText(1) == QStringLiteral("交易服务器：连接成功"); }));
}

TEST_F(MainWindowTest, TheSplitFollowsTheClientHeight) {
  window->showNormal();
  // Outer height added to each client height, so the resize yields exactly that client height.
  const int frame = ui::FrameWindow::kCaptionHeight + ui::FrameWindow::kBorder;
  // Pairs of client height and expected split: 1000 gives 620, and both 479 and 480 give 100.
  for (auto [client, split] : {std::pair{1000, 620}, {479, 100}, {480, 100}}) {
    window->resize(900, client + frame);
    // The resize takes effect through events, so wait until the client height has settled.
    ASSERT_TRUE(processUntil([&] { return window->clientHeight() == client; })) << client;
    EXPECT_EQ(window->split(), split);
    // The lower area starts split pixels below the client top, and the upper area ends directly
    // above it with no gap.
    EXPECT_EQ(window->lowerArea()->y(), window->clientRect().top() + split);
    EXPECT_EQ(window->upperArea()->geometry().bottom() + 1, window->lowerArea()->y());
  }
}

TEST_F(MainWindowTest, ButtonPressesSendTheRegisteredNumbersAndButtonOneReachesNoHandler) {
  std::vector<int> handled;
  std::vector<int> unhandled;
  // Every button-bar message except UnhandledButton1 gets a handler that records its id.
  for (Msg m : platform::kButtonBarMessages) {
    if (m == Msg::UnhandledButton1) continue;
    hub.on(m, [&](const platform::Message& msg) {
      handled.push_back(platform::toInt(msg.id()));
      return 0;
    });
  }
  // Any id without a handler lands here.
  hub.setFallback([&](const platform::Message& msg) {
    unhandled.push_back(platform::toInt(msg.id()));
    return 0;
  });
  components::ButtonBar* bar = window->buttonBar();
  // Button 1 must reach only the fallback, with the id checked below.
  QTest::mouseClick(bar->button(1), Qt::LeftButton);
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(unhandled, std::vector<int>{11062});
  // Buttons 0, 2, 9 and 12 must send the four ids below, in click order.
  for (int i : {0, 2, 9, 12}) QTest::mouseClick(bar->button(i), Qt::LeftButton);
  EXPECT_EQ(handled, (std::vector<int>{11059, 11063, 11071, 11074}));
  EXPECT_TRUE(bar->button(0)->isChecked());  // only the owner changes the pressed state
  // A disabled button sends nothing, so the count stays at four.
  components::dll_SetButtonEnable(bar, 3, false);
  QTest::mouseClick(bar->button(3), Qt::LeftButton);
  EXPECT_EQ(handled.size(), 4u);
  // The fallback captures locals by reference, so it is cleared before they go out of scope.
  hub.setFallback(nullptr);
}

TEST_F(MainWindowTest, CaptionMovesTheWindowAndBordersHitTest) {
  using Hit = ui::FrameWindow::Hit;
  QSize size(800, 600);
  // Caption buttons run right to left, each 40 wide, on an 800 by 600 frame.
  QRect close(712, 4, 40, 30), max(672, 4, 40, 30), min(632, 4, 40, 30);
  struct Row {
    QPoint p;
    bool maximized;
    Hit hit;
  } rows[] = {
      {{400, 10}, false, Hit::Caption},  {{720, 10}, false, Hit::Close},     {{680, 10}, false, Hit::Maximize},
      {{640, 10}, false, Hit::Minimize}, {{2, 300}, false, Hit::Left},       {{797, 300}, false, Hit::Right},
      {{400, 597}, false, Hit::Bottom},  {{2, 597}, false, Hit::BottomLeft}, {{797, 597}, false, Hit::BottomRight},
      {{400, 300}, false, Hit::Client},  {{2, 300}, true, Hit::Client},      {{400, 10}, true, Hit::Caption}};
  for (const auto& r : rows) {
    // hitTest is called directly with the size, point, maximized flag and button rects, without a
    // window.
    EXPECT_EQ(ui::FrameWindow::hitTest(size, r.p, r.maximized, close, max, min), r.hit) << r.p.x() << "," << r.p.y();
  }

  window->showNormal();
  window->setGeometry(100, 100, 900, 700);
  // Waits for a normal, 900-wide geometry so the drag starts from a known state.
  ASSERT_TRUE(processUntil([&] { return !window->isMaximized() && window->width() == 900; }));
  QPoint start = window->pos();
  // Press at (300,15) inside the caption, then move to (350,55); the window must shift by exactly
  // (50,40).
  QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(300, 15));
  QTest::mouseMove(window.get(), QPoint(350, 55));
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(350, 55));
  EXPECT_EQ(window->pos(), start + QPoint(50, 40));
}

}  // namespace
