#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "client/market/quote_board.h"

namespace velmora::market {

// A page of the board as CSV: UTF-8 with a byte-order mark, the headers and
// texts of `columns` (column numbers in the order shown), lines ended by
// CRLF, fields quoted when they hold a comma, a quote or a line break.
std::string boardCsv(const QuoteBoard& board, std::size_t page, const std::vector<std::size_t>& columns);

}  // namespace velmora::market
