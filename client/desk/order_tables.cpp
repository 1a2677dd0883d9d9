/*
 * Keeps the desk's tables of all orders, cancellable orders, positions, funds and executions, and
 * drives the paged server queries that fill them. Each query handler checks the query connection,
 * takes the busy state, sets the reply slot and sends the first request. The matching page handler
 * merges the reply and then either sends the next page or returns the busy state to idle. Orders
 * placed here enter m_orders as placeholder rows, and order reports or day-fetch pages later give
 * them an order id and status; m_sentAt, m_sightings and m_noReport decide which placeholder a
 * server order may fill. Quotes recompute position profits, and those profits carry the
 * profit-bearing summary figures forward between summary replies.
 */
#include "client/desk/order_tables.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "client/desk/day_order_merge.h"
#include "client/desk/decimal_text.h"
#include "client/desk/trade_panel_host.h"
#include "client/foundation/server_clock_offset.h"
#include "client/records/order_states.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

namespace wire = gateway::wire;
using platform::Msg;

// Shown by queryConnectionUp whenever a query is attempted while the query connection is not
// logged in.
constexpr const char* kQueryServerDown = "查询服务器已断开！不能进行查询操作！";

// Stores which reply message the slot expects next; every request below sets its slot before
// sending, so the reply is routed to the matching page handler.
void setSlot(std::atomic<int>& slot, Msg message) {
  slot = platform::toInt(message);
}

// Formats t in the local time zone; the zeroed 32-byte buffer makes the result an empty string if
// strftime cannot fit the format.
std::string localStamp(const char* format, std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32] = {};
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

// Items for which this returns false are skipped by every page handler in this file.
bool hasOrderId(const gateway::SubmittedOrdersResult& item) {
  return !item.s[3].empty();
}

// Any value below -100 is shown as "--"; other values are formatted with two decimals.
std::string figure(const std::string& text) {
  if (wire::readNumber(text) < -100) return "--";
  return formatDecimal(text, 2);
}

}  // namespace

// Chooses the next state-query page. Kind 2 is read page by page until a page comes back empty,
// while kinds 1 and 3 are each read for at most two pages. Trace from {2,1} with rows on every
// page: {2,2}, then on an empty page {1,1}, {1,2}, {3,1}, {3,2}, and finally the finished flag. An
// empty page of kind 1 jumps straight to kind 3.
OrderPaging nextOrderPage(OrderPaging p, bool hadRows) {
  switch (p.kind) {
    case 2:
      return hadRows ? OrderPaging{2, p.page + 1, false} : OrderPaging{1, 1, false};
    case 1:
      if (!hadRows || p.page >= 2) return OrderPaging{3, 1, false};
      return OrderPaging{1, 2, false};
    default:
      if (!hadRows || p.page >= 2) return OrderPaging{p.kind, p.page, true};
      return OrderPaging{3, 2, false};
  }
}

// Blank text passes through unchanged, values below -100 become "--", and a count that formats to
// "-1" is replaced by the no-limit text.
std::string dayTradesDisplay(const std::string& count) {
  if (wire::trim(count).empty()) return count;
  double n = wire::readNumber(count);
  if (n < -100) return "--";
  std::string shown = formatDecimal(count, 0);
  return shown == "-1" ? "不限次数" : shown;
}

// Counts display columns: each ASCII byte is one column, each UTF-8 lead byte is two columns, and
// continuation bytes count for nothing. A negative width right-aligns by padding on the left. For
// example, "币种:" counts 2+2+1 = 5 columns, so a width of 25 appends 20 spaces. Text that is
// already wider than the field gets no padding.
std::string padColumns(const std::string& text, int width) {
  int columns = 0;
  for (unsigned char c : text) {
    if (c < 0x80) {
      ++columns;
    } else if ((c & 0xC0) != 0x80) {
      columns += 2;
    }
  }
  int field = width < 0 ? -width : width;
  std::string pad(columns < field ? static_cast<std::size_t>(field - columns) : 0, ' ');
  return width < 0 ? pad + text : text + pad;
}

// Builds the funds view text: labels are left-aligned in 25 columns and values right-aligned in
// 12. The currency line is followed by an extra blank line.
std::string fundsBlock(const gateway::SummaryResult& r) {
  auto line = [](const std::string& label, const std::string& value) {
    return padColumns(label, 25) + padColumns(value, -12) + "\n";
  };
  std::string block = line("币种:", "美元") + "\n";
  block += line("净清算价值:", figure(r.netLiquidation));
  block += line("当前初始保证金:", figure(r.initialMargin));
  block += line("当前维持保证金:", figure(r.maintenanceMargin));
  block += line("当前可用资金:", figure(r.availableFunds));
  block += line("当前剩余流动性资金:", figure(r.excessLiquidity));
  block += line("美股T+0次数:", dayTradesDisplay(r.dayTradesCount));
  return block;
}

// Uses the context's own provider when one is set; otherwise it takes the local clock shifted by
// the server offset and formats it as yyyymmdd.
std::string serverToday(const DeskContext& c) {
  if (c.serverToday) return c.serverToday();
  std::time_t now = std::time(nullptr) + shell::serverClockOffset();
  return localStamp("%Y%m%d", now);
}

// Turns yyyymmdd into yyyy-mm-dd. Text shorter than six characters is returned unchanged, and
// anything after the sixth character is kept after the second dash.
std::string dashedDate(const std::string& d) {
  if (d.size() < 6) return d;
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6);
}

