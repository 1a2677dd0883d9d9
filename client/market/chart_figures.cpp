/*
 * Builds the chart and ladder records from quotes, depth records and the contract store. It fills
 * the stock-info texts, title, tick row and five-level ladder, whose prices are coloured against
 * the previous close. It also picks which period buttons a selection enables, finds a contract's
 * time-share session, and folds day bars into week or month bars. The functions share no state;
 * only `sessionTimesFor` reads the store.
 */
#include "client/market/chart_figures.h"

#include "client/market/price_text.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace velmora::market {

namespace {

const std::string kNone = "---";

const std::string& orNone(const std::string& text) {
  return text.empty() ? kNone : text;
}

// Only a full parse counts: "12.5x" fails because `end` must reach the text's end, and empty text
// is refused before parsing.
bool toNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

constexpr int kRed = 0x0000ff;    // COLORREF
constexpr int kGreen = 0x00cc00;  // COLORREF
constexpr int kWhite = 0xe6e6e6;  // COLORREF

// An empty or unparsable price, or a missing previous close, gives white.
int colourAgainst(const std::string& price, double reference, bool haveReference) {
  double value = 0;
  if (!haveReference || !toNumber(price, value)) return kWhite;
  if (value > reference) return kRed;
  if (value < reference) return kGreen;
  return kWhite;
}

}  // namespace

StockInfo stockInfoFrom(const Quote& q, int precision) {
  StockInfo info;
  auto& t = info.texts;
  // Change and percent need both the previous close and the change; the percent also needs its own
  // text. Otherwise both show "---".
  bool haveChange = !q.prevClose.empty() && !q.change.empty();
  t[0] = orNone(q.code);
  t[1] = orNone(q.name);
  t[2] = orNone(q.last);
  t[3] = haveChange ? q.change : kNone;
  t[4] = haveChange && !q.changePercent.empty() ? q.changePercent : kNone;
  if (precision >= 0) {
    if (haveChange) t[3] = formatPrice(q.change, precision);
    // Testing `t[4]` against "---" reuses the checks above, so the percent is formatted only when
    // it was shown.
    if (t[4] != kNone) t[4] = formatDecimalText(q.changePercent, 2, true) + "%";
  }
  t[5] = orNone(q.volume);
  t[6] = q.currentHand.empty() ? "0" : q.currentHand;
  t[7] = "";
  t[8] = orNone(q.currentHand);
  t[9] = kNone;
  t[10] = "";
  t[11] = orNone(q.prevClose);
  t[12] = orNone(q.open);
  t[13] = orNone(q.high);
  t[14] = orNone(q.low);
  t[15] = "";
  t[16] = kNone;
  t[17] = kNone;
  double change = 0;
  // A missing or unparsable change counts as rising (1). Otherwise the sign is 1 for up, 2 for
  // down and 0 for unchanged, so "-0.5" gives 2.
  if (!haveChange || !toNumber(q.change, change)) {
    info.sign = 1;
  } else {
    info.sign = change > 0 ? 1 : (change < 0 ? 2 : 0);
  }
  return info;
}

ChartTitleInfo titleInfoFrom(const Quote& q) {
  return ChartTitleInfo{{q.name, q.last, q.change, q.changePercent, q.open, q.high, q.low, q.prevClose}};
}

TickRow tickRowFrom(const Quote& q) {
  TickRow row;
  // A stamp ending in "09:31:05" yields "09:31:05". A stamp shorter than 8 characters is kept
  // whole.
  row.time = q.stamp.size() >= 8 ? q.stamp.substr(q.stamp.size() - 8) : q.stamp;
  row.price = q.last;
  row.volume = q.currentHand.empty() ? "0" : q.currentHand;
  return row;
}

SellBuyParam sellBuyFrom(const DepthRecord& depth, const std::string& prevClose) {
  SellBuyParam p = SellBuyParam::empty();
  double reference = 0;
  bool haveReference = toNumber(prevClose, reference);
  for (std::size_t i = 0; i < 5; ++i) {
    p.askPrices[i] = orNone(depth.askPrices[i]);
    p.askVolumes[i] = orNone(depth.askVolumes[i]);
    p.askColours[i] = colourAgainst(depth.askPrices[i], reference, haveReference);
    p.bidPrices[i] = orNone(depth.bidPrices[i]);
    p.bidVolumes[i] = orNone(depth.bidVolumes[i]);
    p.bidColours[i] = colourAgainst(depth.bidPrices[i], reference, haveReference);
  }
  return p;
}

