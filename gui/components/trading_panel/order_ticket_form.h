#pragma once

#include <QWidget>
#include <functional>

#include "client/desk/trade_panel_contract.h"

class QLabel;
class QComboBox;
class QSpinBox;
class QDoubleSpinBox;
class QPushButton;

namespace velmora::components {

// The order ticket: side, price type, quantity stepping by the lot, price
// stepping by the tick with the contract's precision, the contract's name
// and last/bid/ask. The trading parameters are those of the last
// PanelContractInfo; the order button hands a filled OrderTicket to
// `send`. GUI thread.
class OrderTicketForm final : public QWidget {
  Q_OBJECT
 public:
  explicit OrderTicketForm(QWidget* parent = nullptr);

  void setSend(std::function<void(const desk::OrderTicket&)> send) { m_send = std::move(send); }
  void setContractInfo(const desk::PanelContractInfo& info);
  const desk::PanelContractInfo& contractInfo() const { return m_info; }

  // The ticket as the panel sends it: slot 0 side, 1 price type, 2 quantity,
  // 3 contract name, 6 the lot (as the integer), 7 price, 12 tick text.
  desk::OrderTicket ticket() const;

 private:
  void sendTicket();
  void priceTypeChanged();

  desk::PanelContractInfo m_info;
  std::function<void(const desk::OrderTicket&)> m_send;
  QPushButton* m_buy;
  QPushButton* m_sell;
  QComboBox* m_priceType;
  QSpinBox* m_quantity;
  QDoubleSpinBox* m_price;
  QLabel* m_name;
  QLabel* m_lot;
  QLabel* m_tick;
  QLabel* m_last;
  QLabel* m_bid;
  QLabel* m_ask;
  QPushButton* m_order;
};

}  // namespace velmora::components
