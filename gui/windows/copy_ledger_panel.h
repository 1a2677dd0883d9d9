#pragma once

#include <QColor>
#include <QWidget>

#include "client/desk/search_order_query.h"
#include "client/replenish/copy_texts.h"

class QTableWidget;
class QTimer;

namespace velmora::replenish {
class CopyLedger;
}
namespace velmora::store {
class CDBOrder;
}

namespace velmora::ui {

// The console's tab "复制记录": every row of the copy ledger, newest first,
// the state in Chinese and its cell coloured, prices with the contract's
// precision, the strategy by name. Refreshes itself twice a second from the
// ledger (which the copy workers change); `ledger` may be null and must
// outlive the panel. Its context menu exports the ledger as CSV. GUI thread.
class CopyLedgerPanel final : public QWidget {
  Q_OBJECT
 public:
  // `customerOrders` (may be null): the saved customer orders the export joins.
  explicit CopyLedgerPanel(replenish::CopyLedger* ledger, replenish::CopyLedgerNames names = {},
                           store::CDBOrder* customerOrders = nullptr, QWidget* parent = nullptr);
  // The audit export of the context menu: asks for the days and the file.
  void exportCopies();
  // Writes the copies planned on `first`..`last` to `path`; the message for
  // the operator in *message.
  bool exportTo(const QString& path, const desk::CalendarDay& first, const desk::CalendarDay& last, QString* message);

  void setLedger(replenish::CopyLedger* ledger);
  QTableWidget* list() const { return m_list; }

 public slots:
  void refresh();

 private:
  replenish::CopyLedger* m_ledger;
  replenish::CopyLedgerNames m_names;
  store::CDBOrder* m_customerOrders;
  QTableWidget* m_list = nullptr;
  QTimer* m_timer = nullptr;
};

// The colour of a ledger state in the panel.
QColor copyStateColor(const QString& state);

}  // namespace velmora::ui
