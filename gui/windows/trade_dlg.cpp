#include "gui/windows/trade_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "gui/components/trading_panel/trading_panel.h"
#include "gui/controls/frame_window.h"

namespace velmora::ui {

CTradeDlg::CTradeDlg(FrameWindow& mainWindow, desk::ITradePanelHost* host)
    : QWidget(&mainWindow), m_main(mainWindow), m_panel(components::Dll_ShowMarketoriaDlg(this, host)) {
  setObjectName("tradeDlg");
  setAttribute(Qt::WA_StyledBackground);
}

CTradeDlg::~CTradeDlg() {
  if (m_state == Floating) qApp->removeEventFilter(this);
}

desk::ITradePanel& CTradeDlg::panel() {
  return *m_panel;
}

void CTradeDlg::setHost(desk::ITradePanelHost* host) {
  m_panel->setHost(host);
}

void CTradeDlg::hidePanel() {
  if (m_state == Floating) becomeChild();
  hide();
  setState(Hidden);
}

void CTradeDlg::toggleFloating() {
  if (m_state == Docked) {
    becomeFloating();
    setState(Floating);
  } else if (m_state == Floating) {
    becomeChild();
    show();
    setState(Docked);
  }
}

void CTradeDlg::showDocked() {
  if (m_state == Docked) return;
  if (m_state == Floating) becomeChild();
  show();
  setState(Docked);
}

void CTradeDlg::setState(State state) {
  // Re-parenting moves the host away under the pointer without a leave event:
  // the button that was pressed would keep its hover look.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->testAttribute(Qt::WA_UnderMouse)) {
      w->setAttribute(Qt::WA_UnderMouse, false);
      w->update();
    }
  }
  m_state = state;
  emit stateChanged(state);
}

void CTradeDlg::becomeChild() {
  qApp->removeEventFilter(this);
  m_dragging = false;
  setParent(&m_main, Qt::Widget);
}

void CTradeDlg::becomeFloating() {
  // Its own height, but never so small that the panel cannot be used (the
  // lower area of a small main window).
  const int h = std::max(height(), m_panel->minimumSizeHint().height());
  const QRect client = m_main.clientRect();
  const QPoint topLeft = m_main.mapToGlobal(client.topLeft());
  // A window of its own above the main window, without a frame: the strip is its handle.
  setParent(&m_main, Qt::Tool | Qt::FramelessWindowHint);
  setGeometry(topLeft.x(), topLeft.y() + client.height() - h - kFloatLift, client.width(), h);
  show();
  // Presses land on the panel's children; the application filter sees them
  // all, the way a mouse hook would, and only while floating.
  qApp->installEventFilter(this);
}

void CTradeDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_panel->setGeometry(rect());
}

void CTradeDlg::keyPressEvent(QKeyEvent* event) {
  // The panel saw the key first; Escape must not close or hide the host.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CTradeDlg::eventFilter(QObject* watched, QEvent* event) {
  if (m_state == Floating &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QPoint global = mouse->globalPosition().toPoint();
      if (event->type() == QEvent::MouseButtonPress) {
        const QPoint local = mapFromGlobal(global);
        if (rect().contains(local) && local.y() < kDragStripHeight && local.x() < width() - kDragRightMargin) {
          m_dragging = true;
          m_pressPoint = global;
          m_pressPosition = pos();
        }
      } else if (m_dragging) {
        m_dragging = false;
        move(m_pressPosition + (global - m_pressPoint));
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora::ui
