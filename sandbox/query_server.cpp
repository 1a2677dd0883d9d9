// The query and proxy query servers: order lists by state and by date (paged),
// positions, account summary, password change and the customer list.
#include <algorithm>
#include <charconv>
#include <ctime>

#include "sandbox/brokerage.h"
#include "sandbox/request_fields.h"

namespace velmora::sandbox {

namespace {

// The whole text must parse as an int. "", "12x" and out-of-range numbers all give the fallback,
// so a missing page field means page 1.
int toInt(const std::string& text, int fallback) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// "yyyy-mm-dd" or "yyyymmdd" → "yyyy-mm-dd"; empty when neither.
std::string normalDate(const std::string& text) {
  // Dashes are ignored wherever they appear, so any text made of exactly eight digits plus dashes
  // is accepted. Any other character rejects the text.
  std::string digits;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch != '-') {
      return {};
    }
  }
  if (digits.size() != 8) return {};
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

// The local date in the same "yyyy-mm-dd" form that begins Order::time, so the two can be compared
// as strings.
std::string today() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Kind 1: filled orders; 2: working orders; 3: cancelled or refused orders.
bool ofKind(const Order& order, int kind) {
  // Any other kind, including the 0 that toInt returns for a bad field, matches no order, so the
  // reply is an empty list.
  switch (kind) {
    case 1:
      return order.state == OrderState::Filled;
    case 2:
      return !isFinal(order.state);
    case 3:
      return order.state == OrderState::Cancelled || order.state == OrderState::Inactive;
    default:
      return false;
  }
}

}  // namespace

// Pages through one account's orders of one kind, newest first, and stops once kPageSize orders
// are selected.
std::string Brokerage::ordersPage(const std::string& account, int kind, const std::string* from, const std::string* to,
                                  int page) const {
  std::string first;
  std::string last;
  // Given dates are used only when both are present. If either bound is malformed, the reply is an
  // empty list rather than an unfiltered one.
  if (from != nullptr && to != nullptr) {
    first = normalDate(*from);
    last = normalDate(*to);
    if (first.empty() || last.empty()) return replies::orderList({});
  } else if (kind != 2) {
    // Filled and finished orders of the day; working orders whatever their day.
    first = last = today();
  }
  // Page 0 or a negative page counts as page 1. Page 3, for example, skips the first 2 × kPageSize
  // matching orders.
  std::size_t skip = static_cast<std::size_t>(std::max(page, 1) - 1) * kPageSize;
  std::vector<const Order*> selected;
  const auto& orders = m_engine.orders();
  // The walk starts at the end of the engine's order map, so the newest orders come first.
  for (auto it = orders.rbegin(); it != orders.rend() && selected.size() < kPageSize; ++it) {
    const Order& o = it->second;
    if (o.account != account || !ofKind(o, kind)) continue;
    // "yyyy-mm-dd" strings sort like dates, so the bounds check is a plain string comparison and
    // includes both end days.
    std::string day = o.time.substr(0, 10);
    if (!first.empty() && (day < first || day > last)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    selected.push_back(&o);
  }
  return replies::orderList(selected);
}

// Sends every customer order again to the operators' trade connections, either all operators or
// only *operatorAccount. Orders of unknown accounts and of operators are skipped. The return value
// counts orders, and it grows even when no operator is connected.
std::size_t Brokerage::reReportCustomerOrders(const std::string* operatorAccount, bool todayOnly) {
  auto operators = connectionsWhere(Target{ServerRole::Trade, "", ""}, true);
  std::erase_if(operators, [&](const auto& c) {
    const std::string& account = c->session().account;
    return !isOperator(account) || (operatorAccount != nullptr && account != *operatorAccount);
  });
  const std::string day = today();
  std::size_t sent = 0;
  for (const auto& [id, order] : m_engine.orders()) {
    const Account* account = m_accounts.find(order.account);
    if (account == nullptr || account->kind == AccountKind::Operator) continue;
    if (todayOnly && order.time.substr(0, 10) != day) continue;
    std::string text = replies::customerOrderInfo(order);
    for (auto& c : operators) send(*c, text);
    ++sent;
  }
  return sent;
}

// One row for each non-operator account. A customer counts as online when at least one trade
// connection matches the account.
std::string Brokerage::clientList() const {
  std::vector<replies::ClientRow> rows;
  for (const auto& a : m_accounts.all()) {
    if (a.kind == AccountKind::Operator) continue;
    replies::ClientRow row;
    row.name = a.name;
    row.nickname = a.nickname;
    row.kind = a.kind == AccountKind::Simulated ? "simulated" : "customer";
    row.funds = m_engine.summaryOf(a.name);
    row.positions = m_engine.positionsOf(a.name).size();
    row.workingOrders = m_engine.workingOrdersOf(a.name).size();
    row.online = !connectionsWhere(Target{ServerRole::Trade, "", a.name}, true).empty();
    rows.push_back(std::move(row));
  }
  return replies::clientList(rows);
}

// Unknown words, and queryclientorders from a non-operator, get no reply at all.
void Brokerage::handleQuery(Connection& connection, const std::string& request) {
  std::string_view word = commandWord(request);
  const SessionInfo& s = connection.session();
  // Muting silences only the plain query role; proxy query connections are still answered.
  if (m_queryMuted && connection.role() == ServerRole::Query) return;
  if (word == "querystateorders@") {
    auto f = requestFields(request, '#');
    // resize pads missing fields with empty strings, so the indexes below are valid, and it drops
    // any extra fields.
    f.resize(2);
    send(connection, ordersPage(s.account, toInt(f[0], 0), nullptr, nullptr, toInt(f[1], 1)));
  } else if (word == "querydateorders@") {
    auto f = requestFields(request, '#');
    f.resize(4);
    send(connection, ordersPage(s.account, toInt(f[0], 0), &f[1], &f[2], toInt(f[3], 1)));
  } else if (word == "queryposition@") {
    send(connection, replies::positionList(m_engine.positionsOf(s.account)));
  } else if (word == "querysummary@") {
    send(connection, replies::summary(m_engine.summaryOf(s.account)));
  } else if (word == "editpwd@" && !m_nextPasswordVerdict.empty()) {
    send(connection, replies::editPwdResult(m_nextPasswordVerdict));
    m_nextPasswordVerdict.clear();
  } else if (word == "editpwd@") {
    auto f = requestFields(request, '#');
    f.resize(2);
    send(connection, replies::editPwdResult(m_accounts.changePassword(s.account, f[0], f[1])));
  } else if (word == "queryallclient@") {
    // Non-operators get a valid but empty client list instead of no reply.
    send(connection, isOperator(s.account) ? clientList() : replies::clientList({}));
  } else if (word == "queryclientorders@" && isOperator(s.account)) {
    // Answered where customer reports always arrive: the operator's trade
    // connections get the day's customer orders reported again.
    reReportCustomerOrders(&s.account, true);
  }
}

}  // namespace velmora::sandbox
