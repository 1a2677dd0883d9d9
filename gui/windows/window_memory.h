#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <string>

namespace velmora::ui {

// What the main window remembers per user across restarts: its geometry,
// the current board tab and the column widths and order of every board
// list. Kept in "<usr>/<user>/window.ini". GUI thread.
class WindowMemory {
 public:
  WindowMemory(const std::string& usrDir, const std::string& userName);

  QByteArray geometry() const;
  QString currentBoard() const;
  QMap<QString, QByteArray> headerStates() const;
  // The trading panel's place: -1 hidden, 0 floating, 1 docked (the default).
  int panelState() const;
  bool savePanelState(int state) const;

  // False when the file cannot be written.
  bool save(const QByteArray& geometry, const QString& currentBoard, const QMap<QString, QByteArray>& headers) const;

  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

// The user's folder name: the user name, or "default" for names that are
// empty or could leave the folder ("/", "\", ".", "..", control bytes).
std::string userFolderName(const std::string& userName);

}  // namespace velmora::ui
