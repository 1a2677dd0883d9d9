/*
 * Stores the per-user window layout in an INI file through QSettings. The constructor only works
 * out the path. Each getter opens the file anew and reads its keys, so a missing file or key
 * yields an empty or default value. save and savePanelState create the folder first and sync
 * before they report the status.
 */
#include "gui/windows/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace velmora::ui {

namespace {

constexpr const char* kFileName = "window.ini";

}  // namespace

std::string userFolderName(const std::string& userName) {
  // The name is rejected if it contains any slash or backslash, is "." or "..", is empty, or has a
  // byte below 0x20. For example, "../x" becomes "default" and "trader1" is kept.
  bool unsafe =
      userName.empty() || userName == "." || userName == ".." || userName.find_first_of("/\\") != std::string::npos ||
      std::any_of(userName.begin(), userName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return unsafe ? "default" : userName;
}

WindowMemory::WindowMemory(const std::string& usrDir, const std::string& userName) {
  // The two parts are joined with no separator, so usrDir must end with one. For example, "usr/"
  // and "trader1" give "usr/trader1/window.ini".
  QString folder = QString::fromStdString(usrDir) + QString::fromStdString(userFolderName(userName));
  m_path = QDir(folder).filePath(QString::fromLatin1(kFileName));
}

QByteArray WindowMemory::geometry() const {
  QSettings s(m_path, QSettings::IniFormat);
  return s.value("window/geometry").toByteArray();
}

QString WindowMemory::currentBoard() const {
  QSettings s(m_path, QSettings::IniFormat);
  return s.value("window/board").toString();
}

QMap<QString, QByteArray> WindowMemory::headerStates() const {
  QSettings s(m_path, QSettings::IniFormat);
  QMap<QString, QByteArray> states;
  // Returns 0 when the file has no "columns" array, which gives an empty map.
  int count = s.beginReadArray("columns");
  for (int i = 0; i < count; ++i) {
    s.setArrayIndex(i);
    // If two entries name the same board, the later one replaces the earlier.
    states.insert(s.value("board").toString(), s.value("state").toByteArray());
  }
  s.endArray();
  return states;
}

int WindowMemory::panelState() const {
  QSettings s(m_path, QSettings::IniFormat);
  int state = s.value("window/panel", 1).toInt();
  // An out-of-range value such as 5 falls back to docked (1). Text that is not a number reads as
  // 0, which means floating.
  return state >= -1 && state <= 1 ? state : 1;
}

bool WindowMemory::savePanelState(int state) const {
  // QSettings does not create missing folders, so the user folder is made before writing.
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  QSettings s(m_path, QSettings::IniFormat);
  s.setValue("window/panel", state);
  s.sync();
  return s.status() == QSettings::NoError;
}

bool WindowMemory::save(const QByteArray& geometry, const QString& currentBoard,
                        const QMap<QString, QByteArray>& headers) const {
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  QSettings s(m_path, QSettings::IniFormat);
  s.setValue("window/geometry", geometry);
  s.setValue("window/board", currentBoard);
  // Clears the old array first, so a shorter list leaves no stale entries from a longer one.
  s.remove("columns");
  s.beginWriteArray("columns", static_cast<int>(headers.size()));
  int i = 0;
  for (auto it = headers.begin(); it != headers.end(); ++it, ++i) {
    s.setArrayIndex(i);
    s.setValue("board", it.key());
    s.setValue("state", it.value());
  }
  s.endArray();
  // Flushes to disk now, so status() reports a write error.
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace velmora::ui
