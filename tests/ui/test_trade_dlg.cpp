/*
 * Checks how the trade dialog sits in the main window: docked into the lower area under the board,
 * floating as its own window above the client area's bottom, or hidden. The fixture adds a status
 * bar, creates the dialog through the window over a RecordingPanelHost and splits the client area
 * 380 pixels above its bottom. It then waits for exposure, and each test toggles states and
 * compares geometries with the window's areas. A parameterised case presses and releases the mouse
 * at points of the floating dialog to check that only its top strip moves it.
 */
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>

#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/pane_status_bar.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "tests/support/param_name.h"
#include "tests/ui/recording_panel_host.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using ui::CTradeDlg;

namespace {

// The real main window with the host docked in its lower area.
struct TradeDlgTest : ::testing::Test {
  // Construction order matters: the hub is built over the dispatcher and the window over the hub.
  // host is declared before window so it outlives the window.
  platform::QtDispatcher dispatcher;
  platform::Hub hub{dispatcher};
  velmora::testing::RecordingPanelHost host;
  ui::MainWindow window{hub};
  CTradeDlg* dlg = nullptr;

  void SetUp() override {
    // Six status panes, created before the trade dialog.
    window.createStatusBar(6);
    dlg = &window.createTradeDlg(&host);
    window.move(40, 30);
    window.resize(1280, 800);
    // Puts the split 380 pixels above the client bottom, which sets the docked dialog's height.
    window.layoutAreas(window.clientHeight() - 380);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Maps clientRect into screen coordinates, the frame a floating top-level dialog's geometry is
  // given in.
  QRect clientOnScreen() const {
    QRect c = window.clientRect();
    return QRect(window.mapToGlobal(c.topLeft()), c.size());
  }
  // Docked means a child that fills lowerArea exactly, sits flush under upperArea, is taller than
  // 200 pixels and is filled by the panel.
  void expectDocked() {
    EXPECT_EQ(dlg->state(), CTradeDlg::Docked);
    EXPECT_FALSE(dlg->isWindow());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->geometry(), window.lowerArea()->geometry());
    EXPECT_GT(dlg->height(), 200);
    EXPECT_EQ(window.upperArea()->geometry().bottom() + 1, dlg->geometry().top());
    EXPECT_EQ(dlg->panelWidget().geometry(), dlg->rect());
  }
  // With the dialog not docked, the lower area collapses to zero and the upper area reaches down
  // to the status bar.
  void expectUpperFillsTheClientArea() {
    EXPECT_EQ(window.lowerArea()->height(), 0);
    EXPECT_EQ(window.upperArea()->geometry().bottom() + 1, window.statusBar()->geometry().top());
  }
  QWidget* strip() { return &dlg->panelWidget().statusStrip(); }
};

// The docked dialog must follow both a new split and a window resize followed by a new split.
TEST_F(TradeDlgTest, StartsDockedUnderTheBoardAndFollowsTheSplit) {
  expectDocked();
  window.layoutAreas(window.clientHeight() - 300);
  expectDocked();
  window.resize(1000, 700);
  window.layoutAreas(window.clientHeight() - 380);
  expectDocked();
}

TEST_F(TradeDlgTest, HideFloatAndDockChangeStateAndLayout) {
  // Kept so the floating geometry can be checked against the docked height.
  const int height = dlg->height();
  dlg->toggleFloating();
  EXPECT_EQ(dlg->state(), CTradeDlg::Floating);
  EXPECT_TRUE(dlg->isWindow());
  EXPECT_TRUE(dlg->isVisible());
  expectUpperFillsTheClientArea();
  const QRect client = clientOnScreen();
  // Full client width, same height, with the bottom kFloatLift pixels above the client bottom. For
  // a client bottom at screen y 760 and height 380, top is 761 - 380 - kFloatLift.
  EXPECT_EQ(dlg->geometry(),
            QRect(client.left(), client.bottom() + 1 - height - CTradeDlg::kFloatLift, client.width(), height));
  EXPECT_EQ(dlg->panelWidget().geometry(), dlg->rect());

  dlg->toggleFloating();
  expectDocked();

  dlg->hidePanel();
  EXPECT_EQ(dlg->state(), CTradeDlg::Hidden);
  EXPECT_FALSE(dlg->isVisible());
  expectUpperFillsTheClientArea();
  // "浮动" while hidden does nothing.
  dlg->toggleFloating();
  EXPECT_EQ(dlg->state(), CTradeDlg::Hidden);
  EXPECT_FALSE(dlg->isVisible());

  dlg->showDocked();
  expectDocked();

  // Hidden straight from floating, then docked again.
  dlg->toggleFloating();
  dlg->hidePanel();
  // Hiding a floating dialog turns it back into a child, so showDocked starts from a non-window.
  EXPECT_FALSE(dlg->isWindow());
  EXPECT_FALSE(dlg->isVisible());
  dlg->showDocked();
  expectDocked();
}

// A split 60 pixels from the bottom leaves the docked dialog under 60 high. Floating must grow it
// to at least the panel's minimum size hint and over 200, and docking again restores the lower
// area's geometry.
TEST_F(TradeDlgTest, FloatingFromAThinLowerAreaKeepsAUsableHeight) {
  window.layoutAreas(window.clientHeight() - 60);
  ASSERT_LT(dlg->height(), 60);
  dlg->toggleFloating();
  EXPECT_GE(dlg->height(), dlg->panelWidget().minimumSizeHint().height());
  EXPECT_GT(dlg->height(), 200);
  dlg->toggleFloating();
  EXPECT_EQ(dlg->state(), CTradeDlg::Docked);
  EXPECT_EQ(dlg->geometry(), window.lowerArea()->geometry());
}

// press is where the mouse goes down; moves says whether the floating dialog should follow the
// drag.
struct DragCase {
  QPoint press;  // from the host's top-left; x < 0 counts from the right edge
  bool moves;
};

// Builds the test name from spelled coordinates: {{60,10},true} becomes At, the spelled 60, x, the
// spelled 10, then _Moves.
std::string nameOf(const DragCase& c) {
  using velmora::testing::spelledName;
  return "At" + spelledName(std::to_string(c.press.x())) + "x" + spelledName(std::to_string(c.press.y())) +
         (c.moves ? "_Moves" : "_Stays");
}

// Lets gtest print a failing case under the same name.
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << nameOf(c);
}

