// The trader's workflow in the window: shortcuts, click-to-trade, 改单, the
// reason of a refused order and 平仓 with a quantity, over a real desk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "client/shell/hotkeys.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/order_ticket_form.h"
#include "gui/components/trading_panel/panel_list_model.h"
#include "gui/components/trading_panel/quantity_price_dialog.h"
#include "gui/components/trading_panel/status_strip.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/windows/close_position_prompt.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"
#include "gui/windows/window_shortcuts.h"
#include "tests/support/desk_fixture.h"
#include "tests/ui/recording_panel_host.h"
#include "tests/ui/ui_support.h"

using namespace velmora;
using components::QuantityPriceDialog;
using components::TradingPanel;
using desk::ListOp;
using desk::PanelMsg;
using velmora::testing::processUntil;

namespace {

// Fills the next modal form as `fill` says, then presses 确定 (or 取消).
class FormAnswerer : public QObject {
 public:
  // Polls every 5 ms for the active modal QuantityPriceDialog, so it can answer a dialog opened by
  // a blocking call. It lives for the block it is created in, and its timer stops when it is
  // destroyed.
  FormAnswerer(std::function<void(QuantityPriceDialog&)> fill, bool ok) : m_fill(std::move(fill)), m_ok(ok) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QuantityPriceDialog*>(QApplication::activeModalWidget());
      // Any other modal widget is left alone. The "answered" property stops a second answer while
      // the same dialog is still closing.
      if (dialog == nullptr || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      ++shown;
      // Checked before fill runs, so the result reflects the dialog as it opened.
      cancelIsDefault = dialog->findChild<QPushButton*>("cancelButton")->isDefault();
      if (m_fill) m_fill(*dialog);
      dialog->findChild<QPushButton*>(m_ok ? "okButton" : "cancelButton")->click();
    });
    m_timer.start(5);
  }
  int shown = 0;
  bool cancelIsDefault = false;

 private:
  std::function<void(QuantityPriceDialog&)> m_fill;
  bool m_ok;
  QTimer m_timer;
};

// An empty result means no screenshots are taken; when the variable is set, the folder is created
// first.
QString screenshotFolder() {
  QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

desk::PanelContractInfo silver() {
  desk::PanelContractInfo info;
  info.name = "白银";
  info.lotText = "1";
  info.lot = 1;
  info.last = "18.500";
  info.bid = "18.495";
  info.ask = "18.505";
  info.precision = 3;
  info.tickText = "0.005";
  return info;
}

// A window over a real desk: its trading panel attached to the desk's host,
// CLN6 selected with a clean book (bid 44.94, ask 44.96).
struct WindowOverDesk : ::testing::Test {
  velmora::testing::DeskFixture f;
  ui::MainWindow window{f.hub};

  void SetUp() override {
    auto oil = velmora::testing::oneContractBoard("原油", "CL", "CLN6", "原油2607(主力)", "44.95");
    oil.contracts[0].quote.bidPrice = "44.94";
    oil.contracts[0].quote.askPrice = "44.96";
    f.store.mergeBoard(oil);
    window.createMenuBar();
    window.createStatusBar(6);
    ui::CTradeDlg& trade = window.createTradeDlg(&f.host);
    f.host.setPanel(trade.panel());
    window.resize(1280, 800);
    window.layoutAreas(window.clientHeight() - 380);
    window.show();
    window.activateWindow();
    // Shortcut key clicks reach the window only while it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.desk.onBoardSelection("CLN6");
  }
  TradingPanel& panel() { return window.tradeDlg()->panelWidget(); }
  // Adds one submitted buy of 3 at 44.90 under client id cid and order id oid, by sending the
  // request and then its reply.
  void submittedOrder(const std::string& cid, const std::string& oid) {
    f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "3", "B", "L", cid, 0});
    f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{cid, "0", oid, "Submitted", "", "", ""});
  }
};

// --- shortcuts ---