// Converts an order row into the record passed to the own-order callback. A "---" fee becomes
// empty, and type codes 0, 1 and 2 become MKT, LMT and STP, with any other code passed through
// unchanged.
gateway::UserOrderRow ownOrderRecord(const OrderRow& row, const std::string& account, const gateway::OrderInfo& info) {
  gateway::UserOrderRow r;
  r.clientName = account;
  r.cid = row[OrderRow::kClientRef];
  r.fnum = row[OrderRow::kFilled];
  r.mg = row[OrderRow::kFee] == "---" ? std::string() : row[OrderRow::kFee];
  r.oid = row[OrderRow::kOrderId];
  r.ps = row[OrderRow::kFilledValue];
  r.st = row[OrderRow::kStatus];
  const std::string& type = row[OrderRow::kType];
  r.ty = type == "0" ? "MKT" : type == "1" ? "LMT" : type == "2" ? "STP" : type;
  r.an = row[OrderRow::kSide];
  // The row's time is "yyyymmdd HH:MM:SS"; the dialog searches "YYYY-MM-DD HH:MM:SS".
  const std::string& time = row[OrderRow::kTime];
  // When the time has no space, find gives npos, the min clamps it to the size, and the whole text
  // is treated as the date part with an empty time part.
  const std::size_t blank = std::min(time.find(' '), time.size());
  // A non-empty time taken from the report is preferred over the row's converted time.
  r.ot = !info.ot.empty() ? info.ot : dashedDate(time.substr(0, blank)) + time.substr(blank);
  r.cn = row[OrderRow::kCode];
  r.qy = row[OrderRow::kQuantity];
  r.op = row[OrderRow::kPrice];
  return r;
}

bool OrderTables::queryConnectionUp() {
  if (m_c.states.query == gateway::kLoggedIn) return true;
  m_c.box.showMessage(kQueryServerDown);
  return false;
}

// Uses the market rules for the code, so orders and positions in different markets can show
// different numbers of decimals.
int OrderTables::precisionOf(const std::string& code) const {
  return m_c.store.marketRulesForCode(code).precision;
}

std::string OrderTables::profitOf(const PositionRow& p) const {
  auto contract = m_c.store.findContract(p.code);
  // An unknown contract passes an empty last price to positionProfit.
  return positionProfit(p, contract ? contract->quote.last : std::string(), precisionOf(p.code));
}

// Filter 0 shows m_orders and filter 1 shows m_cancellable; the list buttons are enabled only for
// filter 0.
void OrderTables::setOrderFilter(int filter) {
  m_filter = filter;
  m_c.host.setListButtons(filter == 0);
}

void OrderTables::showSelectedOrders(int mode) {
  const auto& rows = m_filter == 0 ? m_orders : m_cancellable;
  // The first text uses a single precision taken from the first row (2 for an empty list), while
  // the second text, given nullopt, uses each row's own precision.
  int precision = rows.empty() ? 2 : precisionOf(rows.front()[OrderRow::kCode]);
  m_c.host.reloadOrders(rows.size(), orderLinesText(rows, precision), mode, orderLinesText(rows, std::nullopt));
}

// Rows are joined by newlines with no trailing newline, and each line ends with that row's note
// fields.
std::string OrderTables::orderLinesText(const std::vector<OrderRow>& rows, std::optional<int> precision) const {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\n";
    const int decimals = precision ? *precision : precisionOf(rows[i][OrderRow::kCode]);
    text += orderListLine(rows[i], decimals) + orderNoteFields(noteFor(rows[i]));
  }
  return text;
}

// Merges into any existing note: empty fields never overwrite kept ones. An empty key is ignored,
// and any other key creates an entry even when both fields are empty.
void OrderTables::setOrderNote(const std::string& key, const OrderNote& note) {
  if (key.empty()) return;
  OrderNote& kept = m_notes[key];
  if (!note.reason.empty()) kept.reason = note.reason;
  if (!note.link.empty()) kept.link = note.link;
}

// Looks the row up by client reference first and then by order id; for each field, the first
// non-empty value found is kept.
OrderNote OrderTables::noteFor(const OrderRow& row) const {
  OrderNote note;
  for (const std::string* key : {&row[OrderRow::kClientRef], &row[OrderRow::kOrderId]}) {
    if (key->empty()) continue;
    auto it = m_notes.find(*key);
    if (it == m_notes.end()) continue;
    if (note.reason.empty()) note.reason = it->second.reason;
    if (note.link.empty()) note.link = it->second.link;
  }
  return note;
}

// The map is ordered by currency code. The first entry carries the label and later entries are
// separated by three spaces; a currency with no known name is shown by its code.
std::string realisedProfitText(const std::map<std::string, double>& byCurrency) {
  std::string text;
  for (const auto& [currency, profit] : byCurrency) {
    std::string name = currencyName(currency);
    text += (text.empty() ? "已实现盈亏(本次登录)：" : "   ") + (name.empty() ? currency : name) + " " +
            formatDecimal(wire::formatFixed(profit), 2);
  }
  return text;
}

// Takes the fill since the previous report as the difference from the earlier filled quantity and
// value. Only a fill on the side opposite the held position realises profit. For example, a long
// position with average cost 10 and quantity 3, given a new fill of 5 for a value of 60, gives
// price 12, a per-unit gain of 2 and a closed quantity of min(5, 3) = 3; with multiplier 1, 6 is
// added to the position currency's total.
void OrderTables::realiseFill(const OrderRow& row, double filledBefore, double valueBefore) {
  const double filled = wire::readNumber(row[OrderRow::kFilled]) - filledBefore;
  const double value = wire::readNumber(row[OrderRow::kFilledValue]) - valueBefore;
  // Reports that add no quantity or no value do nothing, which also keeps the division by filled
  // away from zero.
  if (filled <= 0 || value <= 0) return;
  auto position = std::find_if(m_positions.begin(), m_positions.end(),
                               [&](const PositionRow& p) { return p.code == row[OrderRow::kCode]; });
  if (position == m_positions.end()) return;
  // The position push comes after the report: the position is still the one the fill closes.
  const bool longHeld = position->direction == "0";
  const bool closes = longHeld ? row[OrderRow::kSide] == "1" : row[OrderRow::kSide] == "0";
  if (!closes) return;
  const double closed = std::min(filled, wire::readNumber(position->quantity));
  const double price = value / filled;
  const double perUnit = (price - wire::readNumber(position->averageCost)) * (longHeld ? 1 : -1);
  m_realised[position->currency] += perUnit * closed * wire::readNumber(position->multiplier);
  m_c.host.realisedProfit(realisedProfitText(m_realised));
}

