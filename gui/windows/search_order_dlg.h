#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace velmora::store {
class CDBOrder;
}

namespace velmora::ui {

// "历史订单查询": the replicated orders of the local order database between
// two days, newest first. Opened from the main window's "报表" menu and by
// the replenishment console; keeps no state between queries. `orders` must
// outlive the dialog; null shows an empty list. GUI thread.
class CSearchOrderDlg final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 1001;
  static constexpr int kQueryCommand = 1229;
  static constexpr int kStatusControl = 1090;

  explicit CSearchOrderDlg(store::CDBOrder* orders, QWidget* parent = nullptr);

  QDateEdit* firstDay() const { return m_first; }
  QDateEdit* lastDay() const { return m_last; }
  QPushButton* queryButton() const { return m_query; }
  QLabel* statusText() const { return m_status; }
  QTableWidget* list() const { return m_list; }
  // The contract's price decimals by code, for the prices as drawn; without
  // it they are drawn by the first letters of the code as a market code.
  void setPriceDecimals(std::function<int(const std::string& code)> decimals) { m_decimals = std::move(decimals); }

 public slots:
  void runQuery();

 private:
  store::CDBOrder* m_orders;
  QDateEdit* m_first = nullptr;
  QDateEdit* m_last = nullptr;
  QPushButton* m_query = nullptr;
  QLabel* m_status = nullptr;
  QTableWidget* m_list = nullptr;
  std::function<int(const std::string&)> m_decimals;
};

}  // namespace velmora::ui
