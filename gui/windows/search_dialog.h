#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "client/market/contract_matcher.h"
#include "client/market/contract_store.h"
#include "platform/hub.h"

class QLineEdit;
class QTableView;
class QKeyEvent;

namespace velmora::ui {

// The matches of the search window: "合约号" black, "合约名" red for the
// exact code, green for a code that begins with the typed text, navy else.
class SearchResultModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setResults(std::vector<market::Contract> results, std::string typed);
  const market::Contract& result(int row) const { return m_results.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<market::Contract> m_results;
  std::string m_typed;
};

// "智能键盘": an edit of at most 8 characters over the ranked matches;
// Enter or a double click picks the selected contract. Top-most, 200 x 240,
// next to the owner's lower right corner.
class CSearchDlg final : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = QT_TR_NOOP("Velmora智能键盘");

  CSearchDlg(const market::ContractMatcher& matcher, const QString& initialText, const QRect& ownerRect,
             QWidget* parent = nullptr);

  // The chosen code after the dialog ended with OK.
  const std::string& result() const { return m_result; }
  QLineEdit* edit() const { return m_edit; }
  QTableView* list() const { return m_list; }
  const SearchResultModel& results() const { return m_model; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void textChanged(const QString& text);
  void moveSelection(int step);
  void pick();

  const market::ContractMatcher& m_matcher;
  QLineEdit* m_edit;
  QTableView* m_list;
  SearchResultModel m_model;
  std::string m_result;
};

// Opens the search window for a key typed on the board, the trading window
// or a chart; the chosen code goes to the main window as 11123 (the board
// selects it, the charts follow it). One window at a time. GUI thread.
class ContractSearch {
 public:
  ContractSearch(const market::ContractStore& store, platform::Hub& hub, QWidget* owner)
      : m_store(store), m_hub(hub), m_owner(owner) {}

  // For a letter or digit key (not with Ctrl or Alt): opens the window
  // pre-filled with its character and returns true after it closed. While
  // the window is open, letters, digits and Backspace go to its edit.
  bool handleKey(const QKeyEvent* event);
  bool open(char character);
  bool isOpen() const { return m_open; }
  // Closes an open window (Escape from the main window's keyboard routing).
  void close();

  const market::ContractMatcher& matcher() const { return m_matcher; }

 private:
  bool forwardToOpenWindow(const QKeyEvent* event, std::optional<char> character = std::nullopt);

  const market::ContractStore& m_store;
  platform::Hub& m_hub;
  QWidget* m_owner;
  market::ContractMatcher m_matcher;
  CSearchDlg* m_dialog = nullptr;
  bool m_open = false;
};

}  // namespace velmora::ui