void OrderTables::noticeRefusal(const OrderRow& row, const std::string& reason) {
  std::string what = "委托 " + row[OrderRow::kOrderId] + " (" + row[OrderRow::kCode] + ") 已作废：";
  m_c.host.showNotice(what + (reason.empty() ? std::string(kNoReasonGiven) : reason), kRefusalColour);
}

std::vector<std::string> OrderTables::orderListLines() const {
  // Mirrors the first text of showSelectedOrders, with the precision of the first row used for
  // every line.
  const auto& rows = m_filter == 0 ? m_orders : m_cancellable;
  int precision = rows.empty() ? 2 : precisionOf(rows.front()[OrderRow::kCode]);
  std::vector<std::string> lines;
  for (const auto& r : rows) lines.push_back(orderListLine(r, precision) + orderNoteFields(noteFor(r)));
  return lines;
}

std::vector<std::string> OrderTables::positionLines() const {
  std::vector<std::string> lines;
  for (const auto& p : m_positions) lines.push_back(positionRowText(p, precisionOf(p.code)));
  return lines;
}

// Brings the host's row count to the size of m_positions by deleting or inserting at the end, then
// rewrites every row. m_positionRowsShown tracks how many rows the host holds.
void OrderTables::showAllPositions() {
  const int wanted = static_cast<int>(m_positions.size());
  while (m_positionRowsShown > wanted) m_c.host.positionCommand(ListOp::Delete, --m_positionRowsShown);
  while (m_positionRowsShown < wanted) m_c.host.positionCommand(ListOp::Insert, m_positionRowsShown++);
  for (int i = 0; i < wanted; ++i) {
    const auto& p = m_positions[static_cast<std::size_t>(i)];
    m_c.host.positionCommand(ListOp::SetRow, i, positionRowText(p, precisionOf(p.code)));
  }
}

// Rows with "---" or empty profit are left out of the sum.
double OrderTables::floatingProfitSum() const {
  double sum = 0;
  for (const auto& p : m_positions) {
    if (p.profit != "---" && !p.profit.empty()) sum += wire::readNumber(p.profit);
  }
  return sum;
}

// Only positions in the quoted code are recomputed, and only rows the host already holds are
// redrawn. The funds figures are refreshed only when some profit actually changed and a summary
// has been received.
void OrderTables::onQuote(const std::string& code) {
  bool changed = false;
  for (std::size_t i = 0; i < m_positions.size(); ++i) {
    PositionRow& p = m_positions[i];
    if (p.code != code) continue;
    std::string profit = profitOf(p);
    if (profit == p.profit) continue;
    p.profit = std::move(profit);
    changed = true;
    if (static_cast<int>(i) < m_positionRowsShown) {
      m_c.host.positionCommand(ListOp::SetRow, static_cast<int>(i), positionRowText(p, precisionOf(p.code)));
    }
  }
  if (!changed || !m_haveSummary) return;
  gateway::SummaryResult now = followingProfit();
  // The view is redrawn only after a funds reply has filled it; onFundsQuery clears m_fundsShown
  // while a new answer is pending.
  if (m_fundsShown) m_c.host.fundsView(0, fundsBlock(now));
  std::string funds = figure(now.availableFunds);
  // The account figures are sent only when the formatted available funds differ from the last sent
  // text.
  if (funds != m_funds) {
    m_funds = std::move(funds);
    if (m_c.states.trade == gateway::kLoggedIn) sendAccountFigures();
  }
}

// A full summary replaces m_summary, while a partial one copies only its non-empty fields. The
// floating-profit sum is recorded at this point, so followingProfit adds only profit changes made
// after this summary.
void OrderTables::remember(const gateway::SummaryResult& r, bool full) {
  if (full) {
    m_summary = r;
  } else {
    for (auto member : {&gateway::SummaryResult::netLiquidation, &gateway::SummaryResult::initialMargin,
                        &gateway::SummaryResult::maintenanceMargin, &gateway::SummaryResult::availableFunds,
                        &gateway::SummaryResult::excessLiquidity, &gateway::SummaryResult::dayTradesCount}) {
      if (!(r.*member).empty()) m_summary.*member = r.*member;
    }
  }
  m_summaryProfit = floatingProfitSum();
  m_haveSummary = true;
}

gateway::SummaryResult OrderTables::followingProfit() const {
  // Net liquidation, available funds and excess liquidity hold the floating
  // profit; the margins and the day-trade count do not.
  gateway::SummaryResult r = m_summary;
  // For example, a summary kept with net liquidation 1000 while positions showed 50 of profit, and
  // positions that now show 80, give a delta of 30, so the value becomes 1030.
  double delta = floatingProfitSum() - m_summaryProfit;
  for (auto member : {&gateway::SummaryResult::netLiquidation, &gateway::SummaryResult::availableFunds,
                      &gateway::SummaryResult::excessLiquidity}) {
    std::string& text = r.*member;
    // Blank values and values below -100 are left as received.
    if (wire::trim(text).empty() || wire::readNumber(text) < -100) continue;
    text = wire::formatFixed(wire::readNumber(text) + delta);
  }
  return r;
}

// --- order lists -----------------------------------------------------------

