#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

class QPushButton;
class QTableWidget;
class QTimer;

namespace velmora::replenish {
class CopyEngine;
class CopyLedger;
}  // namespace velmora::replenish

namespace velmora::ui {

// The console's tab "持仓偏差": per customer and contract, the position the
// copies should have made beside the proxy account's position, the
// difference highlighted when it is not zero; "补齐" places the selected
// row's difference at market after a confirmation. Refreshes itself twice
// a second. GUI thread; what it is given outlives it.
class CopyDriftPanel final : public QWidget {
  Q_OBJECT
 public:
  using Positions = std::function<std::map<std::string, long long>()>;
  using Confirm = std::function<bool(const QString& question)>;

  CopyDriftPanel(replenish::CopyLedger* ledger, replenish::CopyEngine* engine, Positions positions,
                 QWidget* parent = nullptr);

  void setEngine(replenish::CopyEngine* engine, replenish::CopyLedger* ledger);
  // Replaces the OK/Cancel box (tests).
  void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

  QTableWidget* list() const { return m_list; }
  QPushButton* resyncButton() const { return m_resync; }

 public slots:
  void refresh();
  void resyncSelected();

 private:
  replenish::CopyLedger* m_ledger;
  replenish::CopyEngine* m_engine;
  Positions m_positions;
  Confirm m_confirm;
  QTableWidget* m_list = nullptr;
  QPushButton* m_resync = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace velmora::ui
