#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "client/replenish/copy_alerts.h"

class QTabWidget;
class QTimer;
class QWidget;

namespace velmora::replenish {
class CopyLedger;
}

namespace velmora::ui {

// The console's alerts: every second it reads the ledger and the drift, and
// for each new alert sends a desktop notification (freedesktop
// notifications over the session bus, when there is one), counts it in the
// title of the "复制记录" tab and in the window title until that tab is
// looked at. `ledger` may be null and must outlive it. GUI thread.
class CopyAlertNotifier final : public QObject {
  Q_OBJECT
 public:
  CopyAlertNotifier(replenish::CopyLedger* ledger, std::function<std::map<std::string, long long>()> positions,
                    std::chrono::seconds driftAfter, QTabWidget* tabs, int ledgerTab, QWidget* window);

  int unseen() const { return m_unseen; }
  // Reads the ledger and the drift now (the timer's work).
  void poll();
  // Tells one alert (public for the tests).
  void raise(const replenish::CopyAlert& alert);

 signals:
  void alerted(const QString& text);

 private:
  void showCount();

  replenish::CopyLedger* m_ledger;
  std::function<std::map<std::string, long long>()> m_positions;
  replenish::CopyAlerts m_alerts;
  QTabWidget* m_tabs;
  int m_ledgerTab;
  QWidget* m_window;
  QString m_tabTitle;
  QString m_windowTitle;
  long long m_startedMs;
  int m_unseen = 0;
  QTimer* m_timer = nullptr;
};

}  // namespace velmora::ui