void OrderTables::onAllOrdersQuery() {
  // Starts a state-ordered read of all orders: the lists are emptied and shown empty before the
  // first page is requested.
  if (!queryConnectionUp()) return;
  // Nothing is sent unless the busy state can be taken for this query.
  if (!m_c.busy.take(DeskState::QueryAllOrders, true)) return;
  setOrderFilter(0);
  m_orders.clear();
  m_seenAll.clear();
  m_cancellable.clear();
  showSelectedOrders(0);
  m_paging = OrderPaging{};
  m_dayFetch = false;
  sendAllOrdersPage();
}

void OrderTables::sendAllOrdersPage() {
  setSlot(m_c.replySlots.orderListReplyMessage, Msg::AllOrdersReply);
  // During a day fetch, kinds other than 2 are asked by date, with today's server date as both
  // ends of the range; kind 2 and every non-day fetch use the state query.
  if (m_dayFetch && m_paging.kind != 2) {
    // By date: the state query gives at most the first pages of these kinds.
    std::string today = dashedDate(serverToday(m_c));
    gateway::sendOrdersByDate(m_c.lookup, m_paging.kind, today, today, m_paging.page);
    return;
  }
  gateway::sendOrdersByState(m_c.lookup, m_paging.kind, m_paging.page);
}

// Starts a day fetch without sending anything itself. The seen-key sets are reset so every item of
// the new round is merged again. Raising the serial means that rows marked as having no report
// from now on are settled only by a later round, never by this one.
void OrderTables::prepareOrderTables() {
  // Rows stay: a page that is not read must not take a row with it.
  m_seenAll.clear();
  m_seenCancellable.clear();
  m_paging = OrderPaging{};
  m_dayFetch = true;
  ++m_dayFetchSerial;
}

// Placeholder rows still at "---" that have a client reference get the no-report status and are
// tagged with the current round's serial. Rows without a client reference are left alone because
// m_noReport is keyed by it.
void OrderTables::markSentWithoutReport() {
  bool changed = false;
  for (auto& row : m_orders) {
    if (row[OrderRow::kStatus] != "---" || row[OrderRow::kClientRef].empty()) continue;
    row[OrderRow::kStatus] = std::string(kStatusNoReport);
    m_noReport[row[OrderRow::kClientRef]] = m_dayFetchSerial;
    changed = true;
  }
  if (changed) showSelectedOrders(0);
}

// Recomputes the cancellable list from m_orders: only rows with the submitted label and a real
// order id qualify.
void OrderTables::rebuildCancellable() {
  m_cancellable.clear();
  for (const auto& row : m_orders) {
    if (row[OrderRow::kStatus] == gateway::kStateSubmittedLabel && row[OrderRow::kOrderId] != "---" &&
        !row[OrderRow::kOrderId].empty()) {
      m_cancellable.push_back(row);
    }
  }
}

void OrderTables::mergeDayPage(const gateway::SubmittedOrdersPage* page) {
  bool hadNew = false;
  // A null page is handled like an empty one, so paging still advances and the fetch can finish.
  for (const auto& item : page != nullptr ? page->items : std::vector<gateway::SubmittedOrdersResult>{}) {
    if (!hasOrderId(item)) continue;
    OrderRow server = rowFromItem(item);
    // Keys already merged in this round are skipped and do not count as new for paging.
    if (!m_seenAll.insert(server.key()).second) continue;
    hadNew = true;
    auto row = std::find_if(m_orders.begin(), m_orders.end(),
                            [&](const OrderRow& r) { return r[OrderRow::kOrderId] == server[OrderRow::kOrderId]; });
    if (row == m_orders.end()) {
      // The oldest row still without an order id that fits: one whose report
      // is on its way, or one the drop left without a report.
      auto fits = [&](const OrderRow& r) {
        if (r[OrderRow::kOrderId] != "---" || !mayBeOrderOf(r, server)) return false;
        if (r[OrderRow::kStatus] != "---" && r[OrderRow::kStatus] != kStatusNoReport) return false;
        return mayTakeOrder(r, server[OrderRow::kOrderId]);
      };
      // Reverse iteration visits the oldest rows first; std::next(...).base() turns the found
      // reverse iterator into the forward iterator of the same row.
      auto oldest = std::find_if(m_orders.rbegin(), m_orders.rend(), fits);
      if (oldest != m_orders.rend()) row = std::next(oldest).base();
    }
    if (row == m_orders.end()) {
      // Not a row of the list: one trimmed from it, or placed elsewhere.
      auto seen = m_sightings.find(server[OrderRow::kOrderId]);
      // The client reference comes from an earlier sighting first and from the store's order state
      // only when the sighting has none.
      std::string cid = seen != m_sightings.end() ? seen->second.clientRef : std::string();
      if (auto known = m_c.store.findOrderStateById(server[OrderRow::kOrderId]); known && cid.empty()) {
        cid = known->clientRef;
      }
      noteSighting(server[OrderRow::kOrderId], cid);
      m_c.store.upsertOrderState({cid, server[OrderRow::kOrderId], server[OrderRow::kStatus], server[OrderRow::kFilled],
                                  server[OrderRow::kQuantity]});
      insertNewestFirst(m_orders, std::move(server));
      continue;
    }
    // The earlier status is kept so the copy callback fires only on a change into a final status.
    const std::string statusBefore = (*row)[OrderRow::kStatus];
    mergeServerRow(*row, server);
    noteSighting((*row)[OrderRow::kOrderId], (*row)[OrderRow::kClientRef]);
    // Once the server has confirmed the row, its send number and any no-report mark are no longer
    // needed for matching or settling.
    m_sentAt.erase((*row)[OrderRow::kClientRef]);
    m_noReport.erase((*row)[OrderRow::kClientRef]);
    m_c.store.upsertOrderState({(*row)[OrderRow::kClientRef], (*row)[OrderRow::kOrderId], (*row)[OrderRow::kStatus],
                                (*row)[OrderRow::kFilled], (*row)[OrderRow::kQuantity]});
    const std::string& status = (*row)[OrderRow::kStatus];
    if (row->flag != 0 && m_copyOrderFinished && status != statusBefore && isFinalStatus(status)) {
      m_copyOrderFinished(*row);
    }
  }
  // The cancellable list is rebuilt after every page so that it follows the statuses merged so
  // far.
  rebuildCancellable();
  m_paging = nextDayFetchPage(m_paging, hadNew);
  if (!m_paging.finished) {
    sendAllOrdersPage();
    return;
  }
  // The list is shown once the day is read: a long day would otherwise be
  // redrawn whole after every page.
  settleNoReportRows();
  trimOrders();
  rebuildCancellable();
  showSelectedOrders(0);
  m_dayFetch = false;
  // The busy state returns to idle only after the last page of the day has been merged.
  m_c.busy.take(DeskState::Idle, false);
}

