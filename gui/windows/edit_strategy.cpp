/*
 * Builds the strategy dialog's widgets and binds them to a StrategyEditor that holds the strategy
 * list and its rules. The buttons read the form through collect, pass the fields to the editor and
 * redraw through fillList when it reports a change; selecting a row loads that strategy back into
 * the form through load. The editor speaks back through showMessage and askYesNo, which this
 * dialog implements. Saving calls the editor's save and accepts; every other way out goes through
 * reject, which closes only when mayExit allows.
 */
#include "gui/windows/edit_strategy.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/controls/message_box.h"
#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

// Strings cross between Qt and the editor as UTF-8 in std::string; this helper and the next
// convert both ways.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// Header texts are marked for translation in the dialog's context and translated with tr when the
// headers are built; the numbers are column widths in pixels.
constexpr std::pair<const char*, int> kStrategyColumns[] = {
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "策略名称"), 100},
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "倍数"), 60},
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "方向"), 50},
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "价格类型"), 70},
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "点数"), 60},
    {QT_TRANSLATE_NOOP("velmora::ui::CEditStrategy", "合约类型"), 155}};

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Without auto-default, Enter in a line edit does not press one of these buttons.
  b->setAutoDefault(false);
  return b;
}

QLineEdit* digitsEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // Accepts only digits, an empty field included, so no sign or decimal point can be typed; any
  // range check is left to the editor.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

}  // namespace

QString tickBoxStyle() {
  return QStringLiteral(
      "QTableView::indicator { width: 11px; height: 11px; border: 1px solid rgb(150,150,150);"
      " background: rgb(14,15,19); }"
      "QTableView::indicator:checked { background: rgb(255,176,32); border-color: rgb(255,176,32); }");
}

// The editor gets this dialog as its view, so its messages and questions appear as boxes over it.
// The type choices are derived from the board names once, and their order is the type list's row
// order, which collect and load rely on by index.
CEditStrategy::CEditStrategy(std::vector<store::StrategyRow> strategies, const std::vector<std::string>& boardNames,
                             QWidget* parent, long long maxMultiple)
    : QDialog(parent),
      m_editor(std::move(strategies), *this, maxMultiple),
      m_typeChoices(replenish::StrategyEditor::contractTypeChoices(boardNames)) {
  setObjectName(QStringLiteral("editStrategyDialog"));
  setWindowTitle(tr("编辑策略"));
  setFont(theme::songTi(9));
  setStyleSheet(theme::darkFormStyle() + tickBoxStyle());

  m_list = new QTableWidget(0, static_cast<int>(std::size(kStrategyColumns)), this);
  m_list->setObjectName(QStringLiteral("strategyList"));
  QStringList headers;
  for (const auto& [title, width] : kStrategyColumns) headers << tr(title);
  m_list->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < m_list->columnCount(); ++c) m_list->setColumnWidth(c, kStrategyColumns[c].second);
  m_list->verticalHeader()->hide();
  m_list->verticalHeader()->setDefaultSectionSize(20);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumWidth(510);

  m_types = new QTableWidget(0, 1, this);
  m_types->setObjectName(QStringLiteral("typeList"));
  m_types->setHorizontalHeaderLabels({tr("类型名称")});
  m_types->setColumnWidth(0, 200);
  m_types->verticalHeader()->hide();
  m_types->verticalHeader()->setDefaultSectionSize(20);
  m_types->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_types->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_types->setRowCount(static_cast<int>(m_typeChoices.size()));
  for (int r = 0; r < static_cast<int>(m_typeChoices.size()); ++r) {
    auto* item = new QTableWidgetItem(fromUtf8(m_typeChoices[static_cast<std::size_t>(r)]));
    // Each type row gets a tick box, all unticked at start.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    m_types->setItem(r, 0, item);
  }

  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("nameEdit"));
  m_multiple = digitsEdit(this, "multipleEdit");
  m_direction = new QComboBox(this);
  m_direction->setObjectName(QStringLiteral("directionSelector"));
  m_direction->addItems({QString::fromUtf8(replenish::kSameSide), QString::fromUtf8(replenish::kOppositeSide)});
  m_priceType = new QComboBox(this);
  m_priceType->setObjectName(QStringLiteral("priceTypeSelector"));
  m_priceType->addItems({QString::fromUtf8(replenish::kMarketPrice), QString::fromUtf8(replenish::kLimitPrice)});
  m_points = digitsEdit(this, "pointsEdit");
  // The points edit starts disabled; the price-type connection below enables it only where
  // pointsEnabled is true for the chosen type.
  m_points->setEnabled(false);

  m_add = button(this, "addButton", tr("新增"));
  m_modify = button(this, "modifyButton", tr("修改"));
  m_delete = button(this, "deleteButton", tr("删除"));
  m_clear = button(this, "clearButton", tr("清空"));
  m_save = button(this, "saveButton", tr("保存编辑"));
  m_exit = button(this, "exitButton", tr("退出编辑"));

  auto* form = new QGridLayout;
  int row = 0;
  auto addField = [&](const QString& label, QWidget* field) {
    form->addWidget(new QLabel(label, this), row, 0);
    form->addWidget(field, row++, 1);
  };
  addField(tr("策略名称："), m_name);
  addField(tr("倍数："), m_multiple);
  addField(tr("方向："), m_direction);
  addField(tr("价格类型："), m_priceType);
  addField(tr("点数："), m_points);
  form->addWidget(new QLabel(tr("合约类型："), this), row, 0, Qt::AlignTop);
  form->addWidget(m_types, row++, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(tr("已有策略"), this));
  left->addWidget(m_list, 1);
  auto* edits = new QHBoxLayout;
  for (auto* b : {m_add, m_modify, m_delete, m_clear}) edits->addWidget(b);
  edits->addStretch(1);
  for (auto* b : {m_save, m_exit}) edits->addWidget(b);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(form);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(edits);
  resize(900, 420);

  // Every price-type change, including one made by load, resets whether points can be typed.
  connect(m_priceType, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    m_points->setEnabled(replenish::StrategyEditor::pointsEnabled(toUtf8(text)));
  });
  connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  // A click on the selected row loads it again over edits not yet stored.
  connect(m_list, &QTableWidget::itemClicked, this, [this] { selectionChanged(); });
  connect(m_add, &QPushButton::clicked, this, [this] {
    // The list is redrawn only when the editor accepts the add; a refused add keeps the form as
    // typed.
    if (m_editor.add(collect())) fillList();
  });
  connect(m_modify, &QPushButton::clicked, this, [this] {
    auto at = selected();
    if (m_editor.modify(at, collect())) {
      fillList();
      // fillList cleared the selection, so the modified row is selected again, which also reloads
      // it into the form.
      m_list->selectRow(static_cast<int>(*at));
    }
  });
  connect(m_delete, &QPushButton::clicked, this, [this] {
    // remove gets the selection as an optional, an empty one included, and decides itself what to
    // do without a row.
    if (m_editor.remove(selected())) fillList();
  });
  connect(m_clear, &QPushButton::clicked, this, [this] {
    m_editor.clear();
    fillList();
  });
  connect(m_save, &QPushButton::clicked, this, [this] {
    // save runs before accept, and accept bypasses the reject override, so no exit question is
    // asked.
    m_editor.save();
    QDialog::accept();
  });
  // The exit button takes the same path as closing the dialog or pressing Escape.
  connect(m_exit, &QPushButton::clicked, this, [this] { reject(); });

  fillList();
}

