#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>

class QLineEdit;
class QComboBox;
class QPushButton;
class QProgressBar;
class QLabel;

namespace velmora::ui {
class CaptionButton;
}

namespace velmora::components {

// The login window's widgets: user name, password, server list, the switch
// between simulated and live trading, login, quote-only login, speed test
// refresh, progress and status text. It knows nothing of logins; it reports
// the user's actions through the callbacks. GUI thread.
class LoginDialog final : public QDialog {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(const QString& user, const QString& password, int index)> login;
    std::function<void(int mode, int index)> switchMode;  // 1 live, 0 simulated
    std::function<void()> refresh;
  };

  explicit LoginDialog(QWidget* parent = nullptr);

  void setActions(Actions actions) { m_actions = std::move(actions); }
  void setCaption(const QString& caption);
  void setUserName(const QString& user);
  void setLive(bool live);
  bool isLive() const { return m_live; }

  void selectServer(int index);
  void setInputEnabled(bool enabled);
  void setProgress(int position);
  void setStatus(const QString& text);
  void setServerLabels(const QStringList& labels);
  void returnToInput();

  QString caption() const { return m_caption; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void pressLogin(int index);
  void pressMode(bool live);
  void chooseLanguage(int index);

  Actions m_actions;
  QString m_caption;
  bool m_live = false;
  bool m_inputEnabled = true;

  ui::CaptionButton* m_close;
  QPushButton* m_simButton;
  QPushButton* m_liveButton;
  QLineEdit* m_user;
  QLineEdit* m_password;
  QComboBox* m_servers;
  QPushButton* m_refresh;
  QPushButton* m_login;
  QPushButton* m_quoteOnly;
  QComboBox* m_language;
  QProgressBar* m_progress;
  QLabel* m_status;

  bool m_dragging = false;
  QPoint m_dragOffset;
};

}  // namespace velmora::components
