#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora::components {

// A read-only report in the fixed-pitch font (the funds block, the history
// report). GUI thread.
class ReportView final : public QWidget {
  Q_OBJECT
 public:
  explicit ReportView(QWidget* parent = nullptr);
  // Flag 1 clears, flag 0 shows the text.
  void apply(int flag, const QString& text);
  QString text() const;

 private:
  QPlainTextEdit* m_text;
};

// "资金状况": the query button above the funds block.
class FundsPage final : public QWidget {
  Q_OBJECT
 public:
  explicit FundsPage(QWidget* parent = nullptr);
  void setQueryAction(std::function<void()> action) { m_query = std::move(action); }
  ReportView& report() { return *m_report; }

 private:
  ReportView* m_report;
  std::function<void()> m_query;
};

// "交易历史": two dates, "查询", the coloured message line and the
// report. Commands report the command text and both dates as yyyymmdd.
class HistoryPage final : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryPage(QWidget* parent = nullptr);
  void setCommandAction(std::function<void(const QString& command)> action) { m_command = std::move(action); }
  void setMessageLine(const QString& text, int colorRef);
  QString messageLine() const;
  QString fromDate() const;
  QString toDate() const;
  QDateEdit* fromEdit() const { return m_from; }
  QDateEdit* toEdit() const { return m_to; }
  ReportView& report() { return *m_report; }

 private:
  QDateEdit* m_from;
  QDateEdit* m_to;
  QLabel* m_message;
  ReportView* m_report;
  std::function<void(const QString&)> m_command;
};

}  // namespace velmora::components
