#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "client/market/bar_list.h"
#include "client/market/chart_records.h"
#include "client/market/contract_store.h"
#include "client/market/kline_bar_text.h"
#include "client/records/depth_book.h"
#include "client/records/quote.h"
#include "platform/hub.h"

namespace velmora::market {

// A time-share session as the chart draws it: open and close HH:MM:SS.
struct SessionTimesOfChart {
  std::string open;
  std::string close;
};

// The message that shows the K-line at `period` (minutes; 0 day, 5040 week,
// 43200 month); none for a period the chart does not offer.
std::optional<platform::Msg> klinePeriodMessage(int period);

// The three views of the upper area.
enum class ChartView : int { Board = 0, KLine = 1, TimeShare = 2 };

// The chart hosts as the bridge drives them: the Qt hosts (chart and ladder
// side by side) and the headless client's JSON lines implement it. Every
// ladder call goes to both hosts' ladders. GUI thread.
class IChartViews {
 public:
  virtual ~IChartViews() = default;
  virtual void showView(ChartView view) = 0;
  virtual void setPrecision(int precision) = 0;
  virtual void setTitleInfo(const ChartTitleInfo& info) = 0;
  virtual void kLinePacket(const BarList& bars) = 0;
  virtual void kLineRealtime(const Quote& latest) = 0;
  virtual void kLineOperate(int what, int how) = 0;
  virtual void timeSharePacket(const std::string& open, const std::string& close, const BarList& bars) = 0;
  virtual void timeShareRealtime(const Quote& latest) = 0;
  // "未获取到数据！" in the view.
  virtual void noData(ChartView view) = 0;
  virtual void ladderSellBuy(const SellBuyParam& param) = 0;
  virtual void ladderInfoMode(int mode) = 0;
  virtual void ladderStockInfo(const StockInfo& info) = 0;
  virtual void ladderTick(const TickRow& tick) = 0;
  // ClearDepthData and ClearSelectStatus.
  virtual void ladderClear() = 0;
  virtual void setButtonChecked(int index) = 0;
  virtual void setButtonEnabled(int index, bool enabled) = 0;
};

// Where bars come from, on the chart worker thread. `today` is yyyymmdd.
// The calendar members may be empty: then the day shown is today and earlier
// bars step back by calendar days.
struct ChartBarSources {
  // SOAP K-line service (futures, forex, US stocks).
  std::function<BarList(int period, const KLineRange& range, const std::string& key, bool& gotData)> minuteBars;
  std::function<BarList(const std::string& key, int firstDate, int lastDate, bool& gotData)> dayBars;
  // A-shares from the HTTP K-data service; empty: A-shares have no bars.
  std::function<BarList(const std::string& code, int period, int firstDate, int lastDate)> aShareBars;
  // The trading calendar: the day a time-share chart shows
  // (startTime "HH:MM", the market code), yyyymmdd; and the earliest of
  // `count` trading days before a date (yyyymmdd), "" when unknown.
  std::function<std::string(const std::string& startTime, const std::string& marketCode)> timeShareDay;
  std::function<std::string(const std::string& date, int count)> tradingDayBefore;
};

// The chart bridge of the main window: the chart contract, the K-line
// period, the view, the depth-feed flag; the button bar's chart buttons,
// the K-line loader with its worker thread (one request slot, a newer one
// replaces it), quotes and depth fed into the open chart. Handlers and
// views run on the GUI thread; the worker hands its bars back through the
// hub's dispatcher. The store, hub and views must outlive it.
class ChartBridge {
 public:
  static constexpr const char* kNoDataText = "未获取到数据！";

  ChartBridge(platform::Hub& hub, ContractStore& store, IChartViews& views, ChartBarSources sources,
              std::function<void(const std::string& marketRole, bool on)> switchDepth);
  ~ChartBridge();
  ChartBridge(const ChartBridge&) = delete;
  ChartBridge& operator=(const ChartBridge&) = delete;

  // The A-share bar source, set once before the login (the worker reads it).
  void setAShareBars(std::function<BarList(const std::string& code, int period, int firstDate, int lastDate)> source);

  // The hub handlers of the chart buttons (11059, 11063-11075, 11079,
  // 11107), 1032 and the depth display (1029, 1030).
  void registerHandlers();
  void unregisterHandlers();

  // A board selection or a contract pick: the contract the charts show.
  void selectContract(const std::string& code);
  void showView(ChartView view);
  void choosePeriod(int period);
  void enterKey();
  void escapeKey();
  void moreBars();
  void depthDisplay(bool on, bool keepMode);

  // From the store's handlers.
  void onQuote(const QuoteMessage& message);
  // A book whose code is not set counts for the chart contract when it came
  // from the depth connection of the contract's market.
  void onDepth(const DepthBook& book, const DepthRecord& record);
  // The five levels of an HTTP quote: to the ladders when the
  // charts show the code.
  void onAShareDepth(const std::string& code, const DepthRecord& record);
  // Whether the charts show the code; any thread (the HTTP poller asks).
  bool showsCode(const std::string& code) const;

  // The market (role) of the chart contract; empty while none is shown.
  std::string chartMarket() const;
  const std::string& chartCode() const { return m_code; }
  ChartView view() const { return m_view; }
  int period() const { return m_period; }
  bool depthFeedOn() const { return m_depthOn; }
  // Local date yyyymmdd the loads count back from; settable for tests.
  void setToday(int yyyymmdd) { m_today = yyyymmdd; }
  // Stops the worker (shutdown thread or destructor).
  void stop();

 private:
  struct Request {
    std::uint64_t id = 0;
    std::string code;
    std::string marketCode;
    std::string boardName;
    int period = 0;
    int firstDate = 0;
    int lastDate = 0;
    bool more = false;
    SessionTimesOfChart session;  // time-share: the session's open and close
  };
  void load(bool more);
  void work();
  // Settles the dates the calendar decides (on the worker), then fetches.
  BarList fetch(Request& r, bool& gotData);
  void settleDates(Request& r);
  // Today's day bar drawn from the live quote, the service's left out.
  void withTodayFromQuote(BarList& bars) const;
  // Best bid and ask of the quote for the ladders while no depth feed draws them.
  void bestLevelFromQuote(const Quote& q);
  bool depthFeedDrawsChart() const;
  void delivered(const Request& r, BarList bars, bool gotData);
  int today() const;
  static int buttonForPeriod(int period);

  platform::Hub& m_hub;
  ContractStore& m_store;
  IChartViews& m_views;
  ChartBarSources m_sources;
  std::function<void(const std::string&, bool)> m_switchDepth;

  ChartView m_view = ChartView::Board;
  std::string m_code;
  mutable std::mutex m_codeLock;
  std::string m_sharedCode;  // m_code for other threads, under m_codeLock
  int m_period = 0;
  bool m_depthOn = false;
  int m_today = 0;
  int m_firstDate = 0;  // earliest date of the shown K-line bars
  BarList m_shown;
  std::uint64_t m_latestRequest = 0;

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::optional<Request> m_slot;
  bool m_stopping = false;
  std::thread m_worker;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace velmora::market
