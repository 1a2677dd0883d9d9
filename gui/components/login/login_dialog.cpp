/*
 * Builds a frameless login dialog that draws its own caption strip, close button and drag
 * handling, styles its widgets by object name, and lays them out in one column. User actions go
 * out only through the Actions callbacks given to setActions; a callback that has not been set is
 * skipped. The m_live and m_inputEnabled flags carry the state that pressMode, pressLogin and
 * setServerLabels check before acting.
 */
#include "gui/components/login/login_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "client/gateway/i_login.h"
#include "gui/controls/caption_button.h"
#include "gui/controls/interface_language.h"
#include "gui/controls/theme.h"

namespace velmora::components {

namespace theme = ui::theme;

namespace {

// Height of the self-drawn caption strip. The close button geometry, the layout's top margin,
// paintEvent and the drag area in mousePressEvent all depend on it.
constexpr int kCaptionHeight = 34;

// The #name selectors match the object names set in the constructor, so renaming an object drops
// its styling. The :checked rules mark whichever mode button is current.
const char* const kStyle =
    "QDialog { background: rgb(20,22,28); }"
    "QLabel { color: rgb(190,190,196); }"
    "QLabel#statusLabel { color: rgb(232,232,232); }"
    "QLineEdit, QComboBox { background: rgb(6,6,8); color: rgb(232,232,232); border: 1px solid rgb(58,58,64);"
    "  padding: 2px 6px; min-height: 22px; selection-background-color: rgb(70,76,92); }"
    "QLineEdit:focus, QComboBox:focus { border: 1px solid rgb(255,176,32); }"
    "QLineEdit:disabled, QComboBox:disabled { color: rgb(110,110,110); }"
    "QComboBox::drop-down { border: none; width: 18px; }"
    "QComboBox QAbstractItemView { background: rgb(6,6,8); color: rgb(232,232,232);"
    "  selection-background-color: rgb(70,76,92); border: 1px solid rgb(58,58,64); }"
    "QPushButton { background: rgb(44,47,56); color: rgb(232,232,232); border: 1px solid rgb(58,58,64);"
    "  padding: 4px 10px; min-height: 20px; }"
    "QPushButton:hover { background: rgb(58,62,74); }"
    "QPushButton:pressed { background: rgb(70,76,92); }"
    "QPushButton:disabled { color: rgb(100,100,100); background: rgb(32,34,40); }"
    "QPushButton#loginButton { background: rgb(255,176,32); color: black; border: none; font-weight: bold; }"
    "QPushButton#loginButton:hover { background: rgb(255,196,80); }"
    "QPushButton#loginButton:disabled { background: rgb(110,84,40); color: rgb(60,60,60); }"
    "QPushButton#simButton, QPushButton#liveButton { background: rgb(28,30,36); color: rgb(170,170,176);"
    "  border: none; border-bottom: 2px solid rgb(44,47,56); }"
    "QPushButton#simButton:checked, QPushButton#liveButton:checked { color: rgb(255,176,32);"
    "  background: rgb(36,39,48); border-bottom: 2px solid rgb(255,176,32); }"
    "QProgressBar { background: rgb(6,6,8); border: none; }"
    "QProgressBar::chunk { background: rgb(255,176,32); }";

}  // namespace

// The frameless flag removes the system title bar, so this class supplies the caption, the close
// button and window dragging. Every child is parented to this dialog, so Qt deletes them with it.
LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_close(new ui::CaptionButton(ui::CaptionButton::Kind::Close, this)),
      m_simButton(new QPushButton(tr("模拟交易"), this)),
      m_liveButton(new QPushButton(tr("实盘交易"), this)),
      m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_servers(new QComboBox(this)),
      m_refresh(new QPushButton(tr("测速"), this)),
      m_login(new QPushButton(tr("登  录"), this)),
      m_quoteOnly(new QPushButton(tr("行情登录"), this)),
      m_language(new QComboBox(this)),
      m_progress(new QProgressBar(this)),
      m_status(new QLabel(this)) {
  setObjectName("loginDialog");
  setFixedSize(400, 388);
  setFont(theme::songTi(10));
  setStyleSheet(QString::fromUtf8(kStyle));

  m_close->setObjectName("loginClose");
  m_simButton->setObjectName("simButton");
  m_liveButton->setObjectName("liveButton");
  m_user->setObjectName("userEdit");
  m_password->setObjectName("passwordEdit");
  m_servers->setObjectName("serverCombo");
  m_refresh->setObjectName("refreshButton");
  m_login->setObjectName("loginButton");
  m_quoteOnly->setObjectName("quoteButton");
  m_language->setObjectName("languageCombo");
  m_progress->setObjectName("progressBar");
  m_status->setObjectName("statusLabel");

  // The button is placed by hand at the right end of the caption strip: x = 400 - 40 = 360, height
  // 34 - 4 = 30. It reads width(), so it must come after setFixedSize.
  m_close->setGeometry(width() - 40, 2, 38, kCaptionHeight - 4);
  // Closing rejects the dialog, so exec() returns Rejected.
  connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);

