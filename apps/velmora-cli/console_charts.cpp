/*
 * Turns each chart-bridge call into one compact JSON object, built with jansson and handed to the
 * print callback. Each method starts the object with line(), whose first key "chart" names the
 * call, adds its own fields, and passes it to emit() for serializing. Bar lists are shrunk to a
 * count, the first and last keys and the last bar's five fields rather than printed whole.
 * setPrecision and setTitleInfo remember the last value sent and print nothing when it repeats;
 * the other methods here print on every call.
 */
#include "apps/velmora-cli/console_charts.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>

namespace velmora::cli {

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

// Builds the JSON string from the std::string's data and length, so embedded NUL bytes are kept.
// json_stringn returns null for text that is not valid UTF-8, and a fixed fallback string then
// takes its place so the field still appears.
json_t* text(const std::string& s) {
  json_t* value = json_stringn(s.data(), s.size());
  return value != nullptr ? value : json_string("\xEF\xBF\xBD");
}

// Every output object starts with the "chart" key. json_object_set_new steals the reference of
// each value set into it, so the JsonPtr deleter frees the whole tree when the object goes out of
// scope.
JsonPtr line(const char* what) {
  JsonPtr o(json_object(), &json_decref);
  json_object_set_new(o.get(), "chart", json_string(what));
  return o;
}

// Converts a fixed-size string array into a JSON array of the same length and order, with N taken
// from the field's type; an array of 3 texts gives a 3-element array.
template <std::size_t N>
json_t* texts(const std::array<std::string, N>& values) {
  json_t* a = json_array();
  for (const auto& v : values) json_array_append_new(a, text(v));
  return a;
}

// Always prints the count. The keys and last bar are added only when count() is above zero,
// because front() and back() are invalid on an empty list, so an empty list prints just
// {"count":0}.
json_t* barsSummary(const market::BarList& bars) {
  json_t* o = json_object();
  json_object_set_new(o, "count", json_integer(static_cast<json_int_t>(bars.count())));
  if (bars.count() > 0) {
    const auto& last = bars.bars.back();
    json_object_set_new(o, "first", text(bars.bars.front().key));
    json_object_set_new(o, "last", text(last.key));
    // The "s%" format takes a pointer and a length for each string, so every field passes .data()
    // and then .size(), in that order.
    json_object_set_new(
        o, "lastBar",
        json_pack("{s:s%,s:s%,s:s%,s:s%,s:s%}", "open", last.open.data(), last.open.size(), "high", last.high.data(),
                  last.high.size(), "low", last.low.data(), last.low.size(), "close", last.close.data(),
                  last.close.size(), "volume", last.volume.data(), last.volume.size()));
  }
  return o;
}

// JSON_PRESERVE_ORDER keeps insertion order, so "chart" is printed first. print receives a
// temporary std::string built from the buffer, and the buffer is freed right after. A failed dump
// prints nothing.
void emit(const std::function<void(const std::string&)>& print, const JsonPtr& o) {
  char* dumped = json_dumps(o.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
  if (dumped != nullptr) print(dumped);
  free(dumped);
}

// A view is printed as its underlying integer value.
int viewNumber(market::ChartView view) {
  return static_cast<int>(view);
}

}  // namespace

// Uses the same numbering as noData, so both lines carry a comparable "view" number.
void ConsoleCharts::showView(market::ChartView view) {
  auto o = line("view");
  json_object_set_new(o.get(), "view", json_integer(viewNumber(view)));
  emit(m_print, o);
}

void ConsoleCharts::setPrecision(int precision) {
  // m_precision starts at -1, so the first call with any other value prints; later calls with the
  // same value print nothing.
  if (precision == m_precision) return;
  m_precision = precision;
  auto o = line("precision");
  json_object_set_new(o.get(), "precision", json_integer(precision));
  emit(m_print, o);
}

void ConsoleCharts::setTitleInfo(const market::ChartTitleInfo& info) {
  // Compares the whole title info with the last one printed. m_title is updated only when it
  // differs, and that change is what prints.
  if (info == m_title) return;
  m_title = info;
  auto o = line("title");
  json_object_set_new(o.get(), "texts", texts(info.texts));
  emit(m_print, o);
}

void ConsoleCharts::kLinePacket(const market::BarList& bars) {
  auto o = line("kline");
  // The period is read from header[2], so the bar list's header must hold at least three entries.
  json_object_set_new(o.get(), "period", text(bars.header[2]));
  json_object_set_new(o.get(), "bars", barsSummary(bars));
  emit(m_print, o);
}

void ConsoleCharts::kLineOperate(int what, int how) {
  auto o = line("operate");
  json_object_set_new(o.get(), "what", json_integer(what));
  json_object_set_new(o.get(), "how", json_integer(how));
  emit(m_print, o);
}

void ConsoleCharts::timeSharePacket(const std::string& open, const std::string& close, const market::BarList& bars) {
  auto o = line("timeshare");
  json_object_set_new(o.get(), "open", text(open));
  json_object_set_new(o.get(), "close", text(close));
  json_object_set_new(o.get(), "bars", barsSummary(bars));
  emit(m_print, o);
}

void ConsoleCharts::noData(market::ChartView view) {
  auto o = line("nodata");
  json_object_set_new(o.get(), "view", json_integer(viewNumber(view)));
  // The text is always the bridge's fixed no-data text, never anything supplied by the caller.
  json_object_set_new(o.get(), "text", text(market::ChartBridge::kNoDataText));
  emit(m_print, o);
}

void ConsoleCharts::ladderSellBuy(const market::SellBuyParam& param) {
  // Each of the four ladder columns is printed as its own array, in the element order of the
  // parameter.
  auto o = line("depth");
  json_object_set_new(o.get(), "askPrices", texts(param.askPrices));
  json_object_set_new(o.get(), "askVolumes", texts(param.askVolumes));
  json_object_set_new(o.get(), "bidPrices", texts(param.bidPrices));
  json_object_set_new(o.get(), "bidVolumes", texts(param.bidVolumes));
  emit(m_print, o);
}

void ConsoleCharts::ladderInfoMode(int mode) {
  auto o = line("ladder");
  json_object_set_new(o.get(), "mode", json_integer(mode));
  emit(m_print, o);
}

void ConsoleCharts::ladderStockInfo(const market::StockInfo& info) {
  auto o = line("stock");
  json_object_set_new(o.get(), "texts", texts(info.texts));
  json_object_set_new(o.get(), "sign", json_integer(info.sign));
  emit(m_print, o);
}

void ConsoleCharts::ladderTick(const market::TickRow& tick) {
  auto o = line("tick");
  json_object_set_new(o.get(), "code", text(tick.code));
  json_object_set_new(o.get(), "time", text(tick.time));
  json_object_set_new(o.get(), "price", text(tick.price));
  json_object_set_new(o.get(), "volume", text(tick.volume));
  emit(m_print, o);
}

void ConsoleCharts::ladderClear() {
  auto o = line("clear");
  emit(m_print, o);
}

void ConsoleCharts::setButtonChecked(int index) {
  // Both button calls print "chart":"button". Readers tell them apart by the keys: "checked" here,
  // "index" and "enabled" in setButtonEnabled.
  auto o = line("button");
  json_object_set_new(o.get(), "checked", json_integer(index));
  emit(m_print, o);
}

void ConsoleCharts::setButtonEnabled(int index, bool enabled) {
  // The boolean is printed as JSON true or false, not as 0 or 1.
  auto o = line("button");
  json_object_set_new(o.get(), "index", json_integer(index));
  json_object_set_new(o.get(), "enabled", json_boolean(enabled));
  emit(m_print, o);
}

}  // namespace velmora::cli
