/*
 * Adapts LoginDialog to the gateway login interface so it can be driven from any thread. Handler
 * setters store callbacks under m_mutex, and the dialog's callbacks copy the current handler under
 * that lock and call it after releasing it. Calls that touch the dialog go through onGui, which
 * runs them at once on the dialog's thread or queues them there. The free functions create the
 * window with a user name filled in and show it modally, running a hook once it is on screen.
 */
#include "gui/components/login/login_window.h"

#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "gui/components/login/login_dialog.h"
#include "gui/controls/core_text.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LoginWindow::LoginWindow() : m_dialog(new LoginDialog) {
  // No lock is held while a handler runs, so a handler may rebind handlers. Text is passed on as
  // UTF-8 std::string.
  m_dialog->setActions(LoginDialog::Actions{[this](const QString& user, const QString& password, int index) {
                                              LoginHandler handler;
                                              {
                                                std::lock_guard lock(m_mutex);
                                                handler = m_login;
                                              }
                                              if (handler)
                                                handler(*this, user.toStdString(), password.toStdString(), index);
                                            },
                                            [this](int mode, int index) {
                                              TradingModeHandler handler;
                                              {
                                                std::lock_guard lock(m_mutex);
                                                handler = m_tradingMode;
                                              }
                                              if (handler) handler(*this, mode, index);
                                            },
                                            [this] {
                                              RefreshHandler handler;
                                              {
                                                std::lock_guard lock(m_mutex);
                                                handler = m_refresh;
                                              }
                                              if (handler) handler(*this);
                                            }});
}

// From another thread, deletion is queued to the dialog's thread. The actions are cleared first
// because their lambdas capture this, which is gone by the time the queued call runs.
LoginWindow::~LoginWindow() {
  if (QThread::currentThread() == m_dialog->thread()) {
    delete m_dialog;
    return;
  }
  LoginDialog* dialog = m_dialog;
  QMetaObject::invokeMethod(
      dialog,
      [dialog] {
        dialog->setActions({});
        delete dialog;
      },
      Qt::QueuedConnection);
}

// A queued call takes ownership of the work, and the QPointer makes it a no-op if the dialog has
// been deleted in the meantime.
void LoginWindow::onGui(std::function<void(LoginDialog&)> work) {
  if (QThread::currentThread() == m_dialog->thread()) {
    work(*m_dialog);
    return;
  }
  // The dialog lives as long as this object; the pointer guards against a
  // deletion queued by a last reference dropped on a worker.
  QPointer<LoginDialog> dialog(m_dialog);
  QMetaObject::invokeMethod(
      m_dialog,
      [dialog, work = std::move(work)] {
        if (dialog) work(*dialog);
      },
      Qt::QueuedConnection);
}

void LoginWindow::selectServer(int index) {
  onGui([index](LoginDialog& d) { d.selectServer(index); });
}

void LoginWindow::bindTradingModeHandler(TradingModeHandler handler) {
  std::lock_guard lock(m_mutex);
  m_tradingMode = std::move(handler);
}

void LoginWindow::enableInput(bool enabled) {
  onGui([enabled](LoginDialog& d) { d.setInputEnabled(enabled); });
}

void LoginWindow::setProgress(int position) {
  onGui([position](LoginDialog& d) { d.setProgress(position); });
}

void LoginWindow::showStatus(const std::string& text) {
  // The text is converted on the calling thread, so the queued call carries only a QString.
  onGui([text = ui::coreText(text)](LoginDialog& d) { d.setStatus(text); });
}

void LoginWindow::fillServerList(const std::vector<std::string>& labels) {
  QStringList list;
  for (const auto& l : labels) list << fromUtf8(l);
  onGui([list](LoginDialog& d) { d.setServerLabels(list); });
}

void LoginWindow::bindLoginHandler(LoginHandler handler) {
  std::lock_guard lock(m_mutex);
  m_login = std::move(handler);
}

void LoginWindow::bindRefreshHandler(RefreshHandler handler) {
  std::lock_guard lock(m_mutex);
  m_refresh = std::move(handler);
}

void LoginWindow::bindEmptyHandler(EmptyHandler handler) {
  std::lock_guard lock(m_mutex);
  m_empty = std::move(handler);
}

void LoginWindow::returnToInput() {
  onGui([](LoginDialog& d) { d.returnToInput(); });
}

void LoginWindow::endAfterSuccess() {
  // accept() ends the dialog's exec() with Accepted.
  onGui([](LoginDialog& d) { d.accept(); });
}

void LoginWindow::setTradingMode(int mode) {
  // Reaches the dialog directly, not through onGui. Mode 1 means live and any other value means
  // simulated.
  m_dialog->setLive(mode == 1);
}

void SetPaintmgr() {
  ui::theme::installFonts();
}

std::shared_ptr<LoginWindow> CreatLoginWnd(const std::string& userName, const std::string&) {
  auto window = std::make_shared<LoginWindow>();
  // The second argument is not used.
  window->dialog()->setUserName(fromUtf8(userName));
  return window;
}

void ShowLoginWnd(gateway::ILogin& login, QWidget* parent, const std::string& caption,
                  const std::function<void(gateway::ILogin&)>& shown) {
  // Does nothing unless the login object is a LoginWindow.
  auto* window = dynamic_cast<LoginWindow*>(&login);
  if (window == nullptr) return;
  LoginDialog* dialog = window->dialog();
  // Reparents only under a visible parent, passing the current flags so the dialog stays
  // frameless.
  if (parent != nullptr && parent->isVisible()) dialog->setParent(parent, dialog->windowFlags());
  dialog->setCaption(ui::coreText(caption));
  // Runs inside exec(), once the window is on screen.
  QTimer::singleShot(0, dialog, [&login, shown] {
    if (shown) shown(login);
  });
  dialog->exec();
}

}  // namespace velmora::components