  for (QPushButton* b : {m_simButton, m_liveButton}) {
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(28);
  }
  // A click on a checkable button toggles it before pressMode runs, and pressMode then sets both
  // check states again so exactly one stays checked.
  connect(m_simButton, &QPushButton::clicked, this, [this] { pressMode(false); });
  connect(m_liveButton, &QPushButton::clicked, this, [this] { pressMode(true); });

  m_user->setPlaceholderText(tr("请输入用户名"));
  m_password->setPlaceholderText(tr("请输入密码"));
  m_password->setEchoMode(QLineEdit::Password);
  m_servers->setMinimumWidth(200);
  m_refresh->setToolTip(tr("重新测试服务器网速"));
  m_login->setMinimumHeight(30);
  // As the default button, login is pressed by Enter from the form fields.
  m_login->setDefault(true);
  m_quoteOnly->setMinimumHeight(30);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  m_progress->setFixedHeight(3);
  m_status->setWordWrap(true);
  m_status->setMinimumHeight(20);

  // Each language named in its own words, so that either reader finds theirs.
  m_language->addItem(QStringLiteral("中文"), static_cast<int>(ui::language::Language::Chinese));
  m_language->addItem(QStringLiteral("English"), static_cast<int>(ui::language::Language::English));
  // findData gives -1 if the running language is not listed, which leaves the combo with no
  // selection.
  m_language->setCurrentIndex(m_language->findData(static_cast<int>(ui::language::current())));
  m_language->setToolTip(tr("界面语言，下次启动时生效"));
  // activated fires only on a user choice, not on the setCurrentIndex above, so building the
  // dialog saves nothing.
  connect(m_language, &QComboBox::activated, this, [this](int index) { chooseLanguage(index); });
  // The server index is -1 while the list is empty. The quote-only button passes the gateway's
  // reserved index instead of a list position.
  connect(m_login, &QPushButton::clicked, this, [this] { pressLogin(m_servers->currentIndex()); });
  connect(m_quoteOnly, &QPushButton::clicked, this, [this] { pressLogin(gateway::ILogin::kQuoteOnlyIndex); });
  // Disabled until setServerLabels delivers the new list and enables it again.
  connect(m_refresh, &QPushButton::clicked, this, [this] {
    // Until the new list arrives.
    m_refresh->setEnabled(false);
    if (m_actions.refresh) m_actions.refresh();
  });

  auto* modes = new QHBoxLayout;
  modes->setSpacing(0);
  modes->addWidget(m_simButton);
  modes->addWidget(m_liveButton);

  auto* form = new QGridLayout;
  form->setHorizontalSpacing(10);
  form->setVerticalSpacing(10);
  auto label = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  form->addWidget(label(tr("用户名")), 0, 0);
  // The user, password and language fields span columns 1 and 2. The server combo shares its row
  // with the refresh button, and column 1 takes the spare width.
  form->addWidget(m_user, 0, 1, 1, 2);
  form->addWidget(label(tr("密  码")), 1, 0);
  form->addWidget(m_password, 1, 1, 1, 2);
  form->addWidget(label(tr("服务器")), 2, 0);
  form->addWidget(m_servers, 2, 1);
  form->addWidget(m_refresh, 2, 2);
  form->addWidget(label(tr("界面语言")), 3, 0);
  form->addWidget(m_language, 3, 1, 1, 2);
  form->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // Stretch factors 2:1 make the login button twice as wide as the quote-only button.
  buttons->addWidget(m_login, 2);
  buttons->addWidget(m_quoteOnly, 1);

  auto* body = new QVBoxLayout(this);
  // The top margin clears the 34-pixel caption strip plus 12 pixels.
  body->setContentsMargins(24, kCaptionHeight + 12, 24, 14);
  body->setSpacing(12);
  body->addLayout(modes);
  body->addSpacing(4);
  body->addLayout(form);
  body->addSpacing(4);
  body->addLayout(buttons);
  // The stretch pushes the progress bar and status line to the bottom edge.
  body->addStretch(1);
  body->addWidget(m_progress);
  body->addWidget(m_status);

  // Starts in simulated mode with its button checked; no switchMode callback is made.
  setLive(false);
}