TEST_F(WindowOverDesk, EveryShortcutRunsItsActionAndTheButtonsNameTheirKeys) {
  std::vector<int> shown;  // the view messages F5 sent
  for (auto m : {platform::Msg::ShowTimeShare, platform::Msg::KLinePeriodDay}) {
    // Records which view message each F5 press sends; the handler returns 0 and lets nothing else
    // happen.
    f.hub.on(m, [&shown, m](const platform::Message&) {
      shown.push_back(platform::toInt(m));
      return 0;
    });
  }
  bool timeShare = false;
  int watchlists = 0;
  shell::HotkeyTargets targets{f.hub, f.desk};
  targets.timeShareShown = [&] { return timeShare; };
  targets.klinePeriod = [] { return 0; };
  targets.showWatchlist = [&] { return ++watchlists > 0; };
  targets.focusTicket = [this] { panel().ticketForm().focusEntry(); };
  targets.ticketQuantity = [this] { return panel().ticketForm().ticket().quantity(); };
  shell::HotkeyActions actions(targets, shell::defaultHotkeys());
  ui::bindWindowShortcuts(window, actions, "usr/demo/shortcuts.ini");
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&window, key, modifiers);
    QCoreApplication::processEvents();
  };

  press(Qt::Key_F5);
  timeShare = true;
  press(Qt::Key_F5);
  // timeShare flips between the two presses, so F5 sends the two view messages in this order.
  EXPECT_EQ(shown, (std::vector<int>{11065, 11066}));
  press(Qt::Key_F6);
  EXPECT_EQ(watchlists, 1);
  press(Qt::Key_F12);
  EXPECT_TRUE(panel().ticketForm().findChild<QSpinBox*>("quantity")->hasFocus());

  // Ctrl+B / Ctrl+S: the selected contract at the opposite best price, the ticket's quantity.
  panel().ticketForm().findChild<QSpinBox*>("quantity")->setValue(2);
  press(Qt::Key_B, Qt::ControlModifier);
  press(Qt::Key_S, Qt::ControlModifier);
  auto sent = f.tradeSent();
  ASSERT_EQ(sent.size(), 2u);
  // Ctrl+B buys at the ask 44.96 and Ctrl+S sells at the bid 44.94, both with the ticket's 2.
  // rfind(prefix, 0) == 0 is a prefix test, because the message ends with a generated client id.
  EXPECT_EQ(sent[0].rfind("neworder@CLN6|44.96|2|B|L|", 0), 0u) << sent[0];
  EXPECT_EQ(sent[1].rfind("neworder@CLN6|44.94|2|S|L|", 0), 0u) << sent[1];

  // Cancel all and close all ask first, as their buttons do.
  submittedOrder("900", "901");
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44", "1", "USD"});
  f.questions.clear();
  press(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  // Each bulk shortcut asks first, with the count in the question: one order, one position.
  EXPECT_EQ(f.questions,
            (std::vector<std::string>{"确定要撤销全部委托吗？共 1 笔委托。", "确定要全部平仓吗？共 1 个持仓。"}));
  sent = f.tradeSent();
  EXPECT_EQ(sent[sent.size() - 2], "cancleorder@901");
  // The cancel goes out for order 901, then a market sell of the 2 held, with an empty price
  // field.
  EXPECT_EQ(sent.back().rfind("neworder@CLN6||2|S|M|", 0), 0u) << sent.back();

  // The keys are in the tooltips of what they stand for.
  EXPECT_EQ(panel().ordersPage().button("全部撤单")->toolTip(), "全部撤单 (Ctrl+Shift+X)");
  EXPECT_EQ(panel().positionsPage().button("全部平仓")->toolTip(), "全部平仓 (Ctrl+Shift+F)");
  EXPECT_EQ(panel().ticketForm().buyButton()->toolTip(), "以对手价买入 (Ctrl+B)");
}

