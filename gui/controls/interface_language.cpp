/*
 * Decides, installs and remembers the interface language. chosen() takes a valid value saved under
 * the "interface/language" key of an ini file, else the first non-empty locale among LC_ALL,
 * LC_MESSAGES and LANG. install() loads that language's translation into the application. One
 * process-wide Installed record holds the translator in use, the language last asked for and the
 * settings file path, so install() and uninstall() know what to take out.
 */
#include "gui/controls/interface_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>
#include <memory>

namespace velmora::ui::language {

namespace {

constexpr const char* kKey = "interface/language";
constexpr const char* kEnglish = "en";
constexpr const char* kChinese = "zh_CN";

// The translator stays owned here while it is registered, since the application holds only its
// pointer. The language default matches the state with nothing installed.
struct Installed {
  std::unique_ptr<QTranslator> translator;
  Language language = Language::Chinese;
  QString settingsFile;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

Language fromLocaleName(const QString& name) {
  const QString lower = name.trimmed().toLower();
  // Examples: "zh_TW.UTF-8" and "C.UTF-8" give Chinese, while "en_US" and "fr_FR" give English;
  // any name not matched here is English.
  if (lower.isEmpty() || lower == QLatin1String("c") || lower.startsWith(QLatin1String("c.")) ||
      lower == QLatin1String("posix") || lower.startsWith(QLatin1String("zh"))) {
    return Language::Chinese;
  }
  return Language::English;
}

QString environmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  return {};
}

QString savedChoice(const QString& settingsFile) {
  if (settingsFile.isEmpty()) return {};
  QSettings s(settingsFile, QSettings::IniFormat);
  const QString value = s.value(kKey).toString();
  // Any other value, such as "EN", counts as no choice, so chosen() falls back to the environment.
  return value == QLatin1String(kEnglish) || value == QLatin1String(kChinese) ? value : QString();
}

bool saveChoice(const QString& settingsFile, Language language) {
  if (settingsFile.isEmpty()) return false;
  QDir().mkpath(QFileInfo(settingsFile).absolutePath());
  QSettings s(settingsFile, QSettings::IniFormat);
  s.setValue(kKey, QLatin1String(language == Language::English ? kEnglish : kChinese));
  // Writing now lets status() report this save's own error.
  s.sync();
  return s.status() == QSettings::NoError;
}

Language chosen(const QString& settingsFile) {
  const QString saved = savedChoice(settingsFile);
  if (!saved.isEmpty()) return saved == QLatin1String(kEnglish) ? Language::English : Language::Chinese;
  return fromLocaleName(environmentLocaleName());
}

bool install(Language language) {
  // Removing first keeps at most one translator registered.
  uninstall();
  // English is the program's own translation; Chinese needs Qt's, so that
  // the file dialogs and standard buttons speak it too.
  const QString file = language == Language::English ? QStringLiteral(":/velmora/translations/velmora_en.qm")
                                                     : QStringLiteral(":/velmora/translations/qtbase_zh_CN.qm");
  auto translator = std::make_unique<QTranslator>();
  const bool loaded = translator->load(file);
  // A failed load leaves nothing installed, yet the requested language is still recorded for
  // current().
  if (loaded) QCoreApplication::installTranslator(translator.get());
  installed().translator = std::move(translator);
  installed().language = language;
  return loaded;
}

void uninstall() {
  if (installed().translator) QCoreApplication::removeTranslator(installed().translator.get());
  installed().translator.reset();
  installed().language = Language::Chinese;
}

Language current() {
  return installed().language;
}

void setSettingsFile(const QString& settingsFile) {
  installed().settingsFile = settingsFile;
}

QString settingsFile() {
  return installed().settingsFile;
}

}  // namespace velmora::ui::language
