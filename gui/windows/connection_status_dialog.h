#pragma once

#include <QDialog>
#include <functional>

#include "client/deploy/connection_report.h"

class QLabel;
class QTableWidget;
class QTimer;

namespace velmora::ui {

// "连接状态": per connection its state, last connect and the round trip of
// its TCP connect, and the measured server clock offset; refreshed every
// second while open. Answers "is it my line or the server?".
class ConnectionStatusDialog final : public QDialog {
  Q_OBJECT
 public:
  using ReportSource = std::function<deploy::ConnectionReport()>;

  explicit ConnectionStatusDialog(ReportSource source, QWidget* parent = nullptr);

  void refresh();
  // "原油行情", "交易", ... by the connection's type and role (market code).
  static QString connectionTitle(int type, const std::string& role);
  QTableWidget* table() const { return m_table; }
  QLabel* clockLabel() const { return m_clock; }

 private:
  ReportSource m_source;
  QTableWidget* m_table = nullptr;
  QLabel* m_clock = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace velmora::ui