TEST_F(WindowOverDesk, TheShortcutDialogListsTheUsersTable) {
  auto table = shell::defaultHotkeys();
  // Clearing the keys of entry 2 switches it off; the dialog lists it as 未设置 in the third row.
  table[2].keys.clear();  // switched off
  shell::HotkeyActions actions({f.hub, f.desk}, table);
  ui::bindWindowShortcuts(window, actions, "usr/demo/shortcuts.ini");
  QStringList rows;
  bool saved = true;
  // openShortcuts blocks in the dialog's modal loop, so a single-shot timer reads the table and
  // accepts the dialog from inside that loop.
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<ui::ShortcutsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (int r = 0; r < dialog->table()->rowCount(); ++r) {
      rows << dialog->table()->item(r, 0)->text() + "=" + dialog->table()->item(r, 1)->text();
    }
    if (QString folder = screenshotFolder(); !folder.isEmpty()) saved = dialog->grab().save(folder + "/shortcuts.png");
    dialog->accept();
  });
  window.openShortcuts();
  EXPECT_TRUE(saved);
  EXPECT_EQ(rows,
            (QStringList{"分时 / K线 切换=F5", "我的板块=F6", "定位到下单=(未设置)", "以对手价买入选中合约=Ctrl+B",
                         "以对手价卖出选中合约=Ctrl+S", "全部撤单=Ctrl+Shift+X", "全部平仓=Ctrl+Shift+F"}));
}

// --- click-to-trade ---

TEST(ClickToTrade, APriceLineClickFillsTheTicketAndADoubleClickPlacesItAfterAsking) {
  velmora::testing::RecordingPanelHost host;
  TradingPanel panel(&host);
  panel.resize(1100, 360);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.contractInfo(silver());
  auto& ticket = panel.ticketForm();
  auto* type = ticket.findChild<QComboBox*>("priceType");
  auto* price = ticket.findChild<QDoubleSpinBox*>("price");
  // Starting from the market type shows that picking a price switches the ticket to limit.
  type->setCurrentIndex(0);  // 市价: a picked price makes it a limit ticket
  QTest::mouseClick(ticket.findChild<QLabel*>("askPrice"), Qt::LeftButton);
  EXPECT_EQ(type->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(price->value(), 18.505);
  // A single click only fills the ticket; nothing is sent.
  EXPECT_TRUE(host.tickets.empty());

  QStringList questions;
  bool answer = false;
  ticket.setAsk([&](const QString& q) {
    questions << q;
    return answer;
  });
  // A double click asks through setAsk first. With answer false, no ticket goes out.
  QTest::mouseDClick(ticket.findChild<QLabel*>("bidPrice"), Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], "确认下单？\n买卖：买入\n数量：1\n合约：白银\n价格：18.495");
  EXPECT_TRUE(host.tickets.empty());
  answer = true;
  QTest::mouseDClick(ticket.findChild<QLabel*>("lastPrice"), Qt::LeftButton);
  ASSERT_EQ(host.tickets.size(), 1u);
  EXPECT_EQ(host.tickets[0].price(), "18.500");
  EXPECT_EQ(host.tickets[0].priceType(), "限价");
  // Switched off in the settings: no question.
  ticket.setConfirmClickOrders(false);
  // With confirmation off, orderAt sends at once, and the question count stays at 2.
  ticket.orderAt("18.490");
  EXPECT_EQ(questions.size(), 2);
  ASSERT_EQ(host.tickets.size(), 2u);
  EXPECT_EQ(host.tickets[1].price(), "18.490");
  // Nothing to take from an empty line.
  ticket.orderAt("---");
  EXPECT_EQ(host.tickets.size(), 2u);
}

