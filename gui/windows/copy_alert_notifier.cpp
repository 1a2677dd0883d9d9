/*
 * Turns new copy alerts into desktop notifications and an unseen count in two titles. A one-second
 * timer calls poll, which passes ledger rows changed since construction, and the current drift, to
 * the CopyAlerts tracker. Each alert it returns goes through raise, which bumps the count,
 * repaints the titles through showCount and sends a notification. Making the ledger tab current in
 * a visible window resets the count, and showCount then restores the titles captured at
 * construction.
 */
#include "gui/windows/copy_alert_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTabWidget>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <chrono>

#include "client/replenish/copy_ledger.h"

namespace velmora::ui {

namespace {

// Wall-clock milliseconds since the epoch, the scale poll compares each row's updatedMs against.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// org.freedesktop.Notifications.Notify, without waiting for the answer.
void notifyDesktop(const QString& summary, const QString& body) {
  auto bus = QDBusConnection::sessionBus();
  // Without a session bus the alert is still counted in the titles; only the desktop popup is
  // dropped.
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(2)));
  // Notify's arguments in the spec's order: app name, replaces id 0 (a new notification), icon,
  // summary, body, no actions, hints, and timeout -1 (the server's default); urgency is sent as a
  // byte, the type that hint takes.
  call << QStringLiteral("Velmora") << 0u << QStringLiteral("velmora") << summary << body << QStringList() << hints
       << -1;
  // asyncCall returns at once; no reply or error is read.
  bus.asyncCall(call);
}

}  // namespace

// Both titles are copied here, before any count is added, so showCount can put them back; a later
// rename by other code is overwritten at the next showCount.
CopyAlertNotifier::CopyAlertNotifier(replenish::CopyLedger* ledger,
                                     std::function<std::map<std::string, long long>()> positions,
                                     std::chrono::seconds driftAfter, QTabWidget* tabs, int ledgerTab, QWidget* window)
    : QObject(window),
      m_ledger(ledger),
      m_positions(std::move(positions)),
      m_alerts(driftAfter),
      m_tabs(tabs),
      m_ledgerTab(ledgerTab),
      m_window(window),
      m_tabTitle(tabs->tabText(ledgerTab)),
      m_windowTitle(window->windowTitle()),
      m_startedMs(nowMs()) {
  // Looking at the ledger's tab is seeing the alerts.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    // The count resets only when the ledger tab becomes current while the window is visible.
    if (index != m_ledgerTab || !m_window->isVisible()) return;
    m_unseen = 0;
    showCount();
  });
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &CopyAlertNotifier::poll);
  m_timer->start(1000);
}

void CopyAlertNotifier::poll() {
  if (m_ledger == nullptr) return;
  auto rows = m_ledger->rows();
  // Rows of earlier runs were told then.
  for (const auto& r : rows) {
    if (r.updatedMs < m_startedMs) continue;
    // Every changed row reaches onCopy on each poll; whether it yields an alert again is up to the
    // tracker.
    if (auto alert = m_alerts.onCopy(r)) raise(*alert);
  }
  // An unset positions function counts as no positions at all.
  auto positions = m_positions ? m_positions() : std::map<std::string, long long>{};
  // onDrift is given the steady clock, so its timing against driftAfter does not move when the
  // wall clock is changed.
  for (const auto& alert :
       m_alerts.onDrift(replenish::computeDrift(rows, positions), std::chrono::steady_clock::now())) {
    raise(alert);
  }
}

void CopyAlertNotifier::raise(const replenish::CopyAlert& alert) {
  QString text = QString::fromStdString(alert.text);
  // An alert counts as unseen unless the window is visible, active and showing the ledger tab; the
  // desktop notification is sent either way.
  if (!(m_window->isVisible() && m_tabs->currentIndex() == m_ledgerTab && m_window->isActiveWindow())) ++m_unseen;
  showCount();
  notifyDesktop(alert.kind == "drift" ? tr("Velmora 持仓偏差") : tr("Velmora 复制提醒"), text);
  emit alerted(text);
}

void CopyAlertNotifier::showCount() {
  if (m_unseen == 0) {
    m_tabs->setTabText(m_ledgerTab, m_tabTitle);
    m_window->setWindowTitle(m_windowTitle);
    return;
  }
  // Example: with 3 unseen, a tab "复制记录" and a window "Console" become "复制记录 (3)" and "(3)
  // Console".
  m_tabs->setTabText(m_ledgerTab, m_tabTitle + QStringLiteral(" (%1)").arg(m_unseen));
  m_window->setWindowTitle(QStringLiteral("(%1) ").arg(m_unseen) + m_windowTitle);
}

}  // namespace velmora::ui