// Ids that are empty or "---" are never recorded. The first sighting stores how many orders had
// been sent at that moment, and try_emplace keeps that number on later sightings. A non-empty
// client reference always replaces the stored one.
void OrderTables::noteSighting(const std::string& orderId, const std::string& clientRef) {
  if (orderId.empty() || orderId == "---") return;
  auto [it, first] = m_sightings.try_emplace(orderId, Sighting{m_sentCount, {}});
  if (!clientRef.empty()) it->second.clientRef = clientRef;
}

// An unknown id may fill any row. An id already tied to a client reference may fill only that row.
// Otherwise the row must have been sent no later than the first sighting: with an id first seen
// when four orders had been sent, a row with send number 3 may take it but one with number 5 may
// not. Rows without a send number are allowed.
bool OrderTables::mayTakeOrder(const OrderRow& row, const std::string& orderId) const {
  auto seen = m_sightings.find(orderId);
  if (seen == m_sightings.end()) return true;
  if (!seen->second.clientRef.empty()) return seen->second.clientRef == row[OrderRow::kClientRef];
  auto sent = m_sentAt.find(row[OrderRow::kClientRef]);
  return sent == m_sentAt.end() || sent->second <= seen->second.sentBefore;
}

// Only rows that still show the no-report status and were marked in an earlier round are changed;
// the mark is removed with them.
void OrderTables::settleNoReportRows() {
  for (auto& row : m_orders) {
    auto marked = m_noReport.find(row[OrderRow::kClientRef]);
    if (row[OrderRow::kStatus] != kStatusNoReport || marked == m_noReport.end() || marked->second >= m_dayFetchSerial) {
      continue;
    }
    row[OrderRow::kStatus] = std::string(kStatusNotReceived);
    m_noReport.erase(marked);
  }
}

void OrderTables::onAllOrdersPage(const gateway::SubmittedOrdersPage* page) {
  // Every reply resets the busy ticks, even an empty page that ends the fetch.
  m_c.busy.resetTicks();
  if (m_dayFetch) {
    mergeDayPage(page);
    return;
  }
  bool hadRows = page != nullptr && !page->items.empty();
  if (hadRows) {
    for (const auto& item : page->items) {
      if (!hasOrderId(item)) continue;
      OrderRow row = rowFromItem(item);
      if (!m_seenAll.insert(row.key()).second) continue;
      std::string cid;
      // The client reference can come only from the store here, because a state query has no local
      // placeholder to match.
      if (auto known = m_c.store.findOrderStateById(row[OrderRow::kOrderId])) cid = known->clientRef;
      noteSighting(row[OrderRow::kOrderId], cid);
      m_c.store.upsertOrderState(
          {cid, row[OrderRow::kOrderId], row[OrderRow::kStatus], row[OrderRow::kFilled], row[OrderRow::kQuantity]});
      // In this path the cancellable list is built from the same pages rather than rebuilt
      // afterwards.
      if (row[OrderRow::kStatus] == gateway::kStateSubmittedLabel) m_cancellable.push_back(row);
      insertNewestFirst(m_orders, std::move(row));
    }
    sortNewestFirst(m_cancellable);
    // Unlike the day fetch, the list is redrawn after every page.
    showSelectedOrders(2);
  }
  m_paging = nextOrderPage(m_paging, hadRows);
  if (m_paging.finished) {
    m_c.busy.take(DeskState::Idle, false);
  } else {
    sendAllOrdersPage();
  }
}

// Reads the submitted orders page by page with the kind-2 state query, until a page comes back
// empty.
void OrderTables::onCancellableQuery() {
  if (!queryConnectionUp()) return;
  if (!m_c.busy.take(DeskState::QueryCancellable, true)) return;
  setOrderFilter(1);
  m_cancellable.clear();
  m_seenCancellable.clear();
  showSelectedOrders(0);
  m_cancellablePage = 1;
  setSlot(m_c.replySlots.orderListReplyMessage, Msg::CancellableOrdersReply);
  gateway::sendOrdersByState(m_c.lookup, 2, 1);
}

void OrderTables::onCancellablePage(const gateway::SubmittedOrdersPage* page) {
  // A null or empty page ends the query and releases the busy state; every other page asks for the
  // next one.
  if (page == nullptr || page->items.empty()) {
    m_c.busy.take(DeskState::Idle, false);
    return;
  }
  m_c.busy.resetTicks();
  for (const auto& item : page->items) {
    if (!hasOrderId(item)) continue;
    OrderRow row = rowFromItem(item);
    // An empty client reference never clears the reference of an earlier sighting.
    noteSighting(row[OrderRow::kOrderId], {});
    if (m_seenCancellable.insert(row.key()).second) m_cancellable.push_back(std::move(row));
  }
  sortNewestFirst(m_cancellable);
  // The list is redrawn only while the cancellable filter is selected.
  if (m_filter == 1) showSelectedOrders(2);
  ++m_cancellablePage;
  setSlot(m_c.replySlots.orderListReplyMessage, Msg::CancellableOrdersReply);
  gateway::sendOrdersByState(m_c.lookup, 2, m_cancellablePage);
}

