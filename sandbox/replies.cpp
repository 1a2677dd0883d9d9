/*
 * Builds the wire texts of the brokerage protocol. Most of them are a word ending in "@", fields
 * joined by "#", list items in brackets, and "#@" at the end. Prices go through formatTicks or
 * formatTickSum of the order's contract, with fixed fallbacks when the code names no known
 * contract. Amounts are printed with two decimals. All functions are pure: they only format the
 * records they are given.
 */
#include "sandbox/replies.h"

#include <cstdio>

namespace velmora::sandbox::replies {

namespace {

// Two decimals with the C locale's rounding, for fees and account amounts.
std::string money(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The common head of a successful login. It ends with an empty "markserver:" value, and the
// callers append the server records right after it.
std::string tagged(const LoginAccepted& reply) {
  return "loginresult@status:1#mark:" + reply.mark + "#code:" + reply.code + "#trademark:" + reply.trademark +
         "#loginrange:" + reply.loginRange + "#nikename:" + reply.nickname + "#markserver:";
}

// A market order always shows a zero price in tick format. With no known contract, the client's
// own text is echoed, or "0" if that text is empty.
std::string orderPrice(const Order& order, const ContractSpec* contract) {
  if (contract == nullptr) return order.priceText.empty() ? "0" : order.priceText;
  return formatTicks(*contract, order.type == 'M' ? 0 : order.priceTicks);
}

std::string filledValue(const Order& order, const ContractSpec* contract) {
  return contract == nullptr ? "0" : formatTickSum(*contract, order.valueTicks);
}

// A type of '?' or any other unknown char gives an empty field rather than a word.
std::string typeWord(char type) {
  switch (type) {
    case 'M':
      return "MKT";
    case 'L':
      return "LMT";
    case 'S':
      return "STP";
    default:
      return "";
  }
}

std::string typeCode(char type) {
  switch (type) {
    case 'M':
      return "0";
    case 'L':
      return "1";
    case 'S':
      return "2";
    default:
      return "";
  }
}

std::string sideWord(char side) {
  return side == 'B' ? "BUY" : side == 'S' ? "SELL" : "";
}
std::string sideCode(char side) {
  return side == 'B' ? "0" : side == 'S' ? "1" : "";
}

// A short position is sent as side "1" with its absolute quantity, so -3 becomes "#1#3#". A flat
// position shows an average cost of 0. Cost decimals are the contract's precision plus 2, or 4
// when the contract is unknown.
std::string positionItem(const std::string& code, const Position& p) {
  const ContractSpec* c = findContract(code);
  std::string name = c ? c->name : code;
  std::string exchange = c ? c->exchange : "";
  int decimals = c ? c->precision + 2 : 4;
  char multiplier[32];
  std::snprintf(multiplier, sizeof multiplier, "%.0f", c ? c->multiplier : 1.0);
  std::int64_t quantity = p.quantity < 0 ? -p.quantity : p.quantity;
  return "[" + code + "|" + name + "|" + exchange + "#" + (p.quantity < 0 ? "1" : "0") + "#" +
         std::to_string(quantity) + "#" + fixed(quantity == 0 ? 0.0 : p.averageCost, decimals) + "#" + multiplier +
         "#USD]";
}

}  // namespace

// Pipe-separated fields; the three zeros are fixed and are not taken from the record.
std::string recordText(const ServerRecord& r) {
  return r.role + "|" + r.id + "|" + r.name + "|" + r.host + "|" + std::to_string(r.port) + "|0|" +
         std::to_string(r.type) + "|0|0|" + r.range;
}

// Each record is followed by "&", including the last one.
std::string loginAccepted(const LoginAccepted& reply) {
  std::string text = tagged(reply);
  for (const auto& r : reply.records) text += recordText(r) + "&";
  return text + "#@";
}

// Carries only the first record, with no "&", or no record at all when the list is empty.
std::string fallbackAccepted(const LoginAccepted& reply) {
  return tagged(reply) + (reply.records.empty() ? std::string() : recordText(reply.records.front())) + "#@";
}

std::string loginRefused() {
  return "loginresult@status:-1#@";
}
std::string loginBusy() {
  return "loginresult@status:-3#@";
}
std::string reloginAccepted(std::string_view name) {
  return "loginresult@status:1#name:" + std::string(name) + "#@";
}
std::string versionOutdated() {
  return "loginresult@status:-2#@";
}
std::string sameLogin() {
  return "SameLogin#@";
}

// The "#rs:" field appears only for refused orders.
std::string orderInfo(const Order& o) {
  const ContractSpec* c = findContract(o.code);
  return "OrderInfo@cid:" + o.cid + "#fnum:" + std::to_string(o.filled) + "#mg:" + money(o.fee) +
         "#oid:" + std::to_string(o.id) + "#ps:" + filledValue(o, c) + "#st:" + std::string(stateName(o.state)) +
         "#ot:" + o.time + (o.reason.empty() ? std::string() : "#rs:" + o.reason) + "#@";
}

// Like orderInfo, plus the account, type, side, code, quantity and price, so an operator can see
// whose order it is.
std::string customerOrderInfo(const Order& o) {
  const ContractSpec* c = findContract(o.code);
  return "OrderInfo@clientname:" + o.account + "#cid:" + o.cid + "#fnum:" + std::to_string(o.filled) +
         "#mg:" + money(o.fee) + "#oid:" + std::to_string(o.id) + "#ps:" + filledValue(o, c) +
         "#st:" + std::string(stateName(o.state)) + "#ty:" + typeWord(o.type) + "#an:" + sideWord(o.side) +
         "#ot:" + o.time + "#cn:" + o.code + "#qy:" + std::to_string(o.quantity) + "#op:" + orderPrice(o, c) + "#@";
}

std::string positionPush(const std::string& code, const Position& position) {
  return "PositionResult@" + positionItem(code, position) + "#@";
}

// Flat positions are left out of the list, while positionPush also sends a single position whose
// quantity is zero.
std::string positionList(const std::map<std::string, Position>& positions) {
  std::string text = "PositionResult@";
  for (const auto& [code, p] : positions) {
    if (p.quantity != 0) text += positionItem(code, p);
  }
  return text + "#@";
}

// The last field is always "-1".
std::string summary(const AccountSummary& s) {
  return "SummaryResult@" + money(s.netLiquidation) + "#" + money(s.initialMargin) + "#" + money(s.maintenanceMargin) +
         "#" + money(s.availableFunds) + "#" + money(s.excessLiquidity) + "#-1#@";
}

// The date is sent as compact yyyymmdd and the time as whatever follows the space at index 10. The
// state is sent as its first letter only.
std::string orderList(const std::vector<const Order*>& orders) {
  std::string text = "SubmittedOrdersResult@";
  for (const Order* o : orders) {
    const ContractSpec* c = findContract(o->code);
    std::string date = o->time.substr(0, 10);
    std::erase(date, '-');
    std::string time = o->time.size() > 11 ? o->time.substr(11) : std::string();
    std::string_view state = stateName(o->state);
    text += "[" + o->code + "|" + (c ? c->name : o->code) + "|" + (c ? c->exchange : "") + "#" + std::to_string(o->id) +
            "#" + sideCode(o->side) + "#" + orderPrice(*o, c) + "#" + std::to_string(o->quantity) + "#" + date + "#" +
            time + "#" + filledValue(*o, c) + "#" + money(o->fee) + "#" + typeCode(o->type) + "#" +
            std::to_string(o->filled) + "#" + std::string(state.substr(0, 1)) + "]";
  }
  return text + "#@";
}

std::string editPwdResult(std::string_view code) {
  return "EditPwdResult@" + std::string(code) + "#@";
}

std::string clientList(const std::vector<ClientRow>& rows) {
  std::string text = "ClientResult@";
  for (const auto& r : rows) {
    text += "[" + r.name + "#" + r.nickname + "#" + r.kind + "#USD#" + money(r.funds.netLiquidation) + "#" +
            money(r.funds.availableFunds) + "#" + std::to_string(r.positions) + "#" + std::to_string(r.workingOrders) +
            "#" + (r.online ? "1" : "0") + "]";
  }
  return text + "#@";
}

// Ends without "#@"; welcomeMarket sends the first full quote only after a pause, so the client
// reads the list on its own.
std::string contractList(const MarketSpec& market) {
  std::string text = "[contractlist|" + market.code + "|" + market.boardName + "-" + market.boardNote + "]";
  for (const auto* c : contractsOf(market.code)) {
    text += "[" + c->code + "|" + c->name + "|" + std::to_string(c->weight) + "|" + c->exchange + "]";
  }
  return text;
}

// Every item repeats the "[code]" head and ends with "@". A full push adds open and previous
// close, and adds session times only when the contract's market is found.
std::string quotePush(const ContractSpec& c, const QuoteState& q, bool full) {
  std::string head = "[" + c.code + "]";
  auto item = [&](const char* key, const std::string& value) { return head + "[" + key + value + "]@"; };
  std::string text = item("lP=", formatTicks(c, q.last)) + item("bP=", formatTicks(c, q.bid)) +
                     item("aP=", formatTicks(c, q.ask)) + item("bS=", std::to_string(q.bidSize)) +
                     item("aS=", std::to_string(q.askSize)) + item("volume=", std::to_string(q.volume)) +
                     item("highPrice=", formatTicks(c, q.high)) + item("lowPrice=", formatTicks(c, q.low));
  if (full) {
    const MarketSpec* m = findMarket(c.market);
    text += item("openPrice=", formatTicks(c, q.open)) + item("closePrice=", formatTicks(c, q.prevClose));
    if (m != nullptr) text += item("startTime=", m->startTime) + item("stopTime=", m->stopTime);
  }
  return text;
}

// Level n bids at bid − n ticks and asks at ask + n ticks. A bid level below one tick goes out as
// an empty entry: with bid 2 ticks, level 2 gives 0, so "[2][2][1][][]@". The level arrays must
// hold kDepthLevels entries.
std::string depthPush(const ContractSpec& c, const QuoteState& q) {
  std::string text;
  for (int level = 0; level < kDepthLevels; ++level) {
    auto i = static_cast<std::size_t>(level);
    std::int64_t bid = q.bid - level;
    std::string lv = "[" + std::to_string(level) + "][";
    if (bid >= 1) {
      text += lv + "1][1][" + formatTicks(c, bid) + "][" + std::to_string(q.bidLevels[i]) + "]@";
    } else {
      text += lv + "2][1][][]@";
    }
    text += lv + "1][2][" + formatTicks(c, q.ask + level) + "][" + std::to_string(q.askLevels[i]) + "]@";
  }
  return text;
}

}  // namespace velmora::sandbox::replies
