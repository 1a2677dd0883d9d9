// The interface's two languages: the English translation loaded, no visible
// text of the logged-in main window or the login window is left in Chinese;
// without it, none is in English. The language follows the login window's
// choice, else the locale. With VELMORA_SCREENSHOT_DIR it writes
// language_*.png.
#include <gtest/gtest.h>

#if __has_include("sandbox/sandbox.h")

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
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
#include <filesystem>
#include <sstream>

#include "client/deploy/server_entry.h"
#include "client/deploy/speed_test.h"
#include "client/foundation/encrypted_text_file.h"
#include "client/gateway/connection/connection_service.h"
#include "client/gateway/login_process.h"
#include "client/gateway/login_thread.h"
#include "client/market/contract_store.h"
#include "client/market/quote_service_client.h"
#include "client/market/store_handlers.h"
#include "client/market/trading_calendar_client.h"
#include "client/shell/chart_wiring.h"
#include "client/shell/connection_wiring.h"
#include "client/shell/desk_assembly.h"
#include "client/shell/kavendo_dlg.h"
#include "client/shell/quote_service_wiring.h"
#include "client/shell/store_wiring.h"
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
#include "gui/windows/board_host.h"
#include "gui/windows/chart_hosts.h"
#include "gui/windows/connection_status_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/search_order_dlg.h"
#include "gui/windows/trade_dlg.h"
#include "gui/windows/trade_panel_binding.h"
#include "platform/hub.h"
#include "platform/qt/qt_dispatcher.h"
#include "sandbox/sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using namespace std::chrono_literals;
using ui::language::Language;
using velmora::testing::processUntil;

namespace {

constexpr const char* kPassphrase = "kfd~toqu~zet";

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
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  processUntil([] { return false; }, 300);
  EXPECT_TRUE(window.grab().save(folder + "/" + name));
}

