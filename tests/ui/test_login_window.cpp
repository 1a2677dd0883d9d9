/*
 * Drives the login window on its own, with no server behind it: each test builds it with
 * CreatLoginWnd, finds its widgets by object name through child, then checks what its slots
 * display, which bound handler each button calls with which arguments, and how ShowLoginWnd runs
 * it modally until a reported success ends it. The slots are called from a worker thread as well
 * as from the GUI thread, so the first test waits on the event loop before it reads any widget.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "gui/components/login/login_dialog.h"
#include "gui/components/login/login_window.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using velmora::testing::processUntil;

namespace {

// Looks the widget up by object name inside the dialog, reports a non-fatal failure naming it when
// none is found, and returns whatever findChild gave.
template <class T>
T* child(components::LoginWindow& login, const char* name) {
  T* widget = login.dialog()->findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Collects the item texts in order, so a whole list can be compared in one EXPECT_EQ.
QStringList comboItems(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST(LoginWindow, ShowsTheServerLabelsAndTheStatusSetThroughItsSlotsFromAnyThread) {
  components::SetPaintmgr();
  auto login = components::CreatLoginWnd("张三", "");
  login->dialog()->show();
  auto* servers = child<QComboBox>(*login, "serverCombo");
  auto* status = child<QLabel>(*login, "statusLabel");

  // Every slot here is called off the GUI thread, so its effect only reaches the widgets once the
  // event loop runs; the wait below ends on the effect of the last call, enableInput(false).
  std::thread worker([&] {
    login->setProgress(0);
    login->fillServerList({"本地沙盒 模拟一", "本地沙盒 模拟二"});
    login->selectServer(1);
    login->showStatus("正在测试服务器网速...请稍候...");
    login->setProgress(50);
    login->enableInput(false);
  });
  worker.join();
  // processUntil runs the event loop until the login button turns disabled, and only then are the
  // other widgets read.
  ASSERT_TRUE(processUntil([&] { return !child<QPushButton>(*login, "loginButton")->isEnabled(); }));
  EXPECT_EQ(comboItems(servers), (QStringList{"本地沙盒 模拟一", "本地沙盒 模拟二"}));
  EXPECT_EQ(servers->currentIndex(), 1);
  EXPECT_EQ(status->text(), QStringLiteral("正在测试服务器网速...请稍候..."));
  EXPECT_EQ(child<QProgressBar>(*login, "progressBar")->value(), 50);
  EXPECT_EQ(child<QLineEdit>(*login, "userEdit")->text(), QStringLiteral("张三"));
  EXPECT_EQ(child<QLineEdit>(*login, "passwordEdit")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(child<QWidget>(*login, "loginClose")->isEnabled());  // the user may always give up

  // On the GUI thread the slots act at once.
  login->showStatus("用户名或密码错误！");
  // Called on the GUI thread, these take effect before the next line, so the checks below need no
  // wait; returnToInput enables the login button again.
  login->returnToInput();
  EXPECT_EQ(status->text(), QStringLiteral("用户名或密码错误！"));
  EXPECT_TRUE(child<QPushButton>(*login, "loginButton")->isEnabled());
}

TEST(LoginWindow, ButtonsCallTheBoundHandlers) {
  auto login = components::CreatLoginWnd("", "");
  // Mode 0 is already shown, so pressing simButton calls no mode handler and only liveButton
  // records an entry: "mode 1/1", mode 1 with server index 1.
  login->setTradingMode(0);
  login->dialog()->show();
  login->fillServerList({"甲", "乙"});
  login->selectServer(1);

  std::vector<std::string> calls;
  // The handler receives the window itself as ILogin; the quote button reuses it with the same
  // fields but index -100 in place of the selected server.
  login->bindLoginHandler([&](gateway::ILogin& l, const std::string& user, const std::string& password, int index) {
    EXPECT_EQ(&l, login.get());
    calls.push_back("login " + user + "/" + password + "/" + std::to_string(index));
    return true;
  });
  login->bindTradingModeHandler([&](gateway::ILogin&, int mode, int index) {
    calls.push_back("mode " + std::to_string(mode) + "/" + std::to_string(index));
  });
  login->bindRefreshHandler([&](gateway::ILogin&) { calls.push_back("refresh"); });

  QTest::keyClicks(child<QLineEdit>(*login, "userEdit"), "demo");
  QTest::keyClicks(child<QLineEdit>(*login, "passwordEdit"), "demo123");
  QTest::mouseClick(child<QPushButton>(*login, "loginButton"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(*login, "quoteButton"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(*login, "simButton"), Qt::LeftButton);  // already shown: no switch
  QTest::mouseClick(child<QPushButton>(*login, "liveButton"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(*login, "refreshButton"), Qt::LeftButton);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"login demo/demo123/1", "login demo/demo123/-100", "mode 1/1", "refresh"}));
  EXPECT_TRUE(child<QPushButton>(*login, "liveButton")->isChecked());
  EXPECT_FALSE(child<QPushButton>(*login, "simButton")->isChecked());

  // While input is disabled a press does nothing.
  login->enableInput(false);
  // With input disabled the click records nothing, so the count stays at the four entries above.
  QTest::mouseClick(child<QPushButton>(*login, "loginButton"), Qt::LeftButton);
  EXPECT_EQ(calls.size(), 4u);
}

TEST(LoginWindow, ShowLoginWndIsModalCallsTheShownHandlerOnceAndEndsAfterSuccess) {
  auto login = components::CreatLoginWnd("", "");
  int shown = 0;
  std::thread worker;
  // ShowLoginWnd returns only when the dialog ends; the shown handler runs once while the dialog
  // is visible and starts a thread that reports success and calls endAfterSuccess, which closes
  // the dialog as Accepted.
  components::ShowLoginWnd(*login, nullptr, "Velmora客户端登录", [&](gateway::ILogin& l) {
    ++shown;
    EXPECT_TRUE(login->dialog()->isVisible());
    worker = std::thread([&l] {
      l.showStatus("登录成功!");
      l.endAfterSuccess();
    });
  });
  // The worker is started inside the handler, so it can only be joined here, after the modal run
  // has returned.
  worker.join();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(login->dialog()->isVisible());
  EXPECT_EQ(login->dialog()->windowTitle(), QStringLiteral("Velmora客户端登录"));
  EXPECT_EQ(login->dialog()->result(), QDialog::Accepted);
}

}  // namespace
