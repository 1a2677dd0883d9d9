#pragma once

#include <QString>

class QCoreApplication;

namespace velmora::ui::language {

// The interface's language. Chinese is the source of every text; English
// comes from the translation built into the program.
enum class Language { Chinese, English };

// The language a locale name asks for ("en_US.UTF-8" → English); Chinese for
// zh_*, an empty name and the C/POSIX locale.
Language fromLocaleName(const QString& name);
// The locale of the environment as gettext reads it: LC_ALL, LC_MESSAGES, LANG.
QString environmentLocaleName();

// The choice made in the login window, kept in `settingsFile` (an ini file of
// the user's folder). Empty when none was made.
QString savedChoice(const QString& settingsFile);
bool saveChoice(const QString& settingsFile, Language language);

// The saved choice, else the environment's locale.
Language chosen(const QString& settingsFile);

// Loads the translations of `language` into the application: the program's
// own for English, Qt's own (file dialogs, standard buttons) for Chinese.
// Replaces what an earlier call installed. False when a file is missing.
bool install(Language language);
// Takes out what install() put in: every text shows its Chinese source again.
void uninstall();
Language current();

// Where the login window's choice goes; set once by the program at start.
void setSettingsFile(const QString& settingsFile);
QString settingsFile();

}  // namespace velmora::ui::language
