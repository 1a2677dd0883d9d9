/*
 * Builds one list tab of the trading panel: a row of buttons made from the given texts, a
 * PanelTable that shows either the page's own PanelListModel or a model swapped in by showModel,
 * and a footer label that starts hidden. Button presses and row clicks go to callbacks set after
 * construction; until a callback is set, that kind of input does nothing.
 */
#include "gui/components/trading_panel/list_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/components/trading_panel/panel_table.h"
#include "gui/controls/drawn_number.h"

namespace velmora::components {

ListPage::ListPage(const QStringList& buttons, std::vector<PanelListModel::Column> columns, QWidget* parent)
    : QWidget(parent),
      m_model(new PanelListModel(std::move(columns), this)),
      m_table(new PanelTable(this)),
      m_footer(new QLabel(this)) {
  m_footer->setObjectName("listFooter");
  m_footer->hide();
  m_table->setModel(m_model);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  for (const QString& text : buttons) {
    // Shown translated; the command it sends and its lookup stay the source text.
    auto* button = new QPushButton(QCoreApplication::translate("TradingPanel", text.toUtf8().constData()), this);
    // The property keeps the untranslated text, so button() finds a button by its source text
    // whatever language is shown.
    button->setProperty("command", text);
    button->setFocusPolicy(Qt::NoFocus);
    // text is captured by value, so each button reports its own command.
    connect(button, &QPushButton::clicked, this, [this, text] {
      if (m_buttonAction) m_buttonAction(text);
    });
    m_buttons.push_back(button);
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(m_table, 1);
  layout->addWidget(m_footer);
  connect(m_table, &PanelTable::clicked, this, [this](const QModelIndex& index) {
    // Row clicks are reported only while the page's own model is shown, because row indices in a
    // swapped-in summary do not match the list's rows.
    if (m_rowAction && index.isValid() && m_table->model() == m_model) m_rowAction(index.row());
  });
}

void ListPage::setFooter(const QString& text) {
  // The text passes through drawnNumber before it is shown. Empty text hides the label.
  m_footer->setText(ui::drawnNumber(text));
  m_footer->setVisible(!text.isEmpty());
}

QString ListPage::footer() const {
  // Returns the label's text after drawnNumber, not the text that was passed to setFooter.
  return m_footer->text();
}

QPushButton* ListPage::button(const QString& text) const {
  for (QPushButton* b : m_buttons) {
    if (b->property("command").toString() == text) return b;
  }
  return nullptr;
}

void ListPage::showModel(QAbstractItemModel* model, std::initializer_list<int> widths) {
  QAbstractItemModel* next = model ? model : m_model;
  // If that model is already shown, this returns early and the column widths are left as they are.
  if (m_table->model() == next) return;
  // The selection model is captured before setModel replaces it, so it can be deleted afterwards.
  QItemSelectionModel* old = m_table->selectionModel();
  m_table->setModel(next);
  delete old;  // the view does not own the selection model it replaces
  m_table->setColumnWidths(widths);
}

}  // namespace velmora::components
