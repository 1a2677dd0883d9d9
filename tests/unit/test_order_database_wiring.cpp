// The order databases plugged into the main window: opened after a login
// with an account under the user's folder, re-keyed after a password change.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/gateway/login_digest.h"
#include "client/gateway/user_profile.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/order_database_wiring.h"
#include "platform/hub.h"
#include "platform/plain_loop_dispatcher.h"
#include "tests/support/quiet_main_view.h"
#include "tests/support/temp_dir.h"

using namespace velmora;

namespace {

// Builds the main dialog with its install paths under a temporary folder, then wires the order
// databases to it with a data folder in the same place. Wiring messages go to the quiet view, so
// tests can count them in view.messages.
struct OrderDatabaseWiring : ::testing::Test {
  velmora::testing::TempDir dir;
  platform::PlainLoopDispatcher loop;
  platform::Hub hub{loop};
  gateway::ConnectionStates states;
  velmora::testing::QuietMainView view;
  store::OrderDatabases databases;
  std::unique_ptr<shell::CKavendoDlg> dlg;

  void SetUp() override {
    dlg = std::make_unique<shell::CKavendoDlg>(
        shell::CKavendoDlg::Deps{hub, view, shell::InstallPaths::fromRoot(dir.path()), states, {}, {}});
    shell::wireOrderDatabases(*dlg, databases, dir.file("data"),
                              [this](const std::string& text) { view.showMessage(text); });
  }
  // The databases are closed while the dialog they were wired to still exists.
  void TearDown() override {
    databases.close();
    dlg.reset();
    hub.close();
  }
  // The folder a user's files are expected in: data/Velmora/<user>/Proxy.
  std::string folder(const std::string& user) { return dir.file("data/Velmora/" + user + "/Proxy"); }
};

}  // namespace

TEST_F(OrderDatabaseWiring, AnAccountLoginOpensTheUsersFilesAndAPasswordChangeReKeysThem) {
  gateway::UserProfile::instance().beginLogin("张三", "demo123", "");
  // Building the account folder opens the four files, named DO, DP, DS and DU.
  dlg->hooks().buildAccountDataFolder();
  ASSERT_TRUE(databases.isOpen());
  EXPECT_EQ(databases.folder(), folder("张三"));
  for (const char* f : {"DO", "DP", "DS", "DU"}) EXPECT_TRUE(std::filesystem::exists(folder("张三") + "/" + f)) << f;
  store::UserOrderRow row;
  row.clientName = "1001";
  row.cid = "c";
  row.oid = "1";
  ASSERT_TRUE(databases.orders()->Save(row));

  dlg->hooks().passwordChanged("newpass1");
  // Closing first releases the file, so it can be opened directly under the digest of the new
  // password.
  databases.close();
  auto newKey = gateway::passwordDigest("张三", "newpass1");
  store::CDBOrder reopened(folder("张三") + "/DO", *newKey);
  EXPECT_EQ(reopened.outcome(), store::OpenOutcome::Opened);
  std::vector<store::UserOrderRow> rows;
  reopened.SelectByTime(rows, "", "~", "", true, -1, 0);
  EXPECT_EQ(rows.size(), 1u);
  // The whole sequence produced no message for the user.
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(OrderDatabaseWiring, AQuoteOnlyLoginOpensNothingAndAnUnsafeUserNameIsRefused) {
  // A quote-only login must neither open files nor create the user's folder.
  dlg->loginContext().quoteOnly = 1;
  gateway::UserProfile::instance().beginLogin("guest", "guest", "");
  dlg->hooks().buildAccountDataFolder();
  EXPECT_FALSE(databases.isOpen());
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/Velmora/guest")));

  dlg->loginContext().quoteOnly = 0;
  // A name that would climb out of the data folder is refused. One message is shown, nothing is
  // created outside, and passwordChanged must then cope with nothing being open.
  gateway::UserProfile::instance().beginLogin("../escape", "demo123", "");
  dlg->hooks().buildAccountDataFolder();
  EXPECT_FALSE(databases.isOpen());
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/escape")));
  ASSERT_EQ(view.messages.size(), 1u);
  dlg->hooks().passwordChanged("whatever");  // nothing open: nothing to do
}
