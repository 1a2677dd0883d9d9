/*
 * Checks that WindowMemory keeps the geometry, current board, column header states and panel state
 * per user folder and user name, so a second instance built with the same pair reads back what the
 * first saved, and that userFolderName sends unsafe names to a shared default folder.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "gui/windows/window_memory.h"
#include "tests/support/temp_dir.h"

using velmora::ui::userFolderName;
using velmora::ui::WindowMemory;

namespace {

TEST(WindowMemory, KeepsTheWindowTheColumnsAndThePanelPlacePerUser) {
  velmora::testing::TempDir dir;
  std::string usr = dir.path() + "/";
  WindowMemory demo(usr, "demo");
  EXPECT_EQ(demo.panelState(), 1);  // docked until told otherwise
  QMap<QString, QByteArray> headers{{QStringLiteral("原油"), QByteArray("abc")}};
  ASSERT_TRUE(demo.save(QByteArray("geo"), QStringLiteral("外汇"), headers));
  ASSERT_TRUE(demo.savePanelState(0));

  WindowMemory again(usr, "demo");
  EXPECT_EQ(again.geometry(), QByteArray("geo"));
  EXPECT_EQ(again.currentBoard(), QStringLiteral("外汇"));
  EXPECT_EQ(again.headerStates(), headers);
  EXPECT_EQ(again.panelState(), 0);
  // A different user name under the same folder has nothing saved yet and gets the docked default.
  EXPECT_EQ(WindowMemory(usr, "张三").panelState(), 1);

  // A value the program never writes counts as docked.
  QSettings(again.path(), QSettings::IniFormat).setValue("window/panel", 7);
  // The 7 written behind its back turns the earlier 0 into 1, so panelState reads the stored value
  // at each call.
  EXPECT_EQ(again.panelState(), 1);
}

TEST(WindowMemory, NamesThatCouldLeaveTheFolderUseDefault) {
  // Empty names, dot names, either path separator and control characters all fall back to the one
  // shared folder.
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "x\x01"}) EXPECT_EQ(userFolderName(name), "default") << name;
  EXPECT_EQ(userFolderName("张三"), "张三");
}

}  // namespace
