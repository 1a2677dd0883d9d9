#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

#include "gui/components/trading_panel/panel_list_model.h"

class QLabel;
class QPushButton;
class QAbstractItemModel;

namespace velmora::components {

class PanelTable;

// One list tab of the panel: a row of command buttons above a table. A
// button press reports the button's text, a click on a row its index.
// GUI thread.
class ListPage final : public QWidget {
  Q_OBJECT
 public:
  ListPage(const QStringList& buttons, std::vector<PanelListModel::Column> columns, QWidget* parent = nullptr);

  void setButtonAction(std::function<void(const QString&)> action) { m_buttonAction = std::move(action); }
  void setRowAction(std::function<void(int row)> action) { m_rowAction = std::move(action); }

  PanelListModel& model() { return *m_model; }
  PanelTable& table() { return *m_table; }
  QPushButton* button(const QString& text) const;
  // A line under the table (the positions' totals); empty hides it.
  void setFooter(const QString& text);
  QString footer() const;
  // Shows another model in the table (the summaries); nullptr for the list's own.
  void showModel(QAbstractItemModel* model, std::initializer_list<int> widths);

 private:
  PanelListModel* m_model;
  PanelTable* m_table;
  QLabel* m_footer;
  std::vector<QPushButton*> m_buttons;
  std::function<void(const QString&)> m_buttonAction;
  std::function<void(int)> m_rowAction;
};

}  // namespace velmora::components
