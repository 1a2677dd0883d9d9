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

class PriceBox;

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

  // Click-to-trade. A price picked on the ladder or on the 最新/买价/卖价
  // lines: into the price box (a market ticket becomes a limit one).
  void takePrice(const QString& price);
  // A double click: that price, then the ticket is placed, after a
  // confirmation naming side, quantity, contract and price unless switched off.
  void orderAt(const QString& price);
  void setConfirmClickOrders(bool confirm) { m_confirmClickOrders = confirm; }
  // How the confirmation is asked (OK / Cancel); the form's own box without it.
  void setAsk(std::function<bool(const QString&)> ask) { m_askConfirm = std::move(ask); }
  // The confirmation text of a double click at the ticket's current values.
  QString clickOrderQuestion() const;
  // F12: the cursor into the quantity box.
  void focusEntry();

  QPushButton* buyButton() const { return m_buy; }
  QPushButton* sellButton() const { return m_sell; }
  QPushButton* orderButton() const { return m_order; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sendTicket();
  void priceTypeChanged();

  desk::PanelContractInfo m_info;
  std::function<void(const desk::OrderTicket&)> m_send;
  std::function<bool(const QString&)> m_askConfirm;
  bool m_confirmClickOrders = true;
  QPushButton* m_buy;
  QPushButton* m_sell;
  QComboBox* m_priceType;
  QSpinBox* m_quantity;
  PriceBox* m_price;
  QLabel* m_name;
  QLabel* m_lot;
  QLabel* m_tick;
  QLabel* m_last;
  QLabel* m_bid;
  QLabel* m_ask;
  QPushButton* m_order;
};

}  // namespace velmora::components
