/*
 * Turns the hotkey bindings of shell::HotkeyActions into Qt shortcuts, a help dialog and button
 * tooltips. bindWindowShortcuts creates one application-wide QShortcut for each binding that has
 * keys, and each shortcut calls actions.run with its action. It then gives the bindings to the
 * main window for the help dialog, and adds key texts to the tooltips of the time-share button and
 * of five trading-panel buttons. tooltipWithKeys finds the first binding of an action that has
 * keys.
 */
#include "gui/windows/window_shortcuts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/components/ribbona/button_bar.h"
#include "gui/components/trading_panel/list_page.h"
#include "gui/components/trading_panel/order_ticket_form.h"
#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/theme.h"
#include "gui/windows/main_window.h"
#include "gui/windows/trade_dlg.h"

namespace velmora::ui {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Index of the button bar button that gets the TimeShareKLine keys in its tooltip.
constexpr int kTimeShareButton = 4;

}  // namespace

ShortcutsDialog::ShortcutsDialog(const std::vector<shell::HotkeyBinding>& bindings, const QString& settingsFile,
                                 QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(static_cast<int>(bindings.size()), 2, this)) {
  setObjectName("shortcutsDialog");
  setWindowTitle(tr("快捷键"));
  setStyleSheet(theme::darkFormStyle() + QStringLiteral("QDialog { background: rgb(20,22,28); }"));
  setFont(theme::songTi(10));
  m_table->setHorizontalHeaderLabels({tr("功能"), tr("快捷键")});
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table is only for reading: no editing and no selection.
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setColumnWidth(0, 220);
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const auto& b = bindings[i];
    m_table->setItem(static_cast<int>(i), 0, new QTableWidgetItem(fromUtf8(b.label)));
    // A binding without keys shows a placeholder instead of an empty cell.
    m_table->setItem(static_cast<int>(i), 1, new QTableWidgetItem(b.keys.empty() ? tr("(未设置)") : fromUtf8(b.keys)));
  }
  auto* where = new QLabel(tr("在 %1 的 [shortcuts] 中修改，下次登录生效。").arg(settingsFile), this);
  where->setObjectName("settingsFile");
  where->setWordWrap(true);
  auto* ok = new QPushButton(tr("确定"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->addWidget(m_table, 1);
  layout->addWidget(where);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(460, 330);
}

// Only the first binding of the action that has keys counts. With no such binding the text comes
// back unchanged. For example, "Buy" bound to "F2" becomes "Buy (F2)".
QString tooltipWithKeys(const QString& text, const std::vector<shell::HotkeyBinding>& bindings, shell::Hotkey action) {
  for (const auto& b : bindings) {
    if (b.action == action && !b.keys.empty()) return QStringLiteral("%1 (%2)").arg(text, fromUtf8(b.keys));
  }
  return text;
}

void bindWindowShortcuts(MainWindow& window, shell::HotkeyActions& actions, const QString& settingsFile) {
  const auto& bindings = actions.bindings();
  for (const auto& b : bindings) {
    // Unbound actions get no shortcut, but they still appear in the table handed to the window
    // below.
    if (b.keys.empty()) continue;
    // Keys are parsed in the portable text form, such as "Ctrl+Shift+X". The window is the parent
    // and deletes each shortcut.
    auto* shortcut = new QShortcut(QKeySequence(fromUtf8(b.keys), QKeySequence::PortableText), &window);
    shortcut->setObjectName(QStringLiteral("shortcut_") + fromUtf8(b.id));
    // Application-wide: the keys work in a floating panel too; a modal box blocks them.
    shortcut->setContext(Qt::ApplicationShortcut);
    // The window is the context object, so the connection ends when the window is destroyed.
    // `actions` is captured by reference and must outlive the window.
    QObject::connect(shortcut, &QShortcut::activated, &window, [&actions, action = b.action] { actions.run(action); });
  }
  window.setShortcutTable(bindings, settingsFile);
  // Both the bar and the button may be missing, and then that tooltip is skipped.
  if (components::ButtonBar* bar = window.buttonBar()) {
    if (auto* button = bar->button(kTimeShareButton)) {
      button->setToolTip(tooltipWithKeys(button->text(), bindings, shell::Hotkey::TimeShareKLine));
    }
  }
  CTradeDlg* trade = window.tradeDlg();
  // Without a trade dialog the panel tooltips are skipped, while the shortcuts above are already
  // in place.
  if (trade == nullptr) return;
  components::TradingPanel& panel = trade->panelWidget();
  // The tip helper skips null buttons, for example when a page has no button with that text.
  auto tip = [&](QPushButton* button, shell::Hotkey action, const QString& text) {
    if (button) button->setToolTip(tooltipWithKeys(text, bindings, action));
  };
  // The tooltip texts are translated in the ShortcutsDialog context, so they share one translation
  // context with the dialog.
  tip(panel.ordersPage().button(QStringLiteral("全部撤单")), shell::Hotkey::CancelAll,
      QCoreApplication::translate("velmora::ui::ShortcutsDialog", "全部撤单"));
  tip(panel.positionsPage().button(QStringLiteral("全部平仓")), shell::Hotkey::CloseAll,
      QCoreApplication::translate("velmora::ui::ShortcutsDialog", "全部平仓"));
  tip(panel.ticketForm().buyButton(), shell::Hotkey::QuickBuy,
      QCoreApplication::translate("velmora::ui::ShortcutsDialog", "以对手价买入"));
  tip(panel.ticketForm().sellButton(), shell::Hotkey::QuickSell,
      QCoreApplication::translate("velmora::ui::ShortcutsDialog", "以对手价卖出"));
  tip(panel.ticketForm().orderButton(), shell::Hotkey::FocusTicket,
      QCoreApplication::translate("velmora::ui::ShortcutsDialog", "定位到下单"));
}

}  // namespace velmora::ui