// Applies a single order report. It updates the matching row of m_orders or the store alone, keeps
// the cancellable list in step, clears any position closing mark the order held, and finally
// passes the report to the watcher.
void OrderTables::applyOrderInfo(const gateway::OrderInfo& info) {
  // All orders: by client reference, else by order id.
  OrderRow* row = nullptr;
  for (auto& r : m_orders) {
    if (!info.cid.empty() && r[OrderRow::kClientRef] == info.cid) {
      row = &r;
      break;
    }
  }
  if (row == nullptr && !info.oid.empty()) {
    for (auto& r : m_orders) {
      if (r[OrderRow::kOrderId] == info.oid) {
        row = &r;
        break;
      }
    }
  }
  // A non-empty info.rs is stored as the note reason, keyed by info.oid, or by info.cid when
  // info.oid is empty.
  if (!info.rs.empty()) setOrderNote(info.oid.empty() ? info.cid : info.oid, OrderNote{info.rs, {}});
  if (row != nullptr) {
    // The status, filled quantity and filled value are captured before the report is applied;
    // realiseFill and the status checks compare against them.
    const std::string statusBefore = (*row)[OrderRow::kStatus];
    const double filledBefore = wire::readNumber((*row)[OrderRow::kFilled]);
    const double valueBefore = wire::readNumber((*row)[OrderRow::kFilledValue]);
    // Only non-empty report fields replace row fields, so a partial report keeps the rest of the
    // row.
    auto take = [](std::string& target, const std::string& value) {
      if (!value.empty()) target = value;
    };
    take((*row)[OrderRow::kClientRef], info.cid);
    take((*row)[OrderRow::kFilled], info.fnum);
    if (!info.oid.empty() && info.oid != (*row)[OrderRow::kOrderId]) {
      // A day fetch may have given the row a look-alike's id: the report's id is the row's.
      auto earlier = m_sightings.find((*row)[OrderRow::kOrderId]);
      // The earlier id's sighting is released only if it was tied to this row, which lets another
      // row take that id later.
      if (earlier != m_sightings.end() && earlier->second.clientRef == (*row)[OrderRow::kClientRef]) {
        earlier->second.clientRef.clear();
      }
      (*row)[OrderRow::kOrderId] = info.oid;
      // With its own id confirmed by a report, the row no longer competes in mayTakeOrder.
      m_sentAt.erase((*row)[OrderRow::kClientRef]);
    }
    noteSighting(info.oid, (*row)[OrderRow::kClientRef]);
    // A state the table does not know leaves the status text as it was.
    if (std::string shown = statusFromServerState(info.st); !info.st.empty() && shown != info.st) {
      (*row)[OrderRow::kStatus] = shown;
    }
    take((*row)[OrderRow::kFee], info.mg);
    take((*row)[OrderRow::kFilledValue], info.ps);
    // The average is recomputed only when the filled quantity is non-zero, which keeps
    // averagePrice from dividing by zero.
    if (!info.ps.empty() && wire::readNumber((*row)[OrderRow::kFilled]) != 0) {
      (*row)[OrderRow::kAverage] = averagePrice(info.ps, (*row)[OrderRow::kFilled]);
    }
    m_c.store.upsertOrderState({(*row)[OrderRow::kClientRef], (*row)[OrderRow::kOrderId], (*row)[OrderRow::kStatus],
                                (*row)[OrderRow::kFilled], (*row)[OrderRow::kQuantity]});
    const std::string& status = (*row)[OrderRow::kStatus];
    // The refusal notice is shown once, when the status first turns inactive.
    if (status != statusBefore && status == gateway::kStateInactiveLabel) noticeRefusal(*row, info.rs);
    realiseFill(*row, filledBefore, valueBefore);
    // The own-order callback receives only rows with a zero flag and a real order id.
    if (row->flag == 0 && m_ownOrderChanged && !(*row)[OrderRow::kOrderId].empty() &&
        (*row)[OrderRow::kOrderId] != "---") {
      m_ownOrderChanged(ownOrderRecord(*row, m_c.accountText ? m_c.accountText() : std::string(), info));
    }
    // A report that leaves the row with a status other than no-report clears any pending mark, so
    // settleNoReportRows will not overwrite that status.
    if (status != kStatusNoReport) m_noReport.erase((*row)[OrderRow::kClientRef]);
    if (row->flag != 0 && m_copyOrderFinished && status != statusBefore && isFinalStatus(status)) {
      m_copyOrderFinished(*row);
    }
  } else if (!info.oid.empty() && !info.cid.empty()) {
    noteSighting(info.oid, info.cid);
    // An order of an earlier run (the copy engine resumes its watches after a
    // restart): its state is kept although the list does not show it.
    std::string shown = statusFromServerState(info.st);
    // The quantity is stored as an empty string because no row supplies one.
    m_c.store.upsertOrderState({info.cid, info.oid, shown, info.fnum, ""});
  }

  // Cancellable orders, by order id.
  auto working = std::find_if(m_cancellable.begin(), m_cancellable.end(), [&](const OrderRow& r) {
    return !info.oid.empty() && r[OrderRow::kOrderId] == info.oid;
  });
  if (working == m_cancellable.end()) {
    // A submitted report for an order missing from the cancellable list adds a copy of the
    // m_orders row with the same client reference. Without that row, nothing is added.
    if (isSubmittedState(info.st) && !info.oid.empty()) {
      auto source = std::find_if(m_orders.begin(), m_orders.end(), [&](const OrderRow& r) {
        return !info.cid.empty() && r[OrderRow::kClientRef] == info.cid;
      });
      if (source != m_orders.end()) {
        OrderRow copy;
        // Copies the leading fields up to and including the quantity, then replaces the fill,
        // status, fee, average and id with the report's values or placeholders.
        for (std::size_t i = 0; i <= OrderRow::kQuantity; ++i) copy.t[i] = source->t[i];
        copy[OrderRow::kFilled] = info.fnum;
        copy[OrderRow::kStatus] = std::string(gateway::kStateSubmittedLabel);
        copy[OrderRow::kFee] = "---";
        copy[OrderRow::kAverage] = "---";
        copy[OrderRow::kOrderId] = info.oid;
        insertAsNewest(m_cancellable, std::move(copy));
      }
    }
  } else if (endsWorking(info.st)) {
    m_cancellable.erase(working);
  } else {
    if (!info.mg.empty()) (*working)[OrderRow::kFee] = info.mg;
    if (!info.ps.empty() && wire::readNumber((*working)[OrderRow::kFilled]) != 0) {
      (*working)[OrderRow::kAverage] = averagePrice(info.ps, (*working)[OrderRow::kFilled]);
    }
  }

  showSelectedOrders(1);

  // A close order that ended takes its position's closing mark with it.
  if (endsWorking(info.st) && !info.cid.empty()) {
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
      auto& p = m_positions[i];
      if (!p.closing || p.closeReference != info.cid) continue;
      p.closing = false;
      if (static_cast<int>(i) < m_positionRowsShown) {
        m_c.host.positionCommand(ListOp::SetRow, static_cast<int>(i), positionRowText(p, precisionOf(p.code)));
      }
    }
  }
  // The watcher runs last, after every table already reflects the report.
  if (m_reportWatcher) m_reportWatcher(info);
}

