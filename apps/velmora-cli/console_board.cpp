#include "apps/velmora-cli/console_board.h"

#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "apps/velmora-cli/json_lines.h"
#include "apps/velmora-cli/json_text.h"
#include "client/market/board_csv.h"
#include "client/market/contract_matcher.h"

namespace velmora::cli {

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

json_t* text(const std::string& value) {
  return json_stringn(value.data(), value.size());
}

std::string dump(json_t* o) {
  JsonPtr owned(o, &json_decref);
  char* dumped = json_dumps(o, JSON_COMPACT | JSON_PRESERVE_ORDER);
  std::string result = dumped != nullptr ? dumped : "{}";
  free(dumped);
  return result;
}

const char* colourName(market::CellColour colour) {
  switch (colour) {
    case market::CellColour::Yellow:
      return "yellow";
    case market::CellColour::Red:
      return "red";
    case market::CellColour::Green:
      return "green";
    case market::CellColour::LightGrey:
      break;
  }
  return "lightgrey";
}

const char* kindName(market::MatchKind kind) {
  switch (kind) {
    case market::MatchKind::ExactCode:
      return "exact";
    case market::MatchKind::CodePrefix:
      return "prefix";
    case market::MatchKind::Other:
      break;
  }
  return "other";
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

constexpr std::size_t kSearchLines = 50;

}  // namespace

std::string boardRowJson(const market::QuoteBoard& board, std::size_t page, std::size_t row) {
  json_t* o = json_object();
  json_object_set_new(o, "board", text(board.pageName(page)));
  json_object_set_new(o, "row", json_integer(static_cast<json_int_t>(row)));
  json_object_set_new(o, "code", text(board.row(page, row).code));
  json_object_set_new(o, "live", json_boolean(board.row(page, row).marker != -1));
  json_t* cells = json_array();
  json_t* colours = json_array();
  for (const auto& cell : board.cells(page, row)) {
    json_array_append_new(cells, text(cell.text));
    json_array_append_new(colours, json_string(colourName(cell.colour)));
  }
  json_object_set_new(o, "cells", cells);
  json_object_set_new(o, "colours", colours);
  return dump(o);
}

void ConsoleBoard::rowsFlushed(std::size_t page, std::span<const std::size_t> rows) {
  if (!m_follow || m_board.pageName(page) != *m_follow) return;
  std::vector<std::size_t> sorted(rows.begin(), rows.end());
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t row : sorted) m_print(boardRowJson(m_board, page, row));
}

