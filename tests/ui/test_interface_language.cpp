// The interface's two languages: the English translation loaded, no visible
// text of the logged-in main window or the login window is left in Chinese;
// without it, none is in English. The language follows the login window's
// choice, else the locale. With VELMORA_SCREENSHOT_DIR it writes
// language_*.png.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "client/deploy/server_entry.h"
#include "client/shell/kavendo_dlg.h"
#include "gui/components/login/login_dialog.h"
#include "gui/components/login/login_window.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/core_text.h"
#include "gui/controls/interface_language.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/admin_dlg.h"
#include "gui/windows/connection_status_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/search_order_dlg.h"
#include "gui/windows/trade_dlg.h"
#include "platform/hub.h"
#include "tests/ui/logged_in_desk.h"

using namespace velmora;
using namespace std::chrono_literals;
using ui::language::Language;
using velmora::testing::processUntil;

namespace {

// Every text a user can read in `root` and its visible children: labels,
// buttons, tabs, column headers, menus and their items, tooltips, place
// holders, window titles. Each as "where: text".
QStringList visibleTexts(QWidget* root) {
  QStringList found;
  auto add = [&](const QObject* where, const QString& text) {
    if (text.trimmed().isEmpty()) return;
    QString name =
        where->objectName().isEmpty() ? QString::fromLatin1(where->metaObject()->className()) : where->objectName();
    found << name + QStringLiteral(": ") + text;
  };
  std::function<void(const QMenu*)> walkMenu = [&](const QMenu* menu) {
    for (const QAction* a : menu->actions()) {
      add(menu, a->text());
      if (a->menu()) walkMenu(a->menu());
    }
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisibleTo(root) && w != root) continue;
    if (w->isWindow()) add(w, w->windowTitle());
    add(w, w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) add(w, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) add(w, edit->placeholderText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) add(w, combo->currentText());
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) add(w, tabs->tabText(i));
    }
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model()) {
      for (int s = 0; s < header->count(); ++s) {
        if (!header->isSectionHidden(s)) add(w, header->model()->headerData(s, header->orientation()).toString());
      }
    }
    if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (const QAction* a : bar->actions()) {
        add(bar, a->text());
        if (a->menu()) walkMenu(a->menu());
      }
    }
  }
  return found;
}

// The text of a "where: text" entry.
QString textOf(const QString& entry) {
  return entry.mid(entry.indexOf(QStringLiteral(": ")) + 2);
}

bool hasChinese(const QString& text) {
  static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  return cjk.match(text).hasMatch();
}

// Words of Latin letters that are not codes: a contract code (CLN6, GC),
// the program's name and the file kinds stay as they are in Chinese too.
bool hasEnglishWord(const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  static const QStringList names{QStringLiteral("Velmora"), QStringLiteral("CSV"), QStringLiteral("csv"),
                                 QStringLiteral("ini"),     QStringLiteral("usr"), QStringLiteral("shortcuts")};
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if (names.contains(w)) continue;
    if (w == w.toUpper()) continue;  // a code
    return true;
  }
  return false;
}

void shoot(QWidget& window, const QString& name) {
  velmora::testing::saveScreenshot(window, name, 300);
}

// The texts a server sends and the window shows as they are: the contract
// name on the ticket, the account on the strip, the names of the installed
// server list.
bool isServerData(const QString& where) {
  static const QStringList names{QStringLiteral("contractName"), QStringLiteral("statusText1"),
                                 QStringLiteral("serverCombo")};
  for (const QString& n : names) {
    if (where.startsWith(n + QStringLiteral(":"))) return true;
  }
  return false;
}

// The dialogs the menus open, as the user sees them.
QStringList dialogTexts() {
  QStringList texts;
  ui::AboutDialog about;
  ui::ConnectionStatusDialog connections([] { return deploy::ConnectionReport{}; });
  ui::CSearchOrderDlg history(nullptr);
  ui::CAdminDlg console(nullptr, [] { return std::vector<std::string>{}; });
  const QString language = ui::language::current() == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
  const std::pair<const char*, QWidget*> dialogs[] = {
      {"about", &about}, {"connections", &connections}, {"history", &history}, {"console", &console}};
  for (const auto& [name, dialog] : dialogs) {
    dialog->show();
    texts += visibleTexts(dialog);
    shoot(*dialog, QStringLiteral("language_%1_%2.png").arg(QLatin1String(name), language));
    dialog->hide();
  }
  return texts;
}

