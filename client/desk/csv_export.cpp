/*
 * Turns the panel's order, execution and position lists into tables and CSV text. deskListTable
 * pairs the fixed column names of a list with the comma-joined lines OrderTables gives for it.
 * selectColumns narrows or reorders such a table by index. csvDocument renders a table with
 * quoting, and writeCsvFile writes that text to disk.
 */
#include "client/desk/csv_export.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "client/desk/order_tables.h"
#include "client/records/text_ops.h"

namespace velmora::desk {

namespace {

const std::vector<std::string>& columnsOf(DeskList list) {
  static const std::vector<std::string> kOrders{"时间",   "名称", "代码",   "类型",     "买卖",   "委托价格", "委托量",
                                                "成交量", "状态", "手续费", "成交均价", "委托号", "原因",     "改单"};
  static const std::vector<std::string> kExecutions{"成交时间", "名称", "代码", "买卖", "成交均价", "成交量", "委托号"};
  static const std::vector<std::string> kPositions{"名称", "代码", "买卖", "数量", "持仓均价", "浮动盈亏", "币种"};
  // Any value other than Orders or Executions gets the position columns.
  switch (list) {
    case DeskList::Orders:
      return kOrders;
    case DeskList::Executions:
      return kExecutions;
    default:
      return kPositions;
  }
}

std::string field(const std::string& text) {
  // A field with no comma, quote, CR or LF goes out as it is. Otherwise it is wrapped in quotes
  // with each inner quote doubled, so a"b,c becomes "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string line(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ",";
    out += field(fields[i]);
  }
  // Every record ends in CRLF, the header included, so the document also ends with one.
  return out + "\r\n";
}

}  // namespace

ListTable deskListTable(const OrderTables& tables, DeskList list) {
  ListTable table;
  table.columns = columnsOf(list);
  std::vector<std::string> texts = list == DeskList::Orders       ? tables.orderListLines()
                                   : list == DeskList::Executions ? tables.executionLines()
                                                                  : tables.positionLines();
  for (const auto& text : texts) {
    std::vector<std::string> row;
    for (auto piece : gateway::wire::split(text, ",")) row.emplace_back(piece);
    // Orders without a note have no text for the last columns.
    if (row.size() < table.columns.size()) row.resize(table.columns.size());
    table.rows.push_back(std::move(row));
  }
  return table;
}

ListTable selectColumns(const ListTable& table, const std::vector<int>& columns) {
  ListTable out;
  auto pick = [&](const std::vector<std::string>& from) {
    std::vector<std::string> row;
    for (int c : columns) {
      // Each index is checked against that row's own size, so a short row just yields fewer
      // fields.
      if (c >= 0 && static_cast<std::size_t>(c) < from.size()) row.push_back(from[static_cast<std::size_t>(c)]);
    }
    return row;
  };
  out.columns = pick(table.columns);
  for (const auto& r : table.rows) out.rows.push_back(pick(r));
  return out;
}

std::string csvDocument(const ListTable& table) {
  // The byte-order mark goes only before the header line.
  std::string doc = "\xEF\xBB\xBF" + line(table.columns);
  for (const auto& r : table.rows) doc += line(r);
  return doc;
}

bool writeCsvFile(const std::string& path, const ListTable& table, std::string* error) {
  // Binary mode keeps the CRLF ends exactly as built, with no newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string doc = csvDocument(table);
  if (out) out.write(doc.data(), static_cast<std::streamsize>(doc.size()));
  if (out) out.close();
  // A failed open, write or close all end here, and the text takes strerror(errno) as it stands at
  // that point.
  if (!out) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace velmora::desk
