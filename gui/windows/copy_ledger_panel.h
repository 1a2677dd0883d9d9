#pragma once

#include <QColor>
#include <QWidget>

class QTableWidget;
class QTimer;

namespace velmora::replenish {
class CopyLedger;
}

namespace velmora::ui {

// The console's tab "复制记录": every row of the copy ledger, newest first,
// the state cell coloured. Refreshes itself twice a second from the ledger
// (which the copy workers change); `ledger` may be null and must outlive the
// panel. GUI thread.
class CopyLedgerPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit CopyLedgerPanel(replenish::CopyLedger* ledger, QWidget* parent = nullptr);

  void setLedger(replenish::CopyLedger* ledger);
  QTableWidget* list() const { return m_list; }

 public slots:
  void refresh();

 private:
  replenish::CopyLedger* m_ledger;
  QTableWidget* m_list = nullptr;
  QTimer* m_timer = nullptr;
};

// The colour of a ledger state in the panel.
QColor copyStateColor(const QString& state);

}  // namespace velmora::ui