// The logged-in window of the windowed client over the in-process sandbox:
// board, trading panel, charts and status bar, all built under the
// translation installed when it is made.
struct LoggedInWindow {
  QStringList loginTexts;
  platform::Hub* hub = nullptr;
  velmora::testing::MessageBoxAnswerer* boxes = nullptr;
  std::function<bool()> idle;  // no desk command running

  void run(const std::function<void(ui::MainWindow&, LoggedInWindow&)>& look) {
    velmora::testing::LoggedInDesk client;
    hub = &client.hub;
    ASSERT_NO_FATAL_FAILURE(client.logIn(true, {1400, 900}, [this](components::LoginDialog& d) {
      loginTexts = visibleTexts(&d);
      shoot(d, QStringLiteral("language_login_%1.png").arg(ui::language::current() == Language::English ? "en" : "zh"));
    }));
    shell::CKavendoDlg& dlg = *client.dlg;
    idle = [&dlg] { return dlg.deskBusyState().isIdle(false); };
    boxes = &*client.boxes;
    ASSERT_TRUE(processUntil([&] { return dlg.deskBusyState().isIdle(false); }, 15000));
    ASSERT_TRUE(processUntil([&] { return client.store.findContract("CLN6").has_value(); }));
    client.boardHost->board().selectContract("CLN6");
    processUntil([] { return false; }, 300);
    look(client.window, *this);
    idle = nullptr;
    boxes = nullptr;
    hub = nullptr;
    client.window.setEvents(nullptr);
  }
};

// Installs a language for one test and takes it out after.
struct InLanguage {
  explicit InLanguage(Language language) { loaded = ui::language::install(language); }
  ~InLanguage() { ui::language::uninstall(); }
  bool loaded = false;
};

TEST(InterfaceLanguage, TheEnglishMainWindowAndLoginWindowShowNoChinese) {
  InLanguage english(Language::English);
  ASSERT_TRUE(english.loaded);
  LoggedInWindow w;
  QStringList left;
  w.run([&](ui::MainWindow& window, LoggedInWindow& self) {
    shoot(window, QStringLiteral("language_main_en.png"));
    QStringList texts = visibleTexts(&window) + self.loginTexts + dialogTexts();
    // Every page of the trading panel, and the time-share with its ladder.
    QTabWidget& tabs = window.tradeDlg()->panelWidget().tabs();
    for (int i = 0; i < tabs.count(); ++i) {
      tabs.setCurrentIndex(i);
      texts += visibleTexts(&window);
      shoot(window, QStringLiteral("language_panel_%1_en.png").arg(i));
    }
    tabs.setCurrentIndex(0);
    self.hub->send(platform::Msg::ShowTimeShare);
    shoot(window, QStringLiteral("language_time_share_en.png"));
    for (const QString& t : texts) {
      if (hasChinese(textOf(t)) && !isServerData(t)) left << t;
    }
    // The words the panel sends stay the desk's: an English ticket still trades,
    // and 持仓 still lists the position.
    components::TradingPanel& panel = window.tradeDlg()->panelWidget();
    ASSERT_TRUE(processUntil(self.idle, 15000));  // the pages above asked for the day's fills
    panel.findChild<QComboBox*>("priceType")->setCurrentIndex(0);
    QTest::mouseClick(panel.findChild<QPushButton*>("orderButton"), Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] {
      return panel.ordersPage().model().rowCount() >= 1 &&
             panel.ordersPage().model().rowText(0).contains(QStringLiteral("已成交"));
    })) << panel.ordersPage().model().rowText(0).toStdString()
        << " | " << self.boxes->texts.join(QStringLiteral(" | ")).toStdString();
    QTest::mouseClick(panel.positionsPage().button(QStringLiteral("持仓")), Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] {
      return panel.positionsPage().model().rowCount() == 1 &&
             panel.positionsPage().model().rowText(0).contains(QStringLiteral(",CLN6,"));
    }));
  });
  EXPECT_TRUE(left.isEmpty()) << "untranslated:\n" << left.join(QLatin1Char('\n')).toStdString();
}