TEST(ClickToTrade, TheLadderReportsThePriceOfTheClickedLevel) {
  components::DepthLadder ladder;
  ladder.resize(250, 500);
  ladder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ladder));
  auto param = market::SellBuyParam::empty();
  for (std::size_t i = 0; i < 5; ++i) {
    // Inserting a dot after two digits turns 4505 into "45.05".
    param.askPrices[i] = std::to_string(4500 + 5 - i).insert(2, ".");  // 卖五 45.05 ... 卖一 45.01
    param.bidPrices[i] = std::to_string(4500 - i).insert(2, ".");      // 买一 45.00 ... 买五 44.96
  }
  param.bidPrices[4] = "---";
  ladder.updateSellBuyParam(param);
  ladder.setSellBuyInfoMode(1);
  QSignalSpy clicked(&ladder, &components::DepthLadder::levelClicked);
  QSignalSpy doubled(&ladder, &components::DepthLadder::levelDoubleClicked);
  // Levels are 18 px tall below a 26 px header, with a 3 px gap between asks and bids. The +9 aims
  // at the middle of a level.
  const int row = 18;
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(100, 26 + 4 * row + 9));       // 卖一
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(100, 26 + 0 * row + 9));       // 卖五
  QTest::mouseDClick(&ladder, Qt::LeftButton, {}, QPoint(100, 26 + 5 * row + 3 + 9));  // 买一
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(100, 26 + 9 * row + 3 + 9));   // 买五 "---"
  QTest::mouseClick(&ladder, Qt::LeftButton, {}, QPoint(100, 12));                     // the header
  // Only a lower bound is checked, so any single-click signals that come with the double click do
  // not matter.
  ASSERT_GE(clicked.count(), 2);
  EXPECT_EQ(clicked[0][0].toString(), "45.01");
  EXPECT_EQ(clicked[1][0].toString(), "45.05");
  ASSERT_EQ(doubled.count(), 1);
  EXPECT_EQ(doubled[0][0].toString(), "45.00");
  // A "---" level has no price: it sends no signal and maps to an empty string. The same holds for
  // the header.
  EXPECT_EQ(ladder.levelPriceAt(QPoint(100, 26 + 9 * row + 3 + 9)), QString());
  // Best level only: the one ask row, then the one bid row.
  ladder.setSellBuyInfoMode(0);
  EXPECT_EQ(ladder.levelPriceAt(QPoint(100, 26 + 9)), "45.01");
  EXPECT_EQ(ladder.levelPriceAt(QPoint(100, 26 + row + 3 + 9)), "45.00");
}

// --- 改单 ---

TEST_F(WindowOverDesk, AmendFromTheListCancelsFirstAndLinksTheTwoRows) {
  submittedOrder("700", "701");
  auto& orders = panel().ordersPage().model();
  ASSERT_EQ(orders.rowCount(), 1);
  {
    FormAnswerer answer([](QuantityPriceDialog& d) { d.priceBox()->setValue(44.85); }, true);
    // The form opens with cancel as the default button. Confirming sends only the cancel and marks
    // column 13 of the row.
    panel().amendRow(0);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(answer.cancelIsDefault);
  }
  EXPECT_EQ(f.tradeSent().back(), "cancleorder@701");
  EXPECT_EQ(orders.rows()[0].value(13), "改单中");
  // Only the confirmed cancel lets the new order go, for the unfilled rest.
  f.hub.send(platform::Msg::CancelOrderReply, gateway::OrderInfo{"700", "1", "701", "Cancelled", "", "", ""});
  ASSERT_EQ(f.tradeSent().size(), 3u);
  EXPECT_EQ(f.tradeSent()[2].rfind("neworder@CLN6|44.85|2|B|L|", 0), 0u) << f.tradeSent()[2];
  ASSERT_EQ(orders.rowCount(), 2);
  QStringList links{orders.rows()[0].value(13), orders.rows()[1].value(13)};
  links.sort();
  EXPECT_EQ(links, (QStringList{"已改单", "改自 701"}));
  // A finished row offers nothing; a cancelled form sends nothing.
  std::string sent = f.tradeSent()[2];
  // The client id is the field before the message's final character, which pop_back removes.
  std::string cid = sent.substr(sent.rfind('|', sent.size() - 2) + 1);
  cid.pop_back();
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{cid, "0", "702", "Submitted", "", "", ""});
  links = QStringList{orders.rows()[0].value(13), orders.rows()[1].value(13)};
  links.sort();
  EXPECT_EQ(links, (QStringList{"已改为 702", "改自 701"}));
  if (QString folder = screenshotFolder(); !folder.isEmpty()) {
    window.resize(1440, 800);  // wide enough for the 原因 and 改单 columns
    processUntil([] { return false; }, 100);
    ASSERT_TRUE(window.tradeDlg()->grab().save(folder + "/amended_order_pair.png"));
  }
  // One of the two rows is finished, so only one form opens. It is cancelled, and the sent count
  // stays at 3.
  FormAnswerer refuse({}, false);
  panel().amendRow(0);
  panel().amendRow(1);
  EXPECT_EQ(refuse.shown, 1);
  EXPECT_EQ(f.tradeSent().size(), 3u);
}