CEditStrategy::~CEditStrategy() = default;

void CEditStrategy::reject() {
  // The dialog stays open when mayExit returns false.
  if (m_editor.mayExit()) QDialog::reject();
}

void CEditStrategy::showMessage(const std::string& text) {
  showOkBox(this, fromUtf8(text));
}

bool CEditStrategy::askYesNo(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(shell::kAppCaption), fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(tr("是"));
  box.button(QMessageBox::No)->setText(tr("否"));
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::size_t> CEditStrategy::selected() const {
  auto rows = m_list->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  // Single selection leaves at most one selected row; its index is also the editor's index because
  // fillList writes the strategies in list order.
  return static_cast<std::size_t>(rows.front().row());
}

replenish::StrategyFields CEditStrategy::collect() const {
  replenish::StrategyFields fields;
  fields.name = toUtf8(m_name->text());
  fields.multiple = toUtf8(m_multiple->text());
  fields.direction = toUtf8(m_direction->currentText());
  fields.priceType = toUtf8(m_priceType->currentText());
  fields.points = toUtf8(m_points->text());
  for (int r = 0; r < m_types->rowCount(); ++r) {
    // Contract types are gathered in type-list order, ticked ones only; the other fields stay raw
    // text for the editor to check.
    if (m_types->item(r, 0)->checkState() == Qt::Checked) fields.contractTypes.push_back(m_typeChoices[r]);
  }
  return fields;
}

void CEditStrategy::load(const replenish::StrategyFields& fields) {
  m_name->setText(fromUtf8(fields.name));
  m_multiple->setText(fromUtf8(fields.multiple));
  // setCurrentText only picks an item the combo already lists, so an unknown text leaves the old
  // choice in place.
  m_direction->setCurrentText(fromUtf8(fields.direction));
  // Setting the price type fires the connection that resets the points edit's enabled state;
  // callers that need another state set it again afterwards.
  m_priceType->setCurrentText(fromUtf8(fields.priceType));
  m_points->setText(fromUtf8(fields.points));
  for (int r = 0; r < m_types->rowCount(); ++r) {
    const auto& type = m_typeChoices[static_cast<std::size_t>(r)];
    bool ticked =
        std::find(fields.contractTypes.begin(), fields.contractTypes.end(), type) != fields.contractTypes.end();
    m_types->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void CEditStrategy::fillList() {
  const auto& list = m_editor.strategies();
  // Blocking the list's signals keeps clearSelection and the rebuild from calling selectionChanged
  // midway.
  QSignalBlocker quiet(m_list);
  m_list->clearSelection();
  m_list->setRowCount(static_cast<int>(list.size()));
  for (int r = 0; r < static_cast<int>(list.size()); ++r) {
    const auto& s = list[static_cast<std::size_t>(r)];
    const std::string cells[] = {s.name,      s.multiple, s.direction,
                                 s.priceType, s.points,   replenish::StrategyEditor::joinedTypes(s.contractTypes)};
    // New items are made on every redraw; the six cells match the six headers in order.
    for (int c = 0; c < 6; ++c) m_list->setItem(r, c, new QTableWidgetItem(fromUtf8(cells[c])));
  }
  // The defaults leave the points edit as it was.
  bool pointsOn = m_points->isEnabled();
  // After a redraw no row is selected, so the form shows the editor's defaults.
  load(m_editor.defaults());
  m_points->setEnabled(pointsOn);
}

void CEditStrategy::selectionChanged() {
  auto at = selected();
  // With no selection the form falls back to the defaults, keeping the points state as fillList
  // does.
  if (!at) {
    bool pointsOn = m_points->isEnabled();
    load(m_editor.defaults());
    m_points->setEnabled(pointsOn);
    return;
  }
  load(m_editor.fieldsOf(*at));
  // A loaded row sets the points state from its own price type.
  m_points->setEnabled(replenish::StrategyEditor::pointsEnabled(toUtf8(m_priceType->currentText())));
}

}  // namespace velmora::ui