components::LoginDialog* visibleLoginDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<components::LoginDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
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
  sandbox::Sandbox brokerage;
  velmora::testing::TempDir dir;
  platform::QtDispatcher dispatcher;
  platform::Hub hub{dispatcher};
  gateway::ConnectionStates states;
  market::ContractStore store;
  ui::MainWindow window{hub};
  QStringList loginTexts;
  velmora::testing::MessageBoxAnswerer* boxes = nullptr;
  std::function<bool()> idle;  // no desk command running

  void run(const std::function<void(ui::MainWindow&, LoggedInWindow&)>& look) {
    sandbox::Options options;
    options.gatewayPort = 0;
    options.adminPort = 0;
    options.basePort = 0;
    options.httpPort = 0;
    options.simIntervalMs = 0;
    options.quoteIntervalMs = 200;
    options.servicePassphrase = kPassphrase;
    std::string error;
    ASSERT_TRUE(brokerage.start(options, &error)) << error;
    for (const char* d : {"bin", "test", "usr", "data"}) std::filesystem::create_directories(dir.path() + "/" + d);
    std::string http = "http://127.0.0.1:" + std::to_string(brokerage.ports().http);
    dir.write("bin/Config.ini", std::string("[security]\nContainerKey=") + velmora::testing::kTestKeyHex +
                                    "\nServicePassphrase=" + kPassphrase +
                                    "\nServiceTokenType=velmora\n[testnet]\ntrue_needtest=0\nanalog_needtest=0\n"
                                    "[system]\nKLineSoapUrlAnalog=http://127.0.0.1:" +
                                    std::to_string(brokerage.ports().kline) + "/server.cgi\nAMarketListUrl=" + http +
                                    "/services/sharesListAll\nAmarketRealtimeUrl=" + http +
                                    "/services/sharesTimely\nAmarketHistoryUrl=" + http +
                                    "/services/sharesKData\nCalendarServiceUrl=" + http + "\n");
    shell::EncryptedTextFile container(*platform::crypto::parseKeyHex(velmora::testing::kTestKeyHex));
    container.writeEncryptedText(
        dir.file("bin/ServerList_analog.ini"),
        deploy::formatInstalledList({{"sb", "本地沙盒", "127.0.0.1:" + std::to_string(brokerage.ports().gateway)}}));

    auto paths = shell::InstallPaths::fromRoot(dir.path());
    auto pingwell = [](const std::string&, const std::string& argument) {
      std::ostringstream err;
      deploy::runSpeedTest(argument, err);
    };
    shell::CKavendoDlg dlg(shell::CKavendoDlg::Deps{hub, window, paths, states, {}, pingwell});
    window.setEvents(&dlg);
    idle = [&dlg] { return dlg.deskBusyState().isIdle(false); };
    dlg.loginContext().timing.successDelay = 10ms;
    gateway::CLoginProcess process(10ms);
    gateway::LoginThread loginThread(dlg.loginContext(), process);
    dlg.hooks().login = loginThread.handler();
    dlg.hooks().loginAttemptRunning = [&] { return loginThread.running(); };
    shell::DeskAssembly* desk = nullptr;
    gateway::ConnectionService connections({hub, states, dlg.replySlots(), dlg.deskBusyState(), {}, [&desk] {
                                              if (desk) desk->prepareOrderTables();
                                            }});
    shell::wireConnections(dlg, connections);
    market::StoreHandlers storeHandlers(hub, store);
    shell::wireStore(dlg, storeHandlers);
    ui::bindTradePanel(dlg, window, [&desk]() -> desk::TradePanelHost& { return desk->host(); });
    velmora::testing::MessageBoxAnswerer answerer({});
    boxes = &answerer;
    shell::DeskAssembly assembly(dlg, window, connections.lookup(), states, store, {});
    desk = &assembly;
    shell::AppConfig config(paths.binDir + "Config.ini");
    market::QuoteServiceClient quotes(hub, config);
    market::TradingCalendarClient calendar(config);
    shell::wireQuoteServices(dlg, quotes);
    ui::ChartHosts chartHosts(hub, window.upperArea(), [this] { return window.buttonBar(); });
    shell::ChartWiring charts(dlg, connections, storeHandlers, store, chartHosts, {&quotes, &calendar});
    ui::BoardHost boardHost(window, dlg, storeHandlers, store);
    struct Release {
      platform::Hub& hub;
      market::QuoteServiceClient& quotes;
      ~Release() {
        hub.close();
        quotes.stopAll();
      }
    } release{hub, quotes};

    bool submitted = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      components::LoginDialog* d = visibleLoginDialog();
      if (d == nullptr || submitted) return;
      auto* login = d->findChild<QPushButton*>("loginButton");
      if (d->findChild<QComboBox*>("serverCombo")->count() == 1 && login->isEnabled()) {
        loginTexts = visibleTexts(d);
        shoot(*d,
              QStringLiteral("language_login_%1.png").arg(ui::language::current() == Language::English ? "en" : "zh"));
        d->findChild<QLineEdit*>("userEdit")->setText("demo");
        d->findChild<QLineEdit*>("passwordEdit")->setText("demo123");
        QTest::mouseClick(login, Qt::LeftButton);
        submitted = true;
      }
    });
    user.start(10);
    QTimer::singleShot(30000, [] {
      if (auto* d = visibleLoginDialog()) d->reject();  // never hang the suite
    });
    dlg.initBeforeLogin();
    ASSERT_TRUE(dlg.runLogin());
    user.stop();
    loginThread.join();
    dlg.initAfterLogin();
    window.showNormal();
    window.resize(1400, 900);
    ASSERT_TRUE(processUntil([&] { return dlg.deskBusyState().isIdle(false); }, 15000));
    ASSERT_TRUE(processUntil([&] { return store.findContract("CLN6").has_value(); }));
    boardHost.board().selectContract("CLN6");
    processUntil([] { return false; }, 300);
    look(window, *this);
    idle = nullptr;
    boxes = nullptr;
    window.setEvents(nullptr);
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
    self.hub.send(platform::Msg::ShowTimeShare);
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