TEST_F(WindowOverDesk, AmendTurnedIntoAFillSendsNothing) {
  submittedOrder("710", "711");
  {
    FormAnswerer answer([](QuantityPriceDialog& d) { d.quantityBox()->setValue(1); }, true);
    panel().amendRow(0);
  }
  // The order filled before the cancel took effect, so no new order goes out. One message box
  // appears, and column 13 records that the amend did not run.
  f.hub.send(platform::Msg::CancelOrderReply, gateway::OrderInfo{"710", "3", "711", "Filled", "", "", ""});
  EXPECT_EQ(f.tradeSent().size(), 2u);
  EXPECT_EQ(f.box.shown.size(), 1u);
  EXPECT_EQ(panel().ordersPage().model().rows()[0].value(13), "改单未执行");
}

// --- the reason of a refusal ---

TEST_F(WindowOverDesk, ARefusedOrderShowsItsReasonInTheStripTheColumnAndTheTooltip) {
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "3", "B", "L", "720", 0});
  gateway::OrderInfo refused{"720", "0", "721", "Inactive", "", "", ""};
  refused.rs = "可用资金不足";
  f.hub.send(platform::Msg::NewOrderReply, refused);
  // The reason appears on the strip's fourth text, in column 12, and as the tooltip of the status
  // column only.
  EXPECT_EQ(panel().statusStrip().text(3), "委托 721 (CLN6) 已作废：可用资金不足");
  const auto& orders = panel().ordersPage().model();
  EXPECT_EQ(orders.index(0, 8).data().toString(), "已作废");
  EXPECT_EQ(orders.index(0, 12).data().toString(), "可用资金不足");
  EXPECT_EQ(orders.index(0, 8).data(Qt::ToolTipRole).toString(), "可用资金不足");
  EXPECT_FALSE(orders.index(0, 7).data(Qt::ToolTipRole).isValid());
  if (QString folder = screenshotFolder(); !folder.isEmpty()) {
    window.resize(1440, 800);
    processUntil([] { return false; }, 100);
    ASSERT_TRUE(window.tradeDlg()->grab().save(folder + "/refused_order_reason.png"));
  }
  f.hub.send(platform::Msg::PlaceOrder, gateway::NewOrderRequest{"CLN6", "44.90", "3", "B", "L", "730", 0});
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{"730", "0", "731", "Inactive", "", "", ""});
  // Without a reason from the server, the strip uses a fixed fallback text.
  EXPECT_EQ(panel().statusStrip().text(3), "委托 731 (CLN6) 已作废：服务器未给出原因");
}

// --- 平仓 ---

TEST_F(WindowOverDesk, CloseAsksTheQuantityAndMarketOrLimitAndDefaultsToCancel) {
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "5", "44", "1", "USD"});
  f.hub.send(platform::Msg::ContractPick, desk::PanelCommandRecord{{"原油2607(主力),CLN6,x"}});
  // The desk's close prompt is routed to the real dialog, so FormAnswerer can fill it.
  f.desk.context().askClose = [this](const desk::ClosePrompt& p) { return ui::askClosePosition(&window, p); };
  {
    FormAnswerer answer({}, false);
    f.hub.send(platform::Msg::ClosePosition);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(answer.cancelIsDefault);
  }
  EXPECT_TRUE(f.tradeSent().empty());
  {
    FormAnswerer answer(
        [](QuantityPriceDialog& d) {
          // The form defaults to the whole position (5) at market, with the price box disabled.
          EXPECT_EQ(d.quantityBox()->value(), 5);   // all by default
          EXPECT_FALSE(d.priceBox()->isEnabled());  // at market by default
          d.quantityBox()->setValue(2);
        },
        true);
    f.hub.send(platform::Msg::ClosePosition);
  }
  ASSERT_EQ(f.tradeSent().size(), 1u);
  // A market close sends an empty price field.
  EXPECT_EQ(f.tradeSent()[0].rfind("neworder@CLN6||2|S|M|", 0), 0u) << f.tradeSent()[0];
  // The order ended: a limit close of the rest.
  std::string cid = f.desk.tables().positions()[0].closeReference;
  // The Filled reply under the position's close reference ends the first close order before the
  // next close is offered.
  f.hub.send(platform::Msg::NewOrderReply, gateway::OrderInfo{cid, "2", "741", "Filled", "", "89.9", ""});
  {
    FormAnswerer answer(
        [](QuantityPriceDialog& d) {
          d.priceTypeBox()->setCurrentIndex(1);
          d.priceBox()->setValue(45.10);
        },
        true);
    f.hub.send(platform::Msg::ClosePosition);
  }
  ASSERT_EQ(f.tradeSent().size(), 2u);
  EXPECT_EQ(f.tradeSent()[1].rfind("neworder@CLN6|45.10|5|S|L|", 0), 0u) << f.tradeSent()[1];
}

