#pragma once

#include <functional>
#include <string>

#include "client/desk/trading_desk.h"
#include "client/shell/kavendo_dlg.h"
#include "client/store/order_databases.h"

namespace velmora::shell {

// Plugs the account's order databases into the main window: after a login
// with an account (buildAccountDataFolder) the folder
// `dataDir`/Velmora/<user>/Proxy is made and the four files are opened
// with the key of the user name and password; after a password change
// (passwordChanged) every file is re-keyed. What the user must know (files
// moved aside, files that could not be opened) goes to `notify`. GUI
// thread, before CKavendoDlg::run(); `databases` must outlive the dialog.
void wireOrderDatabases(CKavendoDlg& dialog, store::OrderDatabases& databases, std::string dataDir,
                        std::function<void(const std::string&)> notify);

// The account's own orders (placed in this client, not by the copy engine)
// go into the order database as their reports come, so that 历史订单查询
// lists a customer's orders too. Silent when the database is not open.
void wireOwnOrderHistory(desk::TradingDesk& desk, store::OrderDatabases& databases);

}  // namespace velmora::shell