PeriodButtons periodButtonsFor(const std::string& boardName, const std::string& marketCode) {
  // A-shares, whether by board or as a "我的板块" entry with a "CSM" market code, get both button
  // groups. US stocks ("ASM") get neither, and every other selection gets minutes only.
  if (boardName == "A股" || (boardName == "我的板块" && marketCode.starts_with("CSM"))) return {true, true};
  if (boardName == "美股" || (boardName == "我的板块" && marketCode.starts_with("ASM"))) return {false, false};
  return {false, true};
}

SessionTimes sessionTimesFor(const ContractStore& store, const std::string& code) {
  auto info = store.findMarketInfo(code);
  std::string board = info ? info->boardName : std::string();
  if (board == "A股" || store.boardContains("A股", code)) return {"09:30:00", "15:00:00"};
  // Outside A-shares, the defaults hold until a copied board supplies times. The first contract
  // with a start time sets the open. The first stop time sets the close to its hour, so "0430"
  // gives "04:00:00".
  SessionTimes times{"06:00:00", "05:00:00"};
  auto contents = board.empty() ? std::nullopt : store.copyBoard(board);
  if (!contents) return times;
  for (const auto& c : contents->contracts) {
    if (!c.quote.startTime.empty()) {
      times.open = c.quote.startTime;
      break;
    }
  }
  for (const auto& c : contents->contracts) {
    if (c.quote.stopTime.size() >= 2) {
      times.close = c.quote.stopTime.substr(0, 2) + ":00:00";
      break;
    }
  }
  return times;
}

BarList foldDayBars(const BarList& dayBars, int period) {
  using namespace std::chrono;
  BarList out;
  out.header = dayBars.header;
  out.header[2] = std::to_string(period);
  std::string currentGroup;
  BarNode current;
  double high = 0, low = 0, volume = 0;
  // Before the first group this writes nothing. The summed volume is written with `%g`.
  auto flush = [&] {
    if (currentGroup.empty()) return;
    char text[32];
    std::snprintf(text, sizeof text, "%g", volume);
    current.volume = text;
    out.append(current);
  };
  for (const auto& bar : dayBars.bars) {
    // Keys shorter than 8 characters and impossible dates such as month 13 are skipped.
    if (bar.key.size() < 8) continue;
    int date = std::atoi(bar.key.substr(0, 8).c_str());
    year_month_day ymd{year{date / 10000}, month{static_cast<unsigned>(date / 100 % 100)},
                       day{static_cast<unsigned>(date % 100)}};
    if (!ymd.ok()) continue;
    std::string group;
    if (period == 43200) {
      group = bar.key.substr(0, 6);
    } else {
      sys_days d{ymd};
      weekday wd{d};
      // `c_encoding` counts Sunday as 0, so (wd+6)%7 is days since Monday. Wednesday (3) steps
      // back 2 days, and Sunday (0) steps back 6 into the preceding week. The group is Monday's
      // day count.
      sys_days monday = d - days{(wd.c_encoding() + 6) % 7};
      group = std::to_string(monday.time_since_epoch().count());
    }
    double h = 0, l = 0, v = 0;
    bool priced = toNumber(bar.high, h) && toNumber(bar.low, l);
    if (!toNumber(bar.volume, v)) v = 0;
    // A new group starts from a copy of its first bar, keeping that bar's key and open. Bars must
    // come in date order, because a group seen again later starts a separate bar.
    if (group != currentGroup) {
      flush();
      currentGroup = group;
      current = bar;
      high = h;
      low = l;
      volume = v;
      continue;
    }
    current.close = bar.close;
    volume += v;
    // A bar without a parsable high and low leaves the extremes unchanged.
    if (priced && h > high) {
      high = h;
      current.high = bar.high;
    }
    if (priced && l < low) {
      low = l;
      current.low = bar.low;
    }
  }
  flush();
  return out;
}

}  // namespace velmora::market
