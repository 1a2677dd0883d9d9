#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "client/replenish/strategy_editor.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmora::ui {

// The tick boxes of the console's lists, visible on the dark panels.
QString tickBoxStyle();

// "编辑策略": the modal strategy editor over a copy of the console's list.
// Accepted only through "保存编辑"; "退出编辑" and closing ask first when
// something changed. GUI thread.
class CEditStrategy final : public QDialog, public replenish::IStrategyEditorView {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 195;

  // `boardNames`: the contract store's boards in store order.
  // `maxMultiple`: the largest multiple a strategy may have (0: no bound).
  CEditStrategy(std::vector<store::StrategyRow> strategies, const std::vector<std::string>& boardNames,
                QWidget* parent = nullptr, long long maxMultiple = replenish::kDefaultMaxMultiple);
  ~CEditStrategy() override;

  const std::vector<store::StrategyRow>& strategies() const { return m_editor.strategies(); }

  // IStrategyEditorView
  void showMessage(const std::string& text) override;
  bool askYesNo(const std::string& text) override;

  QTableWidget* strategyList() const { return m_list; }
  QTableWidget* typeList() const { return m_types; }
  QLineEdit* nameEdit() const { return m_name; }
  QLineEdit* multipleEdit() const { return m_multiple; }
  QComboBox* directionSelector() const { return m_direction; }
  QComboBox* priceTypeSelector() const { return m_priceType; }
  QLineEdit* pointsEdit() const { return m_points; }
  QPushButton* addButton() const { return m_add; }
  QPushButton* modifyButton() const { return m_modify; }
  QPushButton* deleteButton() const { return m_delete; }
  QPushButton* clearButton() const { return m_clear; }
  QPushButton* saveButton() const { return m_save; }
  QPushButton* exitButton() const { return m_exit; }

 public slots:
  void reject() override;

 private:
  std::optional<std::size_t> selected() const;
  replenish::StrategyFields collect() const;
  void load(const replenish::StrategyFields& fields);
  void fillList();
  void selectionChanged();

  replenish::StrategyEditor m_editor;
  std::vector<std::string> m_typeChoices;
  QTableWidget* m_list = nullptr;
  QTableWidget* m_types = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_multiple = nullptr;
  QComboBox* m_direction = nullptr;
  QComboBox* m_priceType = nullptr;
  QLineEdit* m_points = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_modify = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_clear = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_exit = nullptr;
};

}  // namespace velmora::ui
