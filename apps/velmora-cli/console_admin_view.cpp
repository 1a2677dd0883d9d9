#include "apps/velmora-cli/console_admin_view.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>

#include "apps/velmora-cli/console_panel.h"
#include "apps/velmora-cli/json_text.h"

namespace velmora::cli {

namespace {

json_t* text(const std::string& value) {
  return jsonText(value);
}

long long idNumber(const std::string& id) {
  return std::strtoll(id.c_str(), nullptr, 10);
}

constexpr const char* kOrderColumns[replenish::ConsoleOrderLine::kColumns] = {
    "ot", "clientName", "cn", "ty", "an", "op", "qy", "fnum", "st", "mg", "avgPrice", "oid", "cid"};

}  // namespace

std::string customersJson(const std::vector<store::CustomerBinding>& bindings) {
  json_t* list = json_array();
  for (const auto& b : bindings) {
    json_t* o = json_object();
    json_object_set_new(o, "account", text(b.userId));
    json_object_set_new(o, "nickname", text(b.userName));
    json_object_set_new(o, "strategyId", json_integer(idNumber(b.strategyId)));
    json_object_set_new(o, "strategy", text(b.strategyName));
    json_array_append_new(list, o);
  }
  return wrappedJson("customers", list);
}

std::string strategiesJson(const std::vector<store::StrategyRow>& strategies) {
  json_t* list = json_array();
  for (const auto& s : strategies) {
    json_t* o = json_object();
    json_object_set_new(o, "id", json_integer(s.id));
    json_object_set_new(o, "name", text(s.name));
    json_object_set_new(o, "multiple", text(s.multiple));
    json_object_set_new(o, "direction", text(s.direction));
    json_object_set_new(o, "priceType", text(s.priceType));
    json_object_set_new(o, "points", text(s.points));
    json_t* types = json_array();
    for (const auto& type : s.contractTypes) json_array_append_new(types, text(type));
    json_object_set_new(o, "types", types);
    json_array_append_new(list, o);
  }
  return wrappedJson("strategies", list);
}

std::string customerOrderJson(const replenish::ConsoleOrderLine& line) {
  json_t* o = json_object();
  for (std::size_t i = 0; i < line.cells.size(); ++i) json_object_set_new(o, kOrderColumns[i], text(line.cells[i]));
  return wrappedJson("customerOrder", o);
}

void ConsoleAdminView::showMessage(const std::string& message) {
  m_print(boxJson(message));
}

void ConsoleAdminView::showRunning(bool running) {
  json_t* o = json_object();
  json_object_set_new(o, "running", json_integer(running ? 1 : 0));
  json_object_set_new(o, "label", text(running ? "正在运行" : "未运行"));
  m_print(wrappedJson("console", o));
}

void ConsoleAdminView::showCustomers(const std::vector<store::CustomerBinding>& bindings, bool) {
  m_print(customersJson(bindings));
}

void ConsoleAdminView::showOrders(const std::vector<replenish::ConsoleOrderLine>& lines, std::size_t changed) {
  if (changed < lines.size()) m_print(customerOrderJson(lines[changed]));
}

}  // namespace velmora::cli
