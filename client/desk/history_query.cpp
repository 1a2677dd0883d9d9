/*
 * Runs the trade-history query. onQuery checks the typed dates, takes the busy state and sends the
 * first page of kind 2. Each onPage reply either stores its new orders and asks for the next page,
 * or moves from kind 2 to kind 1 and then to kind 3. After kind 3, finish sorts the lines newest
 * first, shows the fixed-width report and returns the desk to Idle. m_seen and m_lines hold state
 * across the whole walk and are reset only by onQuery.
 */
#include "client/desk/history_query.h"

#include <algorithm>

#include "client/desk/decimal_text.h"
#include "client/desk/order_rows.h"
#include "client/desk/order_tables.h"
#include "client/desk/trade_panel_host.h"
#include "client/gateway/requests.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

namespace wire = gateway::wire;

bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool dateExists(const std::string& d) {
  // The caller has already checked that the text is eight digits, so the substrings always parse.
  int year = std::stoi(d.substr(0, 4));
  int month = std::stoi(d.substr(4, 2));
  int day = std::stoi(d.substr(6, 2));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year but 2000 is, so the 29th of February passes only in the second.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

std::string cleaned(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Only blanks and tabs are removed; any other character stays for the format check to refuse.
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

std::string reportLine(const std::string (&f)[11]) {
  static constexpr int kWidths[] = {12, 12, 6, -12, -12, -8, -8, 12, 22, 18, -12};
  std::string line;
  for (int i = 0; i < 11; ++i) {
    // The status column gets four spaces before it; every other column gets one.
    if (i > 0) line += i == 7 ? "    " : " ";
    line += padColumns(f[i], kWidths[i]);
  }
  return line + "\n";
}

}  // namespace

std::optional<std::string> historyDateRefusal(const std::string& from, const std::string& to,
                                              const std::string& today) {
  // The checks run in this order, and the first one that fails supplies the text.
  if (from.empty() || to.empty()) return "查询日期不能为空!";
  if (from.size() != 8 || to.size() != 8 || !allDigits(from) || !allDigits(to)) return "查询日期格式错误!";
  if (!dateExists(from) || !dateExists(to)) return "输入的日期不存在!";
  // Plain string comparison orders the dates correctly because both are eight-digit yyyymmdd
  // texts.
  if (to < from) return "查询日期错误：起始日期>结束日期!";
  // A date equal to today passes.
  if (from > today || to > today) return "只能查询今日以前的日期!";
  return std::nullopt;
}

std::string historyReportHeader() {
  const std::string f[11] = {"合约", "委托号", "买卖",     "委托价格", "平均价格", "委手",
                             "成手", "状态",   "成交时间", "名称",     "手续费"};
  return reportLine(f);
}

std::string historyReportLine(const gateway::SubmittedOrdersResult& item, int precision) {
  const auto& s = item.s;
  double filled = wire::readNumber(s[12]);
  // The average is the amount in s[9] divided by the filled quantity in s[12]. For example, 5000
  // over 10 gives 500, and a zero fill gives 0.
  std::string average = wire::formatFixed(filled != 0 ? wire::readNumber(s[9]) / filled : 0.0);
  // "0" shows as buy and "1" as sell; any other value leaves the side blank.
  std::string side = s[4] == "0" ? "买" : s[4] == "1" ? "卖" : "";
  const std::string f[11] = {s[0],
                             s[3],
                             side,
                             formatDecimal(s[5], precision),
                             formatDecimal(average, precision),
                             s[6],
                             s[12],
                             statusFromLetter(s[13]),
                             s[7] + " " + s[8],
                             withoutMainMark(s[1]),
                             formatDecimal(s[10], 2)};
  return reportLine(f);
}

void HistoryQuery::onQuery(const std::string& fromText, const std::string& toText) {
  std::string from = cleaned(fromText);
  std::string to = cleaned(toText);
  // A refused date shows its text in the error colour, and no request is sent.
  if (auto refusal = historyDateRefusal(from, to, serverToday(m_c))) {
    m_c.host.historyLine(*refusal, kHistoryErrorColour);
    return;
  }
  m_c.host.historyLine({}, kHistoryClearColour);
  // If the busy state cannot be taken, the query stops here with the message line already cleared.
  if (!m_c.busy.take(DeskState::QueryHistory, true)) return;
  m_from = dashedDate(from);
  m_to = dashedDate(to);
  m_lines.clear();
  m_seen.clear();
  m_c.host.historyView(1, {});
  m_c.host.historyView(0, "正在查询历史数据，请等待...");
  m_kind = 2;
  m_page = 1;
  sendPage();
}

void HistoryQuery::sendPage() {
  // The reply slot is set before every send, so each page reply is routed to HistoryReply.
  m_c.replySlots.orderListReplyMessage = platform::toInt(platform::Msg::HistoryReply);
  gateway::sendOrdersByDate(m_c.lookup, m_kind, m_from, m_to, m_page);
}

void HistoryQuery::onPage(const gateway::SubmittedOrdersPage* page) {
  // A null page and an empty page are treated alike: either ends the current kind.
  if (page != nullptr && !page->items.empty()) {
    m_c.busy.resetTicks();
    for (const auto& item : page->items) {
      const auto& s = item.s;
      // Rows without an order id are skipped.
      if (s[3].empty()) continue;
      // The key is the time plus the order id, so an order that appears on more than one page or
      // kind is listed once.
      if (!m_seen.insert(s[7] + " " + s[8] + s[3]).second) continue;
      int precision = m_c.store.marketRulesForCode(s[0]).precision;
      m_lines.push_back(Line{timeNumber(s[7] + s[8]), historyReportLine(item, precision)});
    }
    ++m_page;
  } else if (m_kind == 2) {
    m_kind = 1;
    m_page = 1;
  } else if (m_kind == 1) {
    m_kind = 3;
    m_page = 1;
  } else {
    finish();
    return;
  }
  sendPage();
}

void HistoryQuery::finish() {
  // The sort is descending by time, and lines with equal times keep the order in which they
  // arrived.
  std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line& a, const Line& b) { return a.time > b.time; });
  std::string report = historyReportHeader();
  for (const auto& l : m_lines) report += l.text;
  m_c.host.historyView(1, {});
  m_c.host.historyView(0, report);
  // This releases the busy state taken in onQuery.
  m_c.busy.take(DeskState::Idle, false);
}

}  // namespace velmora::desk
