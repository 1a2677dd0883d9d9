#pragma once

// Message numbers of the main window. Every worker hands its results to the
// GUI thread under one of these numbers; the numbers are fixed because the
// components and the other program send them as plain integers.

namespace velmora::platform {

enum class Msg : int {
  ChartToggleLadder = 1027,
  DepthDisplayOff = 1029,
  DepthDisplayOn = 1030,
  ChartMoreBars = 1031,
  ChartPeriodChosen = 1032,
  ContractPick = 1375,
  StatusBarText = 1025,  // the status bar's set-text message, from the clock thread
  ServerTime = 1912,
  BoardPageData = 2029,

  // Keys F1 ... F7 on a board page.
  BoardKeyF1 = 11038,
  BoardKeyF2 = 11039,
  BoardKeyF3 = 11040,
  BoardKeyF4 = 11041,
  BoardKeyF5 = 11042,
  BoardKeyF6 = 11043,
  BoardKeyF7 = 11044,
  SetCursor = 11045,
  SpeedTestDone = 11054,
  DepthBookUpdate = 11056,
  BoardPageUpdate = 11057,

  // Button bar (button index in the comment).
  ShowQuoteBoard = 11059,  // 0
  IgnoredButton11061 = 11061,
  UnhandledButton1 = 11062,  // 1
  KLineZoomIn = 11063,       // 2
  KLineZoomOut = 11064,      // 3
  ShowTimeShare = 11065,     // 4
  KLinePeriodDay = 11066,    // 5
  KLinePeriodWeek = 11067,   // 6
  KLinePeriodMonth = 11068,  // 7
  KLinePeriod1Min = 11069,   // 8
  KLinePeriod3Min = 11070,   // no button
  KLinePeriod5Min = 11071,   // 9
  KLinePeriod15Min = 11072,  // 10
  KLinePeriod30Min = 11073,  // 11
  KLinePeriod60Min = 11074,  // 12
  KeyEnterEscape = 11075,

  PositionReply = 11076,
  SummaryReply = 11077,
  PositionQuery = 11078,
  ChartRequest = 11079,
  StartUpdateCheck = 11080,

  OrderTicket = 11082,
  AllOrdersQuery = 11083,
  CancellableOrdersQuery = 11084,
  SelectOrderForCancel = 11085,
  CancelSelectedOrder = 11086,
  CancelAllOrders = 11087,
  IgnoredExecutionDetail = 11088,
  IgnoredExecutionByOrder = 11089,
  IgnoredExecutionByContract = 11090,
  Ignored11091 = 11091,
  NewOrderReply = 11092,
  CancelOrderReply = 11093,
  CancelAllReply = 11094,
  AllOrdersReply = 11095,
  CancellableOrdersReply = 11096,
  FundsOrHistoryView = 11097,
  FundsOrHistoryQuery = 11098,
  Ignored11099 = 11099,
  FundsReply = 11100,
  HistoryReply = 11101,
  ConnectionState = 11102,
  TradePosition = 11103,
  TradeSummary = 11104,
  PanelHide = 11105,
  PanelFloatDock = 11106,
  ChartPeriod = 11107,
  Quote = 11108,
  ContractList = 11109,
  PasswordChangeResult = 11110,
  PasswordChangeRequest = 11111,
  ExecutionQuery = 11112,
  ExecutionsReply = 11113,
  FollowChartRequest = 11114,
  CustomerOrder = 11115,
  CustomerList = 11116,
  ClosePosition = 11117,
  CloseAllPositions = 11118,
  PlaceOrder = 11119,
  OutdatedClient = 11120,
  ShareList = 11121,
  RefreshPolledQuotes = 11122,
  FollowContractCode = 11123,

  WatchlistAdd = 32793,
  WatchlistRemove = 32796,

  // The client's own: a market connection's pushes are being folded
  // because its reader is behind (payload gateway::MarketCongestion).
  MarketCongestion = 40001,
  // The client's own: amend a working order (payload desk::PanelCommandRecord:
  // order id, new price, new quantity or empty); returns 0 when the cancel was sent.
  AmendOrder = 40002,
  // The client's own: the panel's 成交 list was opened; its rows load when the desk is free.
  ExecutionsShown = 40003,
};

constexpr int toInt(Msg m) {
  return static_cast<int>(m);
}

// Messages the main window answers by doing nothing.
constexpr Msg kIgnoredMessages[] = {
    Msg::IgnoredButton11061,         Msg::IgnoredExecutionDetail, Msg::IgnoredExecutionByOrder,
    Msg::IgnoredExecutionByContract, Msg::Ignored11091,           Msg::Ignored11099};

// The button bar sends these, by button index 0..12.
constexpr Msg kButtonBarMessages[13] = {
    Msg::ShowQuoteBoard,   Msg::UnhandledButton1, Msg::KLineZoomIn,      Msg::KLineZoomOut,    Msg::ShowTimeShare,
    Msg::KLinePeriodDay,   Msg::KLinePeriodWeek,  Msg::KLinePeriodMonth, Msg::KLinePeriod1Min, Msg::KLinePeriod5Min,
    Msg::KLinePeriod15Min, Msg::KLinePeriod30Min, Msg::KLinePeriod60Min};

}  // namespace velmora::platform
