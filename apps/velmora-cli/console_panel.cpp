/*
 * Formats trading-panel messages as compact JSON lines for the print callback. Each method builds
 * an object whose first key, "panel", holds the message number from desk::toInt, then adds the
 * record's fields under fixed names and prints the dump. The three list messages, the two text
 * views, and the history and password lines share helpers, so records of the same shape print the
 * same keys. boxJson builds the {"box","caption"} object that the console command and view code
 * print for message boxes.
 */
#include "apps/velmora-cli/console_panel.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>

namespace velmora::cli {

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

JsonPtr panelObject(desk::PanelMsg msg) {
  JsonPtr o(json_object(), &json_decref);
  json_object_set_new(o.get(), "panel", json_integer(desk::toInt(msg)));
  return o;
}

// Strings are stored with their length, so embedded NUL bytes survive.
void set(json_t* o, const char* key, const std::string& value) {
  json_object_set_new(o, key, json_stringn(value.data(), value.size()));
}

void setInt(json_t* o, const char* key, long long value) {
  json_object_set_new(o, key, json_integer(value));
}

// A failed dump yields "{}", so callers always get an object string. The buffer is copied into the
// result before it is freed.
std::string dump(const JsonPtr& o) {
  char* text = json_dumps(o.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
  std::string result = text != nullptr ? text : "{}";
  free(text);
  return result;
}

// Shared by the position, order and execution lists. The op enum is printed as its integer value,
// followed by row and text.
std::string listJson(desk::PanelMsg msg, const desk::PanelListCommand& r) {
  auto o = panelObject(msg);
  setInt(o.get(), "op", static_cast<int>(r.op));
  setInt(o.get(), "row", r.row);
  set(o.get(), "text", r.text);
  return dump(o);
}

std::string textViewJson(desk::PanelMsg msg, const desk::PanelTextView& r) {
  auto o = panelObject(msg);
  setInt(o.get(), "flag", r.flag);
  set(o.get(), "text", r.text);
  return dump(o);
}

std::string lineJson(desk::PanelMsg msg, const std::string& text, int colour) {
  auto o = panelObject(msg);
  set(o.get(), "text", text);
  setInt(o.get(), "colour", colour);
  return dump(o);
}

}  // namespace

// Every box carries the fixed caption "Velmora" beside its text.
std::string boxJson(const std::string& text) {
  JsonPtr o(json_object(), &json_decref);
  set(o.get(), "box", text);
  set(o.get(), "caption", "Velmora");
  return dump(o);
}

void ConsolePanel::status(const desk::PanelStatusRecord& r) {
  auto o = panelObject(desk::PanelMsg::Status);
  json_t* texts = json_array();
  // The four texts and four colours go out as two arrays in field order. The colours take colour1,
  // int6, int9 and colour4, in that order.
  for (const auto* t : {&r.text1, &r.text2, &r.text3, &r.text4}) {
    json_array_append_new(texts, json_stringn(t->data(), t->size()));
  }
  json_t* colours = json_array();
  for (int c : {r.colour1, r.int6, r.int9, r.colour4}) json_array_append_new(colours, json_integer(c));
  json_object_set_new(o.get(), "texts", texts);
  json_object_set_new(o.get(), "colours", colours);
  setInt(o.get(), "state", r.state);
  m_print(dump(o));
}

// The contract fields are nested under "info" instead of being placed beside "panel".
void ConsolePanel::contractInfo(const desk::PanelContractInfo& r) {
  auto o = panelObject(desk::PanelMsg::ContractInfo);
  json_t* info = json_object();
  set(info, "name", r.name);
  set(info, "lotText", r.lotText);
  setInt(info, "boardChanged", r.boardChanged);
  setInt(info, "lot", r.lot);
  set(info, "last", r.last);
  set(info, "bid", r.bid);
  set(info, "ask", r.ask);
  setInt(info, "one", r.one);
  setInt(info, "precision", r.precision);
  set(info, "tickText", r.tickText);
  json_object_set_new(o.get(), "info", info);
  m_print(dump(o));
}

void ConsolePanel::positionList(const desk::PanelListCommand& r) {
  m_print(listJson(desk::PanelMsg::PositionList, r));
}

void ConsolePanel::orderList(const desk::PanelListCommand& r) {
  m_print(listJson(desk::PanelMsg::OrderList, r));
}

void ConsolePanel::listButton(const desk::PanelListButton& r) {
  auto o = panelObject(desk::PanelMsg::ListButton);
  set(o.get(), "text", r.text);
  setInt(o.get(), "one", r.one);
  setInt(o.get(), "selected", r.selected);
  m_print(dump(o));
}

void ConsolePanel::executionList(const desk::PanelListCommand& r) {
  m_print(listJson(desk::PanelMsg::ExecutionList, r));
}

void ConsolePanel::fundsView(const desk::PanelTextView& r) {
  m_print(textViewJson(desk::PanelMsg::FundsView, r));
}

void ConsolePanel::historyView(const desk::PanelTextView& r) {
  m_print(textViewJson(desk::PanelMsg::HistoryView, r));
}

void ConsolePanel::historyLine(const desk::PanelMessageLine& r) {
  m_print(lineJson(desk::PanelMsg::HistoryLine, r.text, r.colour));
}

// Prints only the text, without the line's colour, whereas historyLine prints both.
void ConsolePanel::realisedProfit(const desk::PanelMessageLine& r) {
  auto o = panelObject(desk::PanelMsg::RealisedProfit);
  set(o.get(), "text", r.text);
  m_print(dump(o));
}

void ConsolePanel::passwordStatus(const desk::PanelPasswordStatus& r) {
  m_print(lineJson(desk::PanelMsg::PasswordStatus, r.text, r.colour));
}

}  // namespace velmora::cli
