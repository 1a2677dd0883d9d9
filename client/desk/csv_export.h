#pragma once

#include <string>
#include <vector>

namespace velmora::desk {

class OrderTables;

enum class DeskList { Orders, Executions, Positions };

// A list as the panel shows it: its column names and its rows, each row
// split into the panel's fields.
struct ListTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

ListTable deskListTable(const OrderTables& tables, DeskList list);
// Only the given columns, in the given order (the view's visible order);
// indexes outside the table are skipped.
ListTable selectColumns(const ListTable& table, const std::vector<int>& columns);
// UTF-8 with a byte-order mark (spreadsheet programs then read the Chinese),
// CRLF line ends, fields quoted when they hold a comma, a quote or a line end.
std::string csvDocument(const ListTable& table);
// Writes the document; false (and *error) when the file cannot be written.
bool writeCsvFile(const std::string& path, const ListTable& table, std::string* error = nullptr);

}  // namespace velmora::desk