class TradeDlgDragTest : public TradeDlgTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TradeDlgDragTest, FloatingHostMovesOnlyWhenDraggedByTheTopStrip) {
  dlg->toggleFloating();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
  const DragCase& c = GetParam();
  // A negative x counts from the right edge: with a 1280-wide dialog, -40 becomes 1240.
  const QPoint press(c.press.x() < 0 ? dlg->width() + c.press.x() : c.press.x(), c.press.y());
  QWidget* target = dlg->childAt(press);
  ASSERT_NE(target, nullptr);
  const QPoint start = dlg->pos();
  const QSize size = dlg->size();
  const QPoint delta(-35, -60);
  // Press and release go to the child under the point, in its own coordinates, with the release
  // shifted by (-35, -60). No move event is sent, so a move has to come from the release alone.
  QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(dlg, press));
  QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(dlg, press + delta));
  EXPECT_EQ(dlg->pos(), c.moves ? start + delta : start);
  // A drag may move the dialog but must not resize it.
  EXPECT_EQ(dlg->size(), size);
}

INSTANTIATE_TEST_SUITE_P(Strip, TradeDlgDragTest,
                         ::testing::Values(DragCase{{60, 10}, true},     // on the status texts
                                           DragCase{{400, 27}, true},    // the strip's bottom pixels
                                           DragCase{{-40, 12}, false},   // the "隐藏" button
                                           DragCase{{400, 60}, false}),  // below the strip
                         [](const auto& test) { return nameOf(test.param); });

// The same press and release on the strip of a docked dialog must leave it where it is.
TEST_F(TradeDlgTest, DockedHostIgnoresDrags) {
  const QPoint start = dlg->pos();
  QTest::mousePress(strip(), Qt::LeftButton, {}, QPoint(60, 10));
  QTest::mouseRelease(strip(), Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(dlg->pos(), start);
}

// Escape goes first to the quantity box, then to the dialog itself, docked and then floating. The
// dialog, its state and the window must all stay as they were.
TEST_F(TradeDlgTest, EscapeInsideThePanelLeavesTheHostOpen) {
  auto* quantity = dlg->panelWidget().findChild<QSpinBox*>("quantity");
  ASSERT_NE(quantity, nullptr);
  for (bool floating : {false, true}) {
    if (floating) dlg->toggleFloating();
    const int state = dlg->state();
    quantity->setFocus();
    QTest::keyClick(quantity, Qt::Key_Escape);
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->state(), state);
    EXPECT_TRUE(window.isVisible());
  }
}

// A status record sent through the panel interface must land in the strip's first text. Clicking
// the float button must record a HostCommand with the single text 浮动 in the host.
TEST_F(TradeDlgTest, PanelCommandsReachTheHost) {
  desk::ITradePanel& panel = dlg->panel();
  desk::PanelStatusRecord r;
  r.text1 = "交易服务器已断开！";
  panel.status(r);
  EXPECT_EQ(dlg->panelWidget().statusStrip().text(0), "交易服务器已断开！");
  QTest::mouseClick(dlg->panelWidget().statusStrip().floatButton(), Qt::LeftButton);
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, desk::PanelMsg::HostCommand);
  EXPECT_EQ(host.last()->texts, std::vector<std::string>{"浮动"});
}

}  // namespace
