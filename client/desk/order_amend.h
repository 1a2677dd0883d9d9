#pragma once

#include <map>
#include <optional>
#include <string>

#include "client/desk/desk_context.h"
#include "client/gateway/requests.h"
#include "client/records/records.h"

namespace velmora::desk {

class OrderEntry;
class OrderTables;

// Amending a working order (改单): the order is cancelled, and only once the
// server confirms the cancel is the new order sent, for what was left
// unfilled, at the new price. A cancel that turns into a fill sends
// nothing: an order must never be doubled. One amend at a time; it holds
// the desk's "撤单" state until the cancel's first report, as a cancel does.
// GUI thread; the context, tables and entry outlive it.
class OrderAmend {
 public:
  OrderAmend(DeskContext& context, OrderTables& tables, OrderEntry& entry)
      : m_c(context), m_tables(tables), m_entry(entry) {}
  OrderAmend(const OrderAmend&) = delete;
  OrderAmend& operator=(const OrderAmend&) = delete;

  // Starts the amend of the working order `orderId`: the new price, and the
  // new quantity (empty: the unfilled quantity). A refusal is shown in a
  // box; returns 0 when the cancel was sent, -1 otherwise.
  int amend(const std::string& orderId, const std::string& price, const std::string& quantity);

  // Every order report, once the tables have applied it.
  void onReport(const gateway::OrderInfo& info);

  bool pending() const { return m_pending.has_value(); }

 private:
  struct Pending {
    std::string orderId;
    gateway::NewOrderRequest next;  // quantity filled in when the cancel is confirmed
    long long filledBefore = 0;     // filled when the amend was asked for
    long long quantity = 0;         // the new order's quantity, as asked
  };
  void finish(const gateway::OrderInfo& info);
  void refuse(const std::string& text);

  DeskContext& m_c;
  OrderTables& m_tables;
  OrderEntry& m_entry;
  std::optional<Pending> m_pending;
  std::map<std::string, std::string> m_replacedBy;  // new order's client reference -> replaced order id
};

}  // namespace velmora::desk
