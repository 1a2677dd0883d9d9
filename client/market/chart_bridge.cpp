/*
 * Drives the chart and ladder views of the selected contract from hub messages, quotes and depth
 * books. Handlers and the on-callbacks change the contract, view and period; load() packs these
 * into a Request, stores it in a single slot and wakes a worker thread. The worker settles the
 * dates, fetches bars from the ChartBarSources and posts the result through the hub's dispatcher,
 * where delivered() keeps only the newest request that still matches the screen. m_lock guards the
 * slot, the stop flag and the A-share source; m_codeLock guards the copy of the code that
 * showsCode reads.
 */
#include "client/market/chart_bridge.h"

#include <chrono>
#include <ctime>

#include "client/market/board_columns.h"
#include "client/market/chart_figures.h"

namespace velmora::market {

namespace {

using platform::Message;
using platform::Msg;

// Every message registerHandlers subscribes to, so unregisterHandlers can remove each of them
// again.
constexpr Msg kHandled[] = {Msg::ShowQuoteBoard,    Msg::KLineZoomIn,     Msg::KLineZoomOut,     Msg::ShowTimeShare,
                            Msg::KLinePeriodDay,    Msg::KLinePeriodWeek, Msg::KLinePeriodMonth, Msg::KLinePeriod1Min,
                            Msg::KLinePeriod3Min,   Msg::KLinePeriod5Min, Msg::KLinePeriod15Min, Msg::KLinePeriod30Min,
                            Msg::KLinePeriod60Min,  Msg::KeyEnterEscape,  Msg::ChartRequest,     Msg::ChartPeriod,
                            Msg::ChartPeriodChosen, Msg::DepthDisplayOff, Msg::DepthDisplayOn};

struct PeriodMessage {
  Msg msg;
  int period;
};
// The period each K-line button message stands for; klinePeriodMessage searches the same table in
// the other direction.
constexpr PeriodMessage kPeriodMessages[] = {
    {Msg::KLinePeriodDay, 0},    {Msg::KLinePeriodWeek, 5040}, {Msg::KLinePeriodMonth, 43200},
    {Msg::KLinePeriod1Min, 1},   {Msg::KLinePeriod3Min, 3},    {Msg::KLinePeriod5Min, 5},
    {Msg::KLinePeriod15Min, 15}, {Msg::KLinePeriod30Min, 30},  {Msg::KLinePeriod60Min, 60}};

constexpr int kTimeShare = -100;

// Day, week and month periods are built from day bars; the others are minute periods.
bool isDayPeriod(int period) {
  return period == 0 || period == 5040 || period == 43200;
}

// Packs a calendar day as year*10000 + month*100 + day.
int toDate(std::chrono::sys_days d) {
  std::chrono::year_month_day ymd{d};
  return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// The inverse of toDate, splitting the decimal digits into year, month and day.
std::chrono::sys_days fromDate(int yyyymmdd) {
  using namespace std::chrono;
  return sys_days{year_month_day{year{yyyymmdd / 10000}, month{static_cast<unsigned>(yyyymmdd / 100 % 100)},
                                 day{static_cast<unsigned>(yyyymmdd % 100)}}};
}

// How far back a load reaches: a year of days, ten years of weeks and
// months, a few days of minutes, the day itself for the time-share chart.
int daysBack(int period) {
  // Examples: 5 minutes reaches 3 days back, 30 minutes 10, day bars 365, weeks and months 3650.
  if (period == 0) return 365;
  if (isDayPeriod(period)) return 3650;
  if (period == kTimeShare) return 1;
  return period < 15 ? 3 : 10;
}

// How many trading days one request for earlier bars reaches back.
int tradingDaysBack(int period) {
  // Day bars reach 45 trading days back; 15, 30 and 60 minutes reach 2, 3 and 5; the 1, 3 and 5
  // minute periods reach 1.
  switch (period) {
    case 0:
      return 45;
    case 15:
      return 2;
    case 30:
      return 3;
    case 60:
      return 5;
    default:
      return 1;
  }
}

// Gives 0 unless the text is exactly eight digits forming a real calendar date; callers treat 0 as
// "no answer".
int parseDate(const std::string& text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  int date = std::atoi(text.c_str());
  std::chrono::year_month_day ymd{std::chrono::year{date / 10000},
                                  std::chrono::month{static_cast<unsigned>(date / 100 % 100)},
                                  std::chrono::day{static_cast<unsigned>(date % 100)}};
  return ymd.ok() ? date : 0;
}

// The bars of one session: from `day` at the open to the close, which is
// on the next day when the session runs past midnight. Keys are
// "yyyymmdd HH:MM[...]".
BarList sessionOf(const BarList& bars, int day, int nextDay, const SessionTimesOfChart& session) {
  // Times are compared as zero-padded "HH:MM" text, so string order is time order. A close at or
  // before the open, e.g. open 21:00 and close 02:30, counts as overnight.
  std::string open = session.open.substr(0, 5);
  std::string close = session.close.substr(0, 5);
  bool overnight = close <= open;
  std::string from = std::to_string(day) + " " + open;
  std::string to = std::to_string(overnight ? nextDay : day) + " " + close;
  BarList out;
  out.header = bars.header;
  for (const auto& bar : bars.bars) {
    // Keys shorter than "yyyymmdd HH:MM" are skipped, so day keys never match. Seconds are cut
    // before comparing, and both ends are inclusive. append renumbers the bars and recomputes
    // their direction.
    if (bar.key.size() < 14) continue;
    std::string minute = bar.key.substr(0, 14);
    if (minute < from || minute > to) continue;
    out.append(bar);
  }
  return out;
}

}  // namespace

// Time-share and any period without a button message give nothing.
std::optional<Msg> klinePeriodMessage(int period) {
  for (const auto& pm : kPeriodMessages) {
    if (pm.period == period) return pm.msg;
  }
  return std::nullopt;
}

ChartBridge::ChartBridge(platform::Hub& hub, ContractStore& store, IChartViews& views, ChartBarSources sources,
                         std::function<void(const std::string&, bool)> switchDepth)
    : m_hub(hub), m_store(store), m_views(views), m_sources(std::move(sources)), m_switchDepth(std::move(switchDepth)) {
  // The worker starts at once and waits for the first request in the slot.
  m_worker = std::thread([this] { work(); });
}

// The flag drops first, so results already posted to the dispatcher are ignored when they run.
// stop() then joins the worker.
ChartBridge::~ChartBridge() {
  *m_alive = false;
  stop();
}

// The flag is set under the lock so the worker's wait condition sees it. The join waits for a
// fetch that is already running, and a request still in the slot is never fetched.
void ChartBridge::stop() {
  {
    std::lock_guard lock(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

// The worker copies this source under the same lock in fetch, so it can be replaced while the
// worker runs.
void ChartBridge::setAShareBars(
    std::function<BarList(const std::string& code, int period, int firstDate, int lastDate)> source) {
  std::lock_guard lock(m_lock);
  m_sources.aShareBars = std::move(source);
}

void ChartBridge::registerHandlers() {
  auto on = [this](Msg id, std::function<void(const Message&)> f) {
    // Each handler is wrapped so that it returns 0 to the hub.
    m_hub.on(id, [f = std::move(f)](const Message& m) {
      f(m);
      return 0;
    });
  };
  on(Msg::ShowQuoteBoard, [this](const Message&) { showView(ChartView::Board); });
  on(Msg::KLineZoomIn, [this](const Message&) {
    if (m_view == ChartView::KLine) m_views.kLineOperate(1, 1);
  });
  on(Msg::KLineZoomOut, [this](const Message&) {
    if (m_view == ChartView::KLine) m_views.kLineOperate(1, 2);
  });
  for (Msg id : {Msg::ShowTimeShare, Msg::ChartRequest}) {
    on(id, [this](const Message&) { choosePeriod(kTimeShare); });
  }
  for (const auto& pm : kPeriodMessages) {
    on(pm.msg, [this, period = pm.period](const Message&) { choosePeriod(period); });
  }
  on(Msg::KeyEnterEscape, [this](const Message& m) {
    // wparam 0 is the enter key; any other value is escape.
    if (m.wparam() == 0) {
      enterKey();
    } else {
      escapeKey();
    }
  });
  on(Msg::ChartPeriod, [this](const Message&) { moreBars(); });
  on(Msg::ChartPeriodChosen, [this](const Message& m) {
    // wparam carries the period itself, and it is taken only while the K-line view is open.
    if (m_view == ChartView::KLine) choosePeriod(static_cast<int>(m.wparam()));
  });
  // A nonzero wparam turns depth off but leaves the ladder mode as it is.
  on(Msg::DepthDisplayOff, [this](const Message& m) { depthDisplay(false, m.wparam() != 0); });
  on(Msg::DepthDisplayOn, [this](const Message&) { depthDisplay(true, false); });
}

void ChartBridge::unregisterHandlers() {
  for (Msg id : kHandled) m_hub.off(id);
}

std::string ChartBridge::chartMarket() const {
  if (m_code.empty()) return {};
  auto info = m_store.findMarketInfo(m_code);
  return info ? info->marketCode : std::string();
}

// Maps a period to the index of its button. The 3-minute period and unknown periods give -1, so no
// button is checked.
int ChartBridge::buttonForPeriod(int period) {
  switch (period) {
    case 0:
      return 5;
    case 5040:
      return 6;
    case 43200:
      return 7;
    case 1:
      return 8;
    case 5:
      return 9;
    case 15:
      return 10;
    case 30:
      return 11;
    case 60:
      return 12;
    case kTimeShare:
      return 4;
    default:
      return -1;
  }
}

// Empty, repeated and unknown codes are ignored. Depth is switched off before the code changes, so
// m_switchDepth is told the old market, and switched back on at the end for the new one. The off
// call keeps the ladder mode, so a ladder that had depth stays in mode 1 throughout. Buttons 6 and
// 7 are week and month, 8 to 12 the minute periods. Bars load only while a chart view is showing.
void ChartBridge::selectContract(const std::string& code) {
  if (code.empty() || code == m_code) return;
  auto contract = m_store.findContract(code);
  if (!contract) return;
  bool depthWasOn = m_depthOn;
  if (depthWasOn) depthDisplay(false, true);
  m_code = code;
  {
    std::lock_guard lock(m_codeLock);
    // A copy of the code for showsCode, which reads it under m_codeLock from other threads.
    m_sharedCode = code;
  }
  auto info = m_store.findMarketInfo(code);
  MarketRules rules = m_store.marketRulesForCode(code);
  m_views.ladderStockInfo(stockInfoFrom(contract->quote, rules.precision));
  m_views.ladderSellBuy(SellBuyParam::empty());
  m_views.ladderClear();
  m_views.setPrecision(rules.precision);
  // An A-share ladder shows the five levels of its HTTP quote; the others
  // their best level until a depth feed draws them.
  bool aShare = info && info->marketCode.starts_with("CSM");
  if (aShare) {
    m_views.ladderInfoMode(1);
  } else if (!depthWasOn) {
    m_views.ladderInfoMode(0);
  }
  m_views.setTitleInfo(titleInfoFrom(contract->quote));
  PeriodButtons buttons = periodButtonsFor(info ? info->boardName : std::string(), info ? info->marketCode : "");
  for (int i : {6, 7}) m_views.setButtonEnabled(i, buttons.weekMonth);
  for (int i = 8; i <= 12; ++i) m_views.setButtonEnabled(i, buttons.minutes);
  if (m_view != ChartView::Board) load(false);
  if (depthWasOn) depthDisplay(true, false);
}

// Going back to the board also checks button 0.
void ChartBridge::showView(ChartView view) {
  m_view = view;
  m_views.showView(view);
  if (view == ChartView::Board) m_views.setButtonChecked(0);
}

// Without a contract, not even the period is stored.
void ChartBridge::choosePeriod(int period) {
  if (m_code.empty()) return;
  m_period = period;
  int button = buttonForPeriod(period);
  if (button >= 0) m_views.setButtonChecked(button);
  showView(period == kTimeShare ? ChartView::TimeShare : ChartView::KLine);
  load(false);
}

void ChartBridge::enterKey() {
  // Board -> K-line -> time-share -> board.
  switch (m_view) {
    case ChartView::Board:
      // From the board, enter reopens the last K-line period, or day bars when time-share was
      // last.
      choosePeriod(m_period == kTimeShare ? 0 : m_period);
      break;
    case ChartView::KLine:
      choosePeriod(kTimeShare);
      break;
    case ChartView::TimeShare:
      showView(ChartView::Board);
      break;
  }
}

void ChartBridge::escapeKey() {
  if (m_view == ChartView::KLine) showView(ChartView::Board);
}

void ChartBridge::moreBars() {
  // m_firstDate is nonzero only after a K-line load delivered bars, so this asks for nothing
  // before then.
  if (m_view == ChartView::KLine && !m_code.empty() && m_firstDate != 0) load(true);
}

// The depth switch runs only when the chart's market is known. The ladder goes to mode 1 when
// depth comes on, and to mode 0 when it goes off unless keepMode is set.
void ChartBridge::depthDisplay(bool on, bool keepMode) {
  std::string market = chartMarket();
  if (!market.empty() && m_switchDepth) m_switchDepth(market, on);
  m_depthOn = on;
  if (on || !keepMode) m_views.ladderInfoMode(on ? 1 : 0);
}

int ChartBridge::today() const {
  // A nonzero m_today fixes the day; otherwise the local calendar date is used.
  if (m_today != 0) return m_today;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void ChartBridge::load(bool more) {
  auto info = m_store.findMarketInfo(m_code);
  Request r;
  // Each load gets a new id, so delivered drops the results of every earlier one.
  r.id = ++m_latestRequest;
  r.code = m_code;
  r.marketCode = info ? info->marketCode : std::string();
  r.boardName = info ? info->boardName : std::string();
  r.period = m_view == ChartView::TimeShare ? kTimeShare : m_period;
  r.more = more;
  // Fresh day bars reach from today back 365 days. A request for more sets its last date to the
  // day before the first loaded date but keeps the first date, so first is after last until
  // settleDates moves it.
  auto last = fromDate(today());
  if (more) {
    // The first date stays the first loaded one; the worker asks the
    // calendar how far back the next bars reach.
    r.firstDate = m_firstDate;
    last = fromDate(m_firstDate) - std::chrono::days{1};
  } else {
    r.firstDate = toDate(last - std::chrono::days{daysBack(r.period)});
  }
  r.lastDate = toDate(last);
  if (r.period == kTimeShare) {
    SessionTimes times = sessionTimesFor(m_store, m_code);
    // Only a time-share request carries its session's open and close times.
    r.session = {times.open, times.close};
  }
  {
    std::lock_guard lock(m_lock);
    // There is one slot: a request the worker has not picked up yet is replaced, not queued.
    m_slot = r;
  }
  m_wake.notify_all();
}

void ChartBridge::work() {
  while (true) {
    Request r;
    {
      std::unique_lock lock(m_lock);
      m_wake.wait(lock, [this] { return m_stopping || m_slot.has_value(); });
      if (m_stopping) return;
      // The request is taken out under the lock, and the fetch runs outside it, so load() can
      // queue the next request meanwhile.
      r = std::move(*m_slot);
      m_slot.reset();
    }
    bool gotData = false;
    settleDates(r);
    BarList bars = fetch(r, gotData);
    // The closure holds its own copy of the shared flag, so the flag outlives the bridge.
    auto alive = m_alive;
    m_hub.dispatcher().post([this, alive, r, bars = std::move(bars), gotData]() mutable {
      if (*alive) delivered(r, std::move(bars), gotData);
    });
  }
}

// For time-share, the day comes from timeShareDay (session open as HH:MM, market) when it gives a
// valid date, else today. The last date is the next day unless the close comes after the open:
// 09:30 to 15:00 gives first equal to last, while 21:00 to 02:30 gives last = day + 1.
void ChartBridge::settleDates(Request& r) {
  if (r.period == kTimeShare) {
    // The day shown: today once its session has begun on a trading day,
    // else the last trading day. A session past midnight ends
    // on the next day.
    int day = r.lastDate;
    if (m_sources.timeShareDay) {
      int chosen = parseDate(m_sources.timeShareDay(r.session.open.substr(0, 5), r.marketCode));
      if (chosen != 0) day = chosen;
    }
    r.firstDate = day;
    r.lastDate = toDate(fromDate(day) + std::chrono::days{1});
    if (r.session.close.substr(0, 5) > r.session.open.substr(0, 5)) r.lastDate = day;
    return;
  }
  // Fresh loads keep the dates load() chose.
  if (!r.more) return;
  if (isDayPeriod(r.period) && r.period != 0) {
    r.firstDate = toDate(fromDate(r.lastDate) - std::chrono::days{daysBack(r.period)});
    return;
  }
  // Earlier bars reach back a number of trading days; without the calendar,
  // calendar days; an empty answer keeps the first loaded date.
  int first = 0;
  // With the calendar, a 30-minute request asks for the trading day 3 days before the first loaded
  // date. Without it, the fallback counts calendar days back from the last date. A result of 0 or
  // one after the last date leaves firstDate after lastDate, so fetch returns nothing.
  if (m_sources.tradingDayBefore) {
    first = parseDate(m_sources.tradingDayBefore(std::to_string(r.firstDate), tradingDaysBack(r.period)));
  } else {
    first = toDate(fromDate(r.lastDate) - std::chrono::days{daysBack(r.period)});
  }
  if (first != 0 && first <= r.lastDate) r.firstDate = first;
}

// gotData stays false unless a source reports bars. The A-share source is copied under the lock
// and called without it. Other markets fetch by "market@code@board". Week and month bars are
// folded from day bars, and minute bars cover the whole day, minutes 0 to 1439.
BarList ChartBridge::fetch(Request& r, bool& gotData) {
  gotData = false;
  if (r.firstDate > r.lastDate) return {};
  if (r.marketCode.starts_with("CSM")) {
    decltype(m_sources.aShareBars) source;
    {
      std::lock_guard lock(m_lock);
      source = m_sources.aShareBars;
    }
    if (!source) return {};
    BarList bars = source(r.code, r.period, r.firstDate, r.lastDate);
    gotData = bars.count() > 0;
    return bars;
  }
  std::string key = r.marketCode + "@" + r.code + "@" + r.boardName;
  if (isDayPeriod(r.period)) {
    if (!m_sources.dayBars) return {};
    BarList days = m_sources.dayBars(key, r.firstDate, r.lastDate, gotData);
    return r.period == 0 ? days : foldDayBars(days, r.period);
  }
  if (!m_sources.minuteBars) return {};
  KLineRange range{r.firstDate, r.lastDate, 0, 24 * 60 - 1};
  return m_sources.minuteBars(r.period, range, key, gotData);
}

// This runs through the dispatcher with a result from the worker. A time-share result is cut to
// its session, e.g. from day 21:00 to next day 02:30. K-line results must also match the current
// period. A request for more puts the older bars first, appends the shown ones with new sequence
// numbers and keeps the shown header; an empty result leaves the chart unchanged.
void ChartBridge::delivered(const Request& r, BarList bars, bool gotData) {
  // Only the newest request of the contract and view still on screen counts.
  if (r.id != m_latestRequest || r.code != m_code) return;
  if (r.period == kTimeShare) {
    if (m_view != ChartView::TimeShare) return;
    if (!gotData || bars.count() == 0) {
      m_views.noData(ChartView::TimeShare);
      return;
    }
    int nextDay = toDate(fromDate(r.firstDate) + std::chrono::days{1});
    bars = sessionOf(bars, r.firstDate, nextDay, r.session);
    if (bars.count() == 0) {
      m_views.noData(ChartView::TimeShare);
      return;
    }
    m_views.setPrecision(m_store.marketRulesForCode(m_code).precision);
    m_views.timeSharePacket(r.session.open, r.session.close, bars);
    return;
  }
  if (m_view != ChartView::KLine || r.period != m_period) return;
  if (r.more) {
    if (bars.count() == 0) return;
    for (auto& b : m_shown.bars) bars.append(b);
    bars.header = m_shown.header;
  } else if (!gotData || bars.count() == 0) {
    // A fresh load without bars clears the chart state, so moreBars stops asking.
    m_shown = {};
    m_firstDate = 0;
    m_views.noData(ChartView::KLine);
    return;
  }
  // Only fresh day loads take today's bar from the quote.
  if (r.period == 0 && !r.more) withTodayFromQuote(bars);
  m_shown = std::move(bars);
  // This is the date after settleDates, so the next request for more reaches back from it.
  m_firstDate = r.firstDate;
  m_views.setPrecision(m_store.marketRulesForCode(m_code).precision);
  m_views.kLinePacket(m_shown);
}

void ChartBridge::withTodayFromQuote(BarList& bars) const {
  std::string todayKey = std::to_string(today());
  // The service's line for today is never shown: the live quote draws it.
  BarList kept;
  kept.header = bars.header;
  for (auto& b : bars.bars) {
    // Keeps every bar whose key does not start with today's date.
    if (b.key.substr(0, 8) != todayKey) kept.append(b);
  }
  bars = std::move(kept);
  auto contract = m_store.findContract(m_code);
  if (!contract) return;
  const Quote& q = contract->quote;
  // A bar is added only when the quote has a last price and an open and is stamped today. High and
  // low fall back to the last price, and volume to "0".
  if (q.last.empty() || q.open.empty() || q.stamp.substr(0, 8) != todayKey) return;
  BarNode bar;
  bar.key = todayKey;
  bar.open = q.open;
  bar.high = q.high.empty() ? q.last : q.high;
  bar.low = q.low.empty() ? q.last : q.low;
  bar.close = q.last;
  bar.volume = q.volume.empty() ? "0" : q.volume;
  bars.append(std::move(bar));
}

bool ChartBridge::depthFeedDrawsChart() const {
  // The depth servers serve their market's main contract.
  if (!m_depthOn) return false;
  auto contract = m_store.findContract(m_code);
  return contract && isMainContract(contract->name);
}

void ChartBridge::bestLevelFromQuote(const Quote& q) {
  DepthRecord best;
  // Only ask slot 4 and bid slot 0 are filled; every other level stays empty.
  best.askPrices[4] = q.askPrice;
  best.askVolumes[4] = q.askVolume;
  best.bidPrices[0] = q.bidPrice;
  best.bidVolumes[0] = q.bidVolume;
  m_views.ladderSellBuy(sellBuyFrom(best, q.prevClose));
}

// Quotes for other contracts are ignored. When the message has no ticks, the latest quote counts
// as the single tick.
void ChartBridge::onQuote(const QuoteMessage& message) {
  const Quote& q = message.latest;
  if (q.code.empty() || q.code != m_code) return;
  auto info = m_store.findMarketInfo(m_code);
  std::string market = info ? info->marketCode : std::string();
  int precision = m_store.marketRulesForCode(m_code).precision;
  // 1.
  m_views.setPrecision(precision);
  // The title follows the price on every quote.
  m_views.setTitleInfo(titleInfoFrom(q));
  // 2-3. Every tick of the message by its category: forex on a price
  // change, the others when volume traded. An HTTP quote is its own tick.
  bool forex = market.starts_with("FEC");
  bool traded = market.starts_with("CL") || market.starts_with("GC") || market.starts_with("SI") ||
                market.starts_with("ASM") || market.starts_with("CSM");
  auto feedTick = [&](const Quote& tick) {
    // Markets with none of the listed prefixes never add ticks to the ladder.
    bool show = forex ? (tick.changeFlags & kLastChanged) != 0 : traded && (tick.changeFlags & kVolumeMoved) != 0;
    if (!show) return;
    TickRow row = tickRowFrom(tick);
    row.code = m_code;
    m_views.ladderTick(row);
  };
  if (message.ticks.empty()) {
    feedTick(q);
  } else {
    for (std::size_t i = 0; i < message.ticks.size(); ++i) feedTick(message.ticks[i]);
  }
  // 4.
  m_views.ladderStockInfo(stockInfoFrom(q, precision));
  // The best level while no depth feed draws the ladder
  // (A-shares have their five levels from the HTTP quote).
  if (!market.starts_with("CSM") && !depthFeedDrawsChart()) bestLevelFromQuote(q);
  // The open chart follows the price.
  if (m_view == ChartView::KLine) m_views.kLineRealtime(q);
  if (m_view == ChartView::TimeShare) m_views.timeShareRealtime(q);
}

void ChartBridge::onDepth(const DepthBook& book, const DepthRecord& record) {
  // Books are taken only while depth is on and the contract is its market's main one.
  if (!depthFeedDrawsChart()) return;
  // A book that names no contract is its market's main contract's.
  bool ours =
      book.code.empty() ? (!book.connectionText.empty() && book.connectionText == chartMarket()) : book.code == m_code;
  if (!ours) return;
  auto contract = m_store.findContract(m_code);
  m_views.ladderSellBuy(sellBuyFrom(record, contract ? contract->quote.prevClose : std::string()));
}

// Unlike onDepth, this does not depend on the depth switch.
void ChartBridge::onAShareDepth(const std::string& code, const DepthRecord& record) {
  if (code.empty() || code != m_code) return;
  auto contract = m_store.findContract(m_code);
  m_views.ladderSellBuy(sellBuyFrom(record, contract ? contract->quote.prevClose : std::string()));
}

// Any thread may call this: it reads the copy kept under m_codeLock, never m_code itself.
bool ChartBridge::showsCode(const std::string& code) const {
  std::lock_guard lock(m_codeLock);
  return !code.empty() && code == m_sharedCode;
}

}  // namespace velmora::market