void LoginDialog::setCaption(const QString& caption) {
  m_caption = caption;
  setWindowTitle(caption);
  // Repaints because paintEvent draws m_caption in the caption strip.
  update();
}

void LoginDialog::setUserName(const QString& user) {
  m_user->setText(user);
  // With a name already filled in, the cursor goes straight to the password.
  if (!user.isEmpty()) m_password->setFocus();
}

// Changes only the state and the check marks and reports nothing, so callers can set the mode
// without triggering switchMode.
void LoginDialog::setLive(bool live) {
  m_live = live;
  m_liveButton->setChecked(live);
  m_simButton->setChecked(!live);
}

void LoginDialog::selectServer(int index) {
  // Indexes outside the current list are ignored.
  if (index >= 0 && index < m_servers->count()) m_servers->setCurrentIndex(index);
}

// The flag is kept for setServerLabels and pressLogin. The language combo and close button are not
// in this list, so they stay usable while input is off.
void LoginDialog::setInputEnabled(bool enabled) {
  m_inputEnabled = enabled;
  for (QWidget* w : std::initializer_list<QWidget*>{m_simButton, m_liveButton, m_user, m_password, m_servers, m_refresh,
                                                    m_login, m_quoteOnly}) {
    w->setEnabled(enabled);
  }
}

void LoginDialog::setProgress(int position) {
  // Out-of-range positions are pinned, e.g. 130 shows as 100 and -5 as 0.
  m_progress->setValue(std::clamp(position, 0, 100));
}

void LoginDialog::setStatus(const QString& text) {
  m_status->setText(text);
}

// Replacing the list moves the selection to the first new label, or to none if the list is empty.
// Refresh is re-enabled only while input is allowed.
void LoginDialog::setServerLabels(const QStringList& labels) {
  m_servers->clear();
  m_servers->addItems(labels);
  m_refresh->setEnabled(m_inputEnabled);
}

// Selecting the password means the next typing replaces it.
void LoginDialog::returnToInput() {
  setInputEnabled(true);
  m_password->setFocus();
  m_password->selectAll();
}

void LoginDialog::pressLogin(int index) {
  // Ignored while input is disabled or no login callback is set.
  if (!m_inputEnabled || !m_actions.login) return;
  m_actions.login(m_user->text(), m_password->text(), index);
}

// If saving the choice fails, nothing is shown. Choosing the language already running clears the
// status line.
void LoginDialog::chooseLanguage(int index) {
  const auto language = static_cast<ui::language::Language>(m_language->itemData(index).toInt());
  if (!ui::language::saveChoice(ui::language::settingsFile(), language)) return;
  // The windows are built before the login: the new language shows from the next start.
  setStatus(language == ui::language::current() ? QString()
            : language == ui::language::Language::English
                ? QStringLiteral("The interface will be in English from the next start.")
                : QStringLiteral("下次启动时界面将使用中文。"));
}

void LoginDialog::pressMode(bool live) {
  // A click on the current mode has unchecked its button; setLive checks it again and nothing is
  // reported.
  if (live == m_live) {
    setLive(live);  // a click on the shown mode leaves it checked
    return;
  }
  // The current server index goes out with the new mode, 1 for live and 0 for simulated.
  int index = m_servers->currentIndex();
  setLive(live);
  if (m_actions.switchMode) m_actions.switchMode(live ? 1 : 0, index);
}

// Paints the background, then the caption strip, then a separator at y = 33, then a one-pixel
// frame inset so its right and bottom edges fall inside the widget. The mark is centred vertically
// at y = (34 - 18) / 2 = 8, and the caption text starts 8 pixels to its right.
void LoginDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(20, 22, 28));
  p.fillRect(QRect(0, 0, width(), kCaptionHeight), theme::kCaption);
  p.setPen(theme::kGrid);
  p.drawLine(0, kCaptionHeight - 1, width(), kCaptionHeight - 1);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QRect mark(12, (kCaptionHeight - 18) / 2, 18, 18);
  theme::drawCaptionMark(p, mark, QRect(mark.right() + 8, 0, width() - 100, kCaptionHeight), m_caption);
}

// A left press in the caption strip first asks the platform to move the window. Where that is
// refused, it falls back to a manual drag that keeps the cursor's offset from the window origin.
void LoginDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kCaptionHeight) {
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
    return;
  }
  QDialog::mousePressEvent(event);
}

void LoginDialog::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) {
    // Moving by cursor minus offset keeps the grabbed point under the cursor.
    move(event->globalPosition().toPoint() - m_dragOffset);
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void LoginDialog::mouseReleaseEvent(QMouseEvent* event) {
  // Any release ends a manual drag.
  m_dragging = false;
  QDialog::mouseReleaseEvent(event);
}

}  // namespace velmora::components