// Adds a placeholder row for an order just sent. The "---" fields are what mergeDayPage and
// markSentWithoutReport look for until a report or page fills them.
void OrderTables::recordLocalRow(const gateway::NewOrderRequest& request) {
  std::time_t now = std::time(nullptr);
  OrderRow row;
  // The date is built as "20" plus yymmdd from the local clock, and the time of day is converted
  // by shell::serverTimeOfDay.
  row[OrderRow::kTime] = "20" + localStamp("%y%m%d", now) + " " + shell::serverTimeOfDay(localStamp("%H:%M:%S", now));
  row[OrderRow::kName] = m_c.store.nameForCode(request.code).value_or("");
  row[OrderRow::kCode] = request.code;
  // Maps request codes to the row's codes: M, L and S become 0, 1 and 2, and B and S for the side
  // become 0 and 1. Anything else is left empty.
  row[OrderRow::kType] = request.priceType == "M"   ? "0"
                         : request.priceType == "L" ? "1"
                         : request.priceType == "S" ? "2"
                                                    : "";
  row[OrderRow::kSide] = request.side == "B" ? "0" : request.side == "S" ? "1" : "";
  row[OrderRow::kPrice] = request.priceType == "M" ? "0.00" : request.price;
  row[OrderRow::kQuantity] = request.quantity;
  row[OrderRow::kFilled] = "0";
  for (auto i : {OrderRow::kStatus, OrderRow::kFee, OrderRow::kAverage, OrderRow::kOrderId}) row[i] = "---";
  row[OrderRow::kClientRef] = request.clientReference;
  row.flag = request.replicated;
  // Send numbers rise with each order, and mayTakeOrder compares them with sighting counts.
  m_sentAt[request.clientReference] = ++m_sentCount;
  insertAsNewest(m_orders, std::move(row));
  trimOrders();
  showSelectedOrders(1);
}

// Removes the oldest rows with a final status until at most kKeptOrders remain. If no row has a
// final status, the list is left longer than that.
void OrderTables::trimOrders() {
  while (m_orders.size() > kKeptOrders) {
    auto oldest = std::find_if(m_orders.rbegin(), m_orders.rend(),
                               [](const OrderRow& r) { return isFinalStatus(r[OrderRow::kStatus]); });
    if (oldest == m_orders.rend()) return;
    m_orders.erase(std::next(oldest).base());
  }
}

// --- positions ---------------------------------------------------------------

void OrderTables::onPositionQuery() {
  // Empties the positions table and the host's rows before requesting the positions.
  if (!queryConnectionUp()) return;
  if (!m_c.busy.take(DeskState::QueryPositions, true)) return;
  m_positions.clear();
  m_c.host.positionCommand(ListOp::Clear, 0);
  m_positionRowsShown = 0;
  m_picked.clear();
  setSlot(m_c.replySlots.positionReplyMessage, Msg::PositionReply);
  gateway::sendPositions(m_c.lookup);
}

// Rows without a code are ignored, and a flat row never adds a position. A flat row removes an
// existing position only when removeWhenFlat is set, as it is for pushes; rows of a query keep it.
// A replacement keeps the earlier closing mark and reference and recomputes profit.
void OrderTables::upsertPosition(const gateway::PositionResult& r, bool removeWhenFlat) {
  if (r.code.empty()) return;
  auto it =
      std::find_if(m_positions.begin(), m_positions.end(), [&](const PositionRow& p) { return p.code == r.code; });
  bool flat = wire::readInteger(r.quantity) == 0;
  if (it == m_positions.end()) {
    if (flat) return;
    PositionRow p = positionFromResult(r);
    p.profit = profitOf(p);
    m_positions.push_back(std::move(p));
    return;
  }
  if (removeWhenFlat && flat) {
    m_positions.erase(it);
    return;
  }
  PositionRow p = positionFromResult(r);
  p.closing = it->closing;
  p.closeReference = it->closeReference;
  p.profit = profitOf(p);
  *it = std::move(p);
}

void OrderTables::onPositionRow(const gateway::PositionResult* row) {
  // Each row redraws the whole table, so the list is complete when the final null arrives.
  if (row == nullptr) return;  // end of the list; the decoder ends the command
  upsertPosition(*row, false);
  showAllPositions();
}

