/*
 * Writes one board page as CSV. The header line and each row line go through appendLine, which
 * keeps only valid column numbers, joins the fields with commas and quotes each field as needed.
 */
#include "client/market/board_csv.h"

namespace velmora::market {

namespace {

void appendField(std::string& out, const std::string& field) {
  // Fields with none of these characters are written bare. Any other field is wrapped in quotes,
  // with each inner quote doubled: a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

template <class Text>
void appendLine(std::string& out, const std::vector<std::size_t>& columns, Text text) {
  bool first = true;
  for (std::size_t c : columns) {
    // Column numbers past the last column are skipped. If every column given is invalid, each line
    // is just CRLF.
    if (c >= kBoardColumnCount) continue;
    if (!first) out += ',';
    first = false;
    appendField(out, text(c));
  }
  out += "\r\n";
}

}  // namespace

std::string boardCsv(const QuoteBoard& board, std::size_t page, const std::vector<std::size_t>& columns) {
  std::string out = "\xEF\xBB\xBF";
  appendLine(out, columns, [](std::size_t c) { return std::string(kBoardColumns[c].header); });
  // Rows come from the board's cells as they are shown, in row order, so the CSV matches the
  // formatted texts.
  for (std::size_t r = 0; r < board.rowCount(page); ++r) {
    const auto& cells = board.cells(page, r);
    appendLine(out, columns, [&](std::size_t c) { return cells[c].text; });
  }
  return out;
}

}  // namespace velmora::market