std::optional<CommandOutcome> runBoardCommand(const std::string& line, BoardCommandTarget& t) {
  auto w = words(line);
  if (w.empty()) return std::nullopt;
  const std::string& cmd = w[0];
  auto usage = [&](const char* form) { return CommandOutcome{errorJson(std::string("usage: ") + form), false}; };
  auto& board = t.board;

  if (cmd == "boards") {
    if (w.size() != 1) return usage("boards");
    json_t* o = json_object();
    json_object_set_new(o, "cmd", json_string("boards"));
    json_object_set_new(o, "result", json_integer(0));
    json_t* list = json_array();
    for (std::size_t p = 0; p < board.pageCount(); ++p) {
      json_t* entry = json_object();
      json_object_set_new(entry, "name", text(board.pageName(p)));
      json_object_set_new(entry, "rows", json_integer(static_cast<json_int_t>(board.rowCount(p))));
      json_object_set_new(entry, "current", json_boolean(static_cast<int>(p) == board.currentPage()));
      json_array_append_new(list, entry);
    }
    json_object_set_new(o, "boards", list);
    return CommandOutcome{dump(o), false};
  }
  if (cmd == "board") {
    if (w.size() == 3 && w[1] == "follow") {
      if (w[2] == "off") {
        t.view.follow(std::nullopt);
        return CommandOutcome{commandJson("board follow", 0), false};
      }
      if (!board.pageIndex(w[2]))
        return CommandOutcome{commandJson("board follow", -1, {{"board", echoed(w[2])}}), false};
      t.view.follow(w[2]);
      return CommandOutcome{commandJson("board follow", 0, {{"board", echoed(w[2])}}), false};
    }
    if (w.size() == 2 && w[1] == "open") {
      board.rowActivated();
      return CommandOutcome{commandJson("board open", 0), false};
    }
    if (w.size() == 3 && w[1] == "select") {
      bool found = board.selectContract(w[2]);
      return CommandOutcome{commandJson("board select", found ? 0 : -1, {{"code", echoed(w[2])}}), false};
    }
    if (w.size() == 4 && w[1] == "csv") {
      auto page = board.pageIndex(w[2]);
      if (!page) return CommandOutcome{commandJson("board csv", -1, {{"board", echoed(w[2])}}), false};
      std::vector<std::size_t> columns;
      for (std::size_t c = 0; c < market::kBoardColumnCount; ++c) columns.push_back(c);
      std::ofstream file(w[3], std::ios::binary | std::ios::trunc);
      file << market::boardCsv(board, *page, columns);
      return CommandOutcome{commandJson("board csv", file.good() ? 0 : -1, {{"file", echoed(w[3])}}), false};
    }
    if (w.size() != 2)
      return usage("board NAME | board follow NAME|off | board select CODE | board open | board csv NAME FILE");
    auto page = board.pageIndex(w[1]);
    if (!page) return CommandOutcome{commandJson("board", -1, {{"board", echoed(w[1])}}), false};
    std::string out;
    for (std::size_t r = 0; r < board.rowCount(*page); ++r) out += boardRowJson(board, *page, r) + "\n";
    out += commandJson("board", 0, {{"board", echoed(w[1])}, {"rows", std::to_string(board.rowCount(*page))}});
    return CommandOutcome{out, false};
  }
  if (cmd == "tab") {
    if (w.size() != 2) return usage("tab NAME");
    auto page = board.pageIndex(w[1]);
    if (page) board.setCurrentPage(static_cast<int>(*page));
    return CommandOutcome{commandJson(cmd, page ? 0 : -1, {{"board", echoed(w[1])}}), false};
  }
  if (cmd == "watch") {
    if (w.size() != 3 || (w[1] != "add" && w[1] != "del")) return usage("watch add|del CODE");
    bool done = w[1] == "add" ? board.addToWatchlist(w[2]) : board.removeFromWatchlist(w[2]);
    return CommandOutcome{commandJson("watch " + echoed(w[1]), done ? 0 : -1, {{"code", echoed(w[2])}}), false};
  }
  if (cmd == "search") {
    if (w.size() != 2) return usage("search TEXT");
    std::string typed = market::limitSearchText(w[1]);
    market::ContractMatcher matcher;
    matcher.setContracts(t.store.snapshotBoards());
    auto matches = matcher.match(market::asciiLower(typed));
    json_t* o = json_object();
    json_object_set_new(o, "cmd", json_string("search"));
    json_object_set_new(o, "result", json_integer(0));
    json_object_set_new(o, "text", text(typed));
    json_object_set_new(o, "count", json_integer(static_cast<json_int_t>(matches.size())));
    json_t* list = json_array();
    for (std::size_t i = 0; i < matches.size() && i < kSearchLines; ++i) {
      json_t* entry = json_object();
      json_object_set_new(entry, "code", text(matches[i].code));
      json_object_set_new(entry, "name", text(matches[i].name));
      json_object_set_new(entry, "kind", json_string(kindName(market::matchKind(matches[i].code, typed))));
      json_array_append_new(list, entry);
    }
    json_object_set_new(o, "matches", list);
    return CommandOutcome{dump(o), false};
  }
  if (cmd == "key") {
    if (w.size() != 2 || w[1].size() != 2 || w[1][0] != 'F' || w[1][1] < '1' || w[1][1] > '7')
      return usage("key F1..F7");
    board.functionKey(w[1][1] - '0');
    return CommandOutcome{commandJson(cmd, 0, {{"key", echoed(w[1])}}), false};
  }
  return std::nullopt;
}

}  // namespace velmora::cli
