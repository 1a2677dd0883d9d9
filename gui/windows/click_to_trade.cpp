/*
 * Connects both chart ladders to the trade dialog's ticket form and gives the shortcuts small
 * accessors to that form. Every function here reaches the form through MainWindow::tradeDlg at
 * call time, and does nothing or returns empty while no dialog exists.
 */
#include "gui/windows/click_to_trade.h"

#include "client/gateway/user_profile.h"
#include "gui/components/charts/depth_ladder.h"
#include "gui/components/trading_panel/order_ticket_form.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/windows/chart_hosts.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"

namespace velmora::ui {

void bindClickToTrade(ChartHosts& charts, MainWindow& window, std::function<bool()> confirm) {
  // The panel exists only after the login: looked up on each click.
  auto ticket = [&window]() -> components::OrderTicketForm* {
    CTradeDlg* trade = window.tradeDlg();
    return trade ? &trade->panelWidget().ticketForm() : nullptr;
  };
  // Hosts or ladders that are null are skipped. Using window as the connection context drops the
  // lambdas when the window is destroyed.
  for (ChartHost* host : {charts.kLineHost(), charts.timeShareHost()}) {
    components::DepthLadder* ladder = host ? host->ladder() : nullptr;
    if (ladder == nullptr) continue;
    QObject::connect(ladder, &components::DepthLadder::levelClicked, &window, [ticket](const QString& price) {
      if (auto* form = ticket()) form->takePrice(price);
    });
    QObject::connect(ladder, &components::DepthLadder::levelDoubleClicked, &window,
                     [ticket, confirm](const QString& price) {
                       auto* form = ticket();
                       if (form == nullptr) return;
                       // An empty confirm function means confirmation is on. Otherwise confirm is
                       // asked again at each double click, before the order is placed.
                       form->setConfirmClickOrders(!confirm || confirm());
                       form->orderAt(price);
                     });
  }
}

void focusTicket(MainWindow& window) {
  CTradeDlg* trade = window.tradeDlg();
  if (trade == nullptr) return;
  // Only a Hidden dialog is docked again; any other state is left as it is.
  if (trade->state() == CTradeDlg::Hidden) trade->showDocked();
  trade->panelWidget().ticketForm().focusEntry();
}

std::string ticketQuantity(MainWindow& window) {
  CTradeDlg* trade = window.tradeDlg();
  return trade ? trade->panelWidget().ticketForm().ticket().quantity() : std::string();
}

void setClickOrderConfirmation(MainWindow& window, bool confirm) {
  if (CTradeDlg* trade = window.tradeDlg()) trade->panelWidget().ticketForm().setConfirmClickOrders(confirm);
}

// Read from the UserProfile singleton, independent of any window.
std::string loggedInUserName() {
  return gateway::UserProfile::instance().fields().userName;
}

}  // namespace velmora::ui
