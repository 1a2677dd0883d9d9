/*
 * Drives the keyboard contract search. ContractSearch turns a letter or digit key into a
 * CSearchDlg, pre-filled with that character, and runs it modally. Each text change asks the
 * matcher for matches to the lowercased text, resets SearchResultModel and selects the first row.
 * Enter or a double click stores the chosen code and accepts. ContractSearch then sends that code
 * through the hub. While the window is open, further keys reaching the owner are forwarded into
 * its edit.
 */
#include "gui/windows/search_dialog.h"

#include <QApplication>
#include <QBrush>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "gui/controls/theme.h"

namespace velmora::ui {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void SearchResultModel::setResults(std::vector<market::Contract> results, std::string typed) {
  beginResetModel();
  m_results = std::move(results);
  m_typed = std::move(typed);
  endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
  // The model is a flat table, so any valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(m_results.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
  // The row check guards against an index that outlived a model reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& c = m_results[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return fromUtf8(index.column() == 0 ? c.code : c.name);
  if (role == Qt::ForegroundRole) {
    if (index.column() == 0) return QBrush(Qt::black);
    // The colour compares the code with the text as typed, while matching used the lowercased
    // text.
    switch (market::matchKind(c.code, m_typed)) {
      case market::MatchKind::ExactCode:
        return QBrush(QColor(255, 0, 0));
      case market::MatchKind::CodePrefix:
        return QBrush(QColor(0, 128, 0));
      case market::MatchKind::Other:
        return QBrush(QColor(0, 0, 128));
    }
  }
  // Other roles, and any match kind not listed, return an empty variant.
  return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Any section other than 0 is labelled with the name header.
  return section == 0 ? tr("合约号") : tr("合约名");
}

CSearchDlg::CSearchDlg(const market::ContractMatcher& matcher, const QString& initialText, const QRect& ownerRect,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      m_matcher(matcher),
      m_edit(new QLineEdit(this)),
      m_list(new QTableView(this)),
      m_model(this) {
  setObjectName("searchDialog");
  setWindowTitle(tr(kCaption));
  setStyleSheet(
      QStringLiteral("QTableView { background: white; color: black; gridline-color: rgb(220,220,220);"
                     " selection-background-color: rgb(0,120,215); selection-color: white; }"
                     "QHeaderView::section { background: rgb(240,240,240); color: black; border: none;"
                     " border-right: 1px solid rgb(200,200,200); border-bottom: 1px solid rgb(200,200,200); }"
                     "QLineEdit { background: white; color: black; border: 1px solid rgb(120,120,120); }"
                     "QScrollBar:vertical { background: rgb(240,240,240); width: 12px; }"
                     "QScrollBar::handle { background: rgb(190,190,190); }"));
  m_edit->setMaxLength(static_cast<int>(market::kSearchTextLimit));
  m_edit->setFont(theme::songTi(10));
  m_list->setFont(theme::songTi(9));
  m_list->setModel(&m_model);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setShowGrid(false);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->verticalHeader()->hide();
  m_list->verticalHeader()->setDefaultSectionSize(18);
  m_list->horizontalHeader()->resizeSection(0, 80);
  m_list->horizontalHeader()->resizeSection(1, 120);
  m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Filters on both widgets let Enter work from either; the arrow keys are taken only from the
  // edit.
  m_edit->installEventFilter(this);
  m_list->installEventFilter(this);
  connect(m_edit, &QLineEdit::textChanged, this, &CSearchDlg::textChanged);
  connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // A double click picks the row under the cursor, not necessarily the selected row.
    m_result = m_model.result(index.row()).code;
    accept();
  });

  resize(200, 240);
  // For an owner rectangle (0,0,800,600), right is 799 and bottom is 599, giving x=595 and y=335.
  // The 200 by 240 window then sits 5 px in from the right edge and 25 px above the bottom.
  move(ownerRect.right() + 1 - 205, ownerRect.bottom() + 1 - 265);
  // setText emits textChanged, so results are filled before the window shows.
  m_edit->setText(initialText);
  m_edit->setCursorPosition(static_cast<int>(initialText.size()));
  m_edit->setFocus();
}

void CSearchDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The typed character stays: the caret goes after it, nothing selected.
  m_edit->setFocus(Qt::OtherFocusReason);
  m_edit->deselect();
  m_edit->end(false);
}

void CSearchDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The edit is 20 px high, with the list starting one pixel below it and a 2 px margin on the
  // right.
  m_edit->setGeometry(0, 0, width() - 2, 20);
  m_list->setGeometry(0, 21, width() - 2, height() - 22);
}