// --- the lists ---

TEST_F(WindowOverDesk, PositionsShowTheirFloatingAndRealisedProfitByCurrency) {
  EXPECT_TRUE(panel().positionsPage().footer().isEmpty());
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"CLN6", "原油2607(主力)", "", "0", "2", "44.9", "1000", "USD"});
  f.hub.send(platform::Msg::TradePosition,
             gateway::PositionResult{"GCQ6", "黄金2608(主力)", "", "1", "1", "1300", "1", "USD"});
  // Floating profit is summed per currency. Realised profit, once reported, is appended after
  // three spaces.
  EXPECT_EQ(panel().positionsPage().footer(), "浮动盈亏合计：美元 99.50");
  panel().realisedProfit({"已实现盈亏(本次登录)：美元 100.00", 0});
  EXPECT_EQ(panel().positionsPage().footer(), "浮动盈亏合计：美元 99.50   已实现盈亏(本次登录)：美元 100.00");
  // A "---" profit is skipped, and each currency gets its own total: USD 1.50 and CNY -2.25.
  EXPECT_EQ(components::positionTotals({{"a", "A", "买", "1", "1", "1.5", "美元"},
                                        {"b", "B", "买", "1", "1", "---", "美元"},
                                        {"c", "C", "卖", "1", "1", "-2.25", "人民币"}}),
            "浮动盈亏合计：美元 1.50   人民币 -2.25");
}

TEST(PanelLists, ExportWritesTheListAsShownWithABom) {
  velmora::testing::RecordingPanelHost host;
  TradingPanel panel(&host);
  panel.orderList({ListOp::Insert, 0, 0, {}});
  panel.orderList({ListOp::SetAll, 0, 0, "t,白银,SI,限价,买,18.500,2,0,已作废,---,---,9,资金不足，请入金,"});
  QString path = QDir::temp().filePath(QStringLiteral("velmora_orders_%1.csv").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(panel.exportList(panel.ordersPage(), path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.remove();
  // The file starts with a UTF-8 byte-order mark, followed by the header row.
  EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF委托时间,名称,"));
  // Rows end in CRLF, and the row is written exactly as shown, trailing empty field and full-width
  // comma included.
  EXPECT_TRUE(text.contains("\r\nt,白银,SI,限价,买,18.500,2,0,已作废,---,---,9,资金不足，请入金,\r\n"))
      << text.toStdString();
  QString error;
  // A path that cannot be written returns false and fills error.
  EXPECT_FALSE(panel.exportList(panel.ordersPage(), "/no/such/folder/x.csv", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(PanelLists, OpeningTheExecutionsListAsksForTheDaysFills) {
  velmora::testing::RecordingPanelHost host;
  TradingPanel panel(&host);
  for (int i = 0; i < panel.tabs().count(); ++i) {
    if (panel.tabs().tabText(i) == TradingPanel::kExecutionsTab) panel.tabs().setCurrentIndex(i);
  }
  ASSERT_NE(host.last(), nullptr);
  EXPECT_EQ(host.last()->msg, PanelMsg::ViewCommand);
  // Opening the executions tab is itself a view request.
  EXPECT_EQ(host.last()->texts, std::vector<std::string>{"成交"});
}

}  // namespace
