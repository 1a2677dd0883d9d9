#pragma once

#include <QDialog>

class QTableWidget;
class QTextBrowser;

namespace velmora::ui {

// "关于 Velmora": the program's name and version, and the open-source
// libraries it links with their licences.
class AboutDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  QTableWidget* libraries() const { return m_libraries; }

 private:
  QTableWidget* m_libraries = nullptr;
};

// "使用指南": the short user guide, rendered from its Markdown.
class UserGuideDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit UserGuideDialog(QWidget* parent = nullptr);
  QString guideText() const;

 private:
  QTextBrowser* m_text = nullptr;
};

}  // namespace velmora::ui
