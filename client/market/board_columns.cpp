/*
 * Turns quote rows into the texts and colours of the board cells. A QuoteRow copies a Quote
 * together with its live marker. boardRowCells then colours the identity columns by main-contract
 * status and the price columns against the previous close, and blanks every market column of a
 * quote that is not live.
 */
#include "client/market/board_columns.h"

#include "client/market/price_text.h"

namespace velmora::market {

Rgb rgbOf(CellColour colour) {
  switch (colour) {
    case CellColour::Yellow:
      return {255, 255, 0};
    case CellColour::Red:
      return {255, 60, 57};
    case CellColour::Green:
      return {0, 231, 0};
    case CellColour::LightGrey:
      break;
  }
  // LightGrey, and any value outside the enumerators, falls through to this grey.
  return {231, 231, 231};
}

void QuoteRow::assign(const Quote& q, bool live) {
  // 1 means live and -1 not live; boardRowCells tests for exactly -1.
  marker = live ? 1 : -1;
  code = q.code;
  name = q.name;
  last = q.last;
  change = q.change;
  bidVolume = q.bidVolume;
  bidPrice = q.bidPrice;
  askPrice = q.askPrice;
  askVolume = q.askVolume;
  volume = q.volume;
  currentHand = q.currentHand;
  high = q.high;
  low = q.low;
  open = q.open;
  changePercent = q.changePercent;
  prevClose = q.prevClose;
  startTime = q.startTime;
  stopTime = q.stopTime;
}

bool isMainContract(const std::string& name) {
  return name.find(kMainContractMark) != std::string::npos;
}

namespace {

// The colour follows the value against the previous close: with prevClose 10, "10.5" is red, "9.8"
// is green and "10" is grey.
CellColour compared(const std::string& value, double prevClose) {
  double v = decimalValue(value);
  if (v > prevClose) return CellColour::Red;
  if (v < prevClose) return CellColour::Green;
  return CellColour::LightGrey;
}

}  // namespace

BoardRowCells boardRowCells(std::size_t rowIndex, const QuoteRow& q, int precision) {
  BoardRowCells cells;
  // Row number, code and name are red for a main contract and yellow otherwise, whether or not the
  // quote is live.
  CellColour identity = isMainContract(q.name) ? CellColour::Red : CellColour::Yellow;
  cells[0] = {std::to_string(rowIndex + 1), identity};
  cells[1] = {q.code, identity};
  cells[2] = {q.name, identity};
  // A quote that is not live shows "---" in grey in columns 3 to 15, with no formatting and no
  // comparison.
  if (q.marker == -1) {
    for (std::size_t c = 3; c < kBoardColumnCount; ++c) cells[c] = {kNotLiveText, CellColour::LightGrey};
    return cells;
  }
  double prevClose = decimalValue(q.prevClose);
  auto price = [&](const std::string& text) {
    return BoardCell{formatPrice(text, precision), compared(text, prevClose)};
  };
  // The change and its percentage are coloured by the last price against the previous close, not
  // by the sign of their own text.
  CellColour changeColour = compared(q.last, prevClose);
  cells[3] = price(q.last);
  cells[4] = {formatPrice(q.change, precision), changeColour};
  // Volume columns show the received text as it is, always in yellow.
  cells[5] = {q.bidVolume, CellColour::Yellow};
  cells[6] = price(q.bidPrice);
  cells[7] = price(q.askPrice);
  cells[8] = {q.askVolume, CellColour::Yellow};
  cells[9] = {q.volume, CellColour::Yellow};
  cells[10] = {q.currentHand, CellColour::Yellow};
  cells[11] = price(q.high);
  cells[12] = price(q.low);
  cells[13] = price(q.open);
  // The percentage always has two decimals whatever the precision, e.g. "1.5" gives "1.50%"; an
  // empty text stays empty rather than showing a bare "%".
  std::string percent = q.changePercent.empty() ? std::string() : formatPrice(q.changePercent, 2) + "%";
  cells[14] = {std::move(percent), changeColour};
  cells[15] = {formatPrice(q.prevClose, precision), CellColour::LightGrey};
  return cells;
}

}  // namespace velmora::market
