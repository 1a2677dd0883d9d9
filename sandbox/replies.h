#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/contracts.h"
#include "sandbox/market.h"
#include "sandbox/orders.h"
#include "sandbox/trading_engine.h"

// The texts the sandbox sends (UTF-8; wire_text converts and frames them).
// Each builder writes one reply or push of the gateway grammar; values are
// cleaned of the separators of their reply before they get here.
namespace velmora::sandbox::replies {

// One assigned server of a login reply: ten "|"-separated fields
// role|id|name|host|port|0|type|0|0|range.
struct ServerRecord {
  std::string role;
  std::string id;
  std::string name;
  std::string host;
  int port = 0;
  int type = 0;  // 1 market data, 2 depth, 3 trade, 4 query, 5 proxy trade, 6 proxy query
  std::string range;
};
std::string recordText(const ServerRecord& record);

struct LoginAccepted {
  std::string mark;
  std::string code;
  std::string trademark;
  std::string loginRange;
  std::string nickname;
  std::vector<ServerRecord> records;
};

// "loginresult@status:1#mark:…#code:…#trademark:…#loginrange:…#nikename:…
// #markserver:record&record&#@" (every record ends with "&").
std::string loginAccepted(const LoginAccepted& reply);
// The answer to the fallback re-login: the same tags with exactly one record
// and no "&" behind it, so that the tenth field stays the plain range text.
std::string fallbackAccepted(const LoginAccepted& reply);
std::string loginRefused();                          // "loginresult@status:-1#@"
std::string loginBusy();                             // "loginresult@status:-3#@": no room for the servers
std::string reloginAccepted(std::string_view name);  // "loginresult@status:1#name:U#@"
std::string versionOutdated();                       // "loginresult@status:-2#@"
std::string sameLogin();                             // "SameLogin#@"

// "OrderInfo@cid:…#fnum:…#mg:…#oid:…#ps:…#st:…#ot:…#@" of the account's own order.
std::string orderInfo(const Order& order);
// The operator's copy: "OrderInfo@clientname:…#cid:…#fnum:…#mg:…#oid:…#ps:…
// #st:…#ty:…#an:…#ot:…#cn:…#qy:…#op:…#@".
std::string customerOrderInfo(const Order& order);

// Trade push of one position: "PositionResult@[code|name|exchange#direction
// #quantity#cost#multiplier#USD]#@"; a closed position has quantity 0.
std::string positionPush(const std::string& code, const Position& position);
// Query reply: every position as a bracket item, then "#" as the end mark;
// "PositionResult@#@" when there is none.
std::string positionList(const std::map<std::string, Position>& positions);

// "SummaryResult@netliq#initial#maintenance#available#excess#t0count#@".
std::string summary(const AccountSummary& s);

// "SubmittedOrdersResult@[item][item]#@" with items
// [code|name|exchange#oid#side#price#quantity#yyyymmdd#HH:MM:SS#value#fee
// #type#filled#state letter]; "SubmittedOrdersResult@#@" for an empty page.
std::string orderList(const std::vector<const Order*>& orders);

std::string editPwdResult(std::string_view code);  // "EditPwdResult@1#@"

struct ClientRow {
  std::string name;
  std::string nickname;
  std::string kind;
  AccountSummary funds;
  std::size_t positions = 0;
  std::size_t workingOrders = 0;
  bool online = false;
};
// "ClientResult@[name#nickname#kind#USD#netliq#available#positions#working
// #online]…#@" (nine fields an item); "ClientResult@#@" when empty.
std::string clientList(const std::vector<ClientRow>& rows);

// "[contractlist|CL|原油-NYMEX][CLN6|原油2607(主力)|300|NYMEX]…"
std::string contractList(const MarketSpec& market);

// "[CODE][lP=…]@[CODE][bP=…]@…" for one contract; `full` adds open, previous
// close, start and stop time.
std::string quotePush(const ContractSpec& contract, const QuoteState& quote, bool full);

// Five levels each side: "[level][1][side][price][volume]@", side 1 bid, 2 ask.
std::string depthPush(const ContractSpec& contract, const QuoteState& quote);

}  // namespace velmora::sandbox::replies