TEST(InterfaceLanguage, TheChineseMainWindowAndLoginWindowShowNoEnglish) {
  InLanguage chinese(Language::Chinese);
  ASSERT_TRUE(chinese.loaded);  // Qt's own texts in Chinese
  LoggedInWindow w;
  QStringList english;
  w.run([&](ui::MainWindow& window, LoggedInWindow& self) {
    shoot(window, QStringLiteral("language_main_zh.png"));
    for (const QString& t : visibleTexts(&window) + self.loginTexts + dialogTexts()) {
      if (hasEnglishWord(textOf(t)) && !t.startsWith(QStringLiteral("languageCombo:")) && !isServerData(t)) {
        english << t;
      }
    }
  });
  // Qt's own dialogs speak Chinese too: the buttons, labels and tooltips of a file dialog.
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.show();
  for (QWidget* child : files.findChildren<QWidget*>()) {
    QString text = child->toolTip();
    if (auto* button = qobject_cast<QAbstractButton*>(child)) text += QLatin1Char(' ') + button->text();
    if (auto* label = qobject_cast<QLabel*>(child)) text += QLatin1Char(' ') + label->text();
    if (child->isVisibleTo(&files) && hasEnglishWord(text.remove(QLatin1Char('&')))) {
      english << QStringLiteral("QFileDialog: ") + text;
    }
  }
  EXPECT_TRUE(english.isEmpty()) << "English in the Chinese interface:\n"
                                 << english.join(QLatin1Char('\n')).toStdString();
}

TEST(InterfaceLanguage, EveryCoreTextHasItsEnglishAndLabelsKeepTheirFigures) {
  InLanguage english(Language::English);
  QStringList missing;
  for (const char* source : ui::coreTextSources()) {
    if (ui::coreText(std::string(source)) == QString::fromUtf8(source)) missing << QString::fromUtf8(source);
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
  const std::pair<const char*, const char*> cases[] = {
      {"交易服务器：连接成功", "Trade: connected"},
      {"可用金额:1000.00 美元", "Available:1000.00 USD"},
      {"美股T+0次数:不限次数", "US day trades:unlimited"},
      {"+3 秒", "+3 s"},
      {"服务器时间: 2026-12-17 12:00:00", "Server time: 2026-12-17 12:00:00"},
      {"已成交", "已成交"},  // an order state is data: shown as stored
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ui::coreText(std::string(in)), QString::fromUtf8(out)) << in;
  // The funds block: its figures stay in one column after the labels change length.
  const QStringList funds =
      ui::coreTextLines(QStringLiteral("币种:                    美元\n\n净清算价值:         1000.00"))
          .split(QLatin1Char('\n'));
  ASSERT_EQ(funds.size(), 3);
  EXPECT_TRUE(funds[0].startsWith(QStringLiteral("Currency:")) && funds[0].endsWith(QStringLiteral(" USD")))
      << funds[0].toStdString();
  EXPECT_TRUE(funds[2].startsWith(QStringLiteral("Net liquidation:"))) << funds[2].toStdString();
  EXPECT_EQ(funds[0].size(), funds[2].size());
}

TEST(InterfaceLanguage, TheLoginChoiceWinsOverTheLocaleAndIsRemembered) {
  const std::pair<const char*, Language> locales[] = {
      {"en_US.UTF-8", Language::English},
      {"de_DE.UTF-8", Language::English},
      {"zh_CN.UTF-8", Language::Chinese},
      {"zh_TW", Language::Chinese},
      {"", Language::Chinese},
      {"C", Language::Chinese},
      {"C.UTF-8", Language::Chinese},
      {"POSIX", Language::Chinese},
  };
  for (const auto& [name, language] : locales) {
    EXPECT_EQ(ui::language::fromLocaleName(QString::fromLatin1(name)), language) << name;
  }

  velmora::testing::TempDir dir;
  const QString file = QString::fromStdString(dir.path()) + QStringLiteral("/usr/interface.ini");
  ui::language::setSettingsFile(file);
  const QByteArray before = qgetenv("LC_ALL");
  // Nothing chosen yet: the locale decides.
  qputenv("LC_ALL", "en_US.UTF-8");
  EXPECT_EQ(ui::language::chosen(file), Language::English);
  auto login = components::CreatLoginWnd("demo", "");
  auto* combo = login->dialog()->findChild<QComboBox*>("languageCombo");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentData().toInt(), static_cast<int>(Language::Chinese));
  combo->setCurrentIndex(combo->findData(static_cast<int>(Language::English)));
  emit combo->activated(combo->currentIndex());
  EXPECT_EQ(ui::language::savedChoice(file), QStringLiteral("en"));
  qputenv("LC_ALL", "zh_CN.UTF-8");
  EXPECT_EQ(ui::language::chosen(file), Language::English);
  if (before.isNull()) {
    qunsetenv("LC_ALL");
  } else {
    qputenv("LC_ALL", before);
  }
  EXPECT_TRUE(login->dialog()->findChild<QLabel*>("statusLabel")->text().contains(QStringLiteral("next start")));
  ui::language::setSettingsFile(QString());
}

}  // namespace

#endif