void OrderTables::onPositionPush(const gateway::PositionResult& row) {
  upsertPosition(row, true);
  showAllPositions();
}

// Clears the positions and tells the host to show an empty order list; m_orders and m_cancellable
// themselves are kept.
void OrderTables::emptyListsAfterQueryLoss() {
  m_positions.clear();
  m_c.host.positionCommand(ListOp::Clear, 0);
  m_positionRowsShown = 0;
  m_c.host.reloadOrders(0, {}, 0);
}

// --- funds -------------------------------------------------------------------

void OrderTables::sendAccountFigures() {
  // An account text provider that is not set sends an empty account.
  std::string account = m_c.accountText ? m_c.accountText() : std::string();
  m_c.host.showAccountFigures(account, m_funds, dayTradesDisplay(m_dayTrades));
}

void OrderTables::onFundsQuery() {
  // Opening the view may have started it already: its answer is on the way.
  if (m_c.busy.state() == DeskState::QueryFunds) return;
  if (!m_c.busy.take(DeskState::QueryFunds, true)) return;
  // The funds view is cleared and m_fundsShown stays false until the reply arrives.
  m_c.host.fundsView(1, {});
  m_fundsShown = false;
  setSlot(m_c.replySlots.summaryReplyMessage, Msg::FundsReply);
  gateway::sendSummary(m_c.lookup);
}

void OrderTables::onFundsShown() {
  // Opening the funds view queries on its own only until the first funds reply, and only while
  // logged in and idle.
  if (m_fundsLoaded || m_c.states.query != gateway::kLoggedIn || !m_c.busy.isIdle(false)) return;
  onFundsQuery();
}

void OrderTables::onExecutionsShown() {
  if (m_c.states.query != gateway::kLoggedIn || !m_c.busy.isIdle(false)) return;
  onExecutionQuery();
}

void OrderTables::onFundsReply(const gateway::SummaryResult& r) {
  m_c.host.fundsView(0, fundsBlock(r));
  m_fundsLoaded = true;
  m_fundsShown = true;
  // The reply is a full summary; available funds are kept as the formatted figure that onQuote
  // compares against.
  remember(r, true);
  m_funds = figure(r.availableFunds);
  m_dayTrades = r.dayTradesCount;
  if (m_c.states.trade == gateway::kLoggedIn) sendAccountFigures();
  m_c.busy.take(DeskState::Idle, false);
}

// Unlike onFundsReply, this keeps the raw available-funds text, sends the figures without checking
// the trade login state, and leaves the busy state alone.
void OrderTables::onSummaryReply(const gateway::SummaryResult& r) {
  remember(r, true);
  m_funds = r.availableFunds;
  m_dayTrades = r.dayTradesCount;
  sendAccountFigures();
}

void OrderTables::onSummaryPush(const gateway::SummaryResult& r) {
  // The first push becomes the whole summary; later pushes merge only their non-empty fields.
  remember(r, !m_haveSummary);
  bool changed = false;
  if (!r.availableFunds.empty() && r.availableFunds != m_funds) {
    m_funds = r.availableFunds;
    changed = true;
  }
  if (!r.dayTradesCount.empty() && r.dayTradesCount != m_dayTrades) {
    m_dayTrades = r.dayTradesCount;
    changed = true;
  }
  if (changed && m_c.states.trade == gateway::kLoggedIn) sendAccountFigures();
  // The funds view follows the pushes once it shows a block.
  const bool complete = !r.netLiquidation.empty() && !r.initialMargin.empty() && !r.maintenanceMargin.empty() &&
                        !r.availableFunds.empty() && !r.excessLiquidity.empty() && !r.dayTradesCount.empty();
  // The block is built from the push itself, so only a push carrying all six fields may redraw the
  // view, and only after a funds reply has loaded it.
  if (m_fundsLoaded && complete) m_c.host.fundsView(0, fundsBlock(r));
}

// --- executions ----------------------------------------------------------------

void OrderTables::onExecutionQuery() {
  // Reads the day's executions as kind 1 by date, page by page, until a page comes back empty.
  if (!queryConnectionUp()) return;
  // Opening the list may have started it already: its pages are on the way.
  if (m_c.busy.state() == DeskState::QueryExecutions) return;
  if (!m_c.busy.take(DeskState::QueryExecutions, true)) return;
  m_c.host.clearExecutions();
  m_executionLines.clear();
  m_seenExecutions.clear();
  m_executionPage = 1;
  // The date is fixed when the query starts, so every later page asks for the same day.
  m_executionDate = dashedDate(serverToday(m_c));
  setSlot(m_c.replySlots.orderListReplyMessage, Msg::ExecutionsReply);
  gateway::sendOrdersByDate(m_c.lookup, 1, m_executionDate, m_executionDate, m_executionPage);
}

void OrderTables::onExecutionsPage(const gateway::SubmittedOrdersPage* page) {
  // A null or empty page ends the query and releases the busy state.
  if (page == nullptr || page->items.empty()) {
    m_c.busy.take(DeskState::Idle, false);
    return;
  }
  m_c.busy.resetTicks();
  for (const auto& item : page->items) {
    if (!hasOrderId(item)) continue;
    OrderRow row = rowFromItem(item);
    // Keys already shown in this query are skipped; each new line is both stored and appended to
    // the host.
    if (!m_seenExecutions.insert(row.key()).second) continue;
    std::string text = executionRowText(row, precisionOf(row[OrderRow::kCode]));
    m_executionLines.push_back(text);
    m_c.host.appendExecution(text);
  }
  ++m_executionPage;
  setSlot(m_c.replySlots.orderListReplyMessage, Msg::ExecutionsReply);
  gateway::sendOrdersByDate(m_c.lookup, 1, m_executionDate, m_executionDate, m_executionPage);
}

}  // namespace velmora::desk