void CSearchDlg::textChanged(const QString& text) {
  // Empty text clears the results, so nothing is selected and Enter rejects.
  if (text.isEmpty()) {
    m_model.setResults({}, {});
    return;
  }
  std::string typed = text.toStdString();
  m_model.setResults(m_matcher.match(market::asciiLower(typed)), typed);
  if (m_model.rowCount() > 0) {
    m_list->selectRow(0);
    m_list->scrollToTop();
  }
}

void CSearchDlg::moveSelection(int step) {
  int rows = m_model.rowCount();
  if (rows == 0) return;
  auto selected = m_list->selectionModel()->selectedRows();
  // With no selection the row is -1, so Down selects row 0 and Up does nothing. Moves past either
  // end are ignored rather than wrapping.
  int row = selected.isEmpty() ? -1 : selected.first().row();
  int next = row + step;
  if (next < 0 || next >= rows) return;
  m_list->selectRow(next);
  m_list->scrollTo(m_model.index(next, 0));
}

void CSearchDlg::pick() {
  auto selected = m_list->selectionModel()->selectedRows();
  // Enter with nothing selected rejects, so open() sends nothing.
  if (selected.isEmpty()) {
    reject();
    return;
  }
  m_result = m_model.result(selected.first().row()).code;
  accept();
}

bool CSearchDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::FocusIn) {
    // Window activation selects the whole edit; the typed character must
    // stay with the caret after it so that the next key extends the text.
    QTimer::singleShot(0, this, [this] {
      if (m_edit->hasSelectedText() && m_edit->selectedText() == m_edit->text()) {
        m_edit->deselect();
        m_edit->end(false);
      }
    });
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      pick();
      return true;
    }
    if (watched == m_edit && key->key() == Qt::Key_Down) {
      moveSelection(1);
      return true;
    }
    if (watched == m_edit && key->key() == Qt::Key_Up) {
      moveSelection(-1);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool ContractSearch::handleKey(const QKeyEvent* event) {
  // Shift is allowed because it selects case.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  int key = event->key();
  char base = 0;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // The key code gives the lowercase base, for example Key_C gives 'c'.
    base = static_cast<char>('0' + (key - Qt::Key_0));
  } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    base = static_cast<char>('a' + (key - Qt::Key_A));
  } else {
    // Other keys matter only while the window is open, for Backspace.
    return m_open && forwardToOpenWindow(event);
  }
  // The text carries Caps Lock and Shift as the keyboard applied them.
  QString text = event->text();
  // Shift+C produces the text "C", so upper is true.
  bool upper = text.size() == 1 && text[0].isUpper();
  auto character = market::searchCharacter(base, upper, false);
  // A character that searchCharacter refuses is not taken, so the key goes on to its normal
  // handler.
  if (!character) return false;
  // Keys typed before the window manager gives the new window the keyboard
  // still reach the board or the chart: they belong to the open search.
  if (m_open) return forwardToOpenWindow(event, *character);
  return open(*character);
}

bool ContractSearch::forwardToOpenWindow(const QKeyEvent* event, std::optional<char> character) {
  // With no dialog present, nothing is forwarded.
  if (m_dialog == nullptr) return false;
  QLineEdit* edit = m_dialog->edit();
  if (character) {
    // The character is inserted at the caret, extending the search text.
    edit->insert(QString(QChar::fromLatin1(*character)));
    return true;
  }
  if (event->key() == Qt::Key_Backspace) {
    edit->backspace();
    return true;
  }
  return false;
}

bool ContractSearch::open(char character) {
  // A second open during the first exec returns false.
  if (m_open) return false;
  m_open = true;
  // The matcher reloads the boards' snapshot at each open, so the results reflect the boards as
  // they were then.
  m_matcher.setContracts(m_store.snapshotBoards());
  // Without an owner, an 800 by 600 rectangle at the origin places the window.
  QRect owner = m_owner ? QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size()) : QRect(0, 0, 800, 600);
  CSearchDlg dialog(m_matcher, QString(QChar::fromLatin1(character)), owner, m_owner);
  m_dialog = &dialog;
  // exec runs a nested loop. m_dialog points at this stack object only for its duration.
  int outcome = dialog.exec();
  m_dialog = nullptr;
  m_open = false;
  // Only an accepted dialog with a non-empty code sends anything.
  if (outcome == QDialog::Accepted && !dialog.result().empty()) {
    m_hub.send(platform::Msg::FollowContractCode, dialog.result());
  }
  // The key counts as taken even when the search was cancelled.
  return true;
}

void ContractSearch::close() {
  // Rejecting makes exec in open() return Rejected, so nothing is sent.
  if (m_dialog) m_dialog->reject();
}

}  // namespace velmora::ui
