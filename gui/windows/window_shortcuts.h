#pragma once

#include <QDialog>
#include <vector>

#include "client/shell/hotkeys.h"

class QTableWidget;

namespace velmora::ui {

class MainWindow;

// The 帮助 > 快捷键 dialog: every action of the table with its keys (the
// user's settings file is named below the table, where they are changed).
class ShortcutsDialog final : public QDialog {
  Q_OBJECT
 public:
  ShortcutsDialog(const std::vector<shell::HotkeyBinding>& bindings, const QString& settingsFile,
                  QWidget* parent = nullptr);
  QTableWidget* table() const { return m_table; }

 private:
  QTableWidget* m_table;
};

// The table in the window: one application-wide shortcut per bound key (a
// floating panel has them as well), the keys in the tooltips of the buttons
// they stand for, and the table in 帮助 > 快捷键. Call once the trading
// panel exists. GUI thread; the actions outlive the window's use of them.
void bindWindowShortcuts(MainWindow& window, shell::HotkeyActions& actions, const QString& settingsFile);

// "全部撤单 (Ctrl+Shift+X)": a button's tooltip with its key.
QString tooltipWithKeys(const QString& text, const std::vector<shell::HotkeyBinding>& bindings, shell::Hotkey action);

}  // namespace velmora::ui
