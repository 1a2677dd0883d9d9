#pragma once

#include <functional>
#include <string>

namespace velmora::ui {

class ChartHosts;
class MainWindow;

// Click-to-trade on the depth ladders of both chart hosts: a click on a
// level puts its price in the trading panel's ticket, a double click places
// the ticket at it (asking first while `confirm` says so). GUI thread; the
// hosts and the window outlive the binding.
void bindClickToTrade(ChartHosts& charts, MainWindow& window, std::function<bool()> confirm);

// The ticket of the window's trading panel, for the shortcuts: F12 brings a
// hidden panel back and puts the cursor in the quantity; Ctrl+B / Ctrl+S
// take its quantity (empty before the panel exists).
void focusTicket(MainWindow& window);
std::string ticketQuantity(MainWindow& window);
// Whether a double click on a price asks first (Config.ini [desk] ConfirmClickOrder).
void setClickOrderConfirmation(MainWindow& window, bool confirm);
// The login name, for the user's settings files.
std::string loggedInUserName();

}  // namespace velmora::ui
