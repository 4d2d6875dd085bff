#pragma once
// How the settings dialogs show a setting and how they store what was typed.
#include <QString>
#include <QStringList>

namespace settingsrules {

// Automatic voucher numbers are at least 3 digits long.
int StoredSerialLength(int typed);
// Automatic backups are kept 3 to 99 days.
int StoredAutoBackupDays(int typed);
// A backup folder: trimmed, with one closing "/" ("\" is taken as "/"), doubled separators
// reduced to one; a folder of nothing but the separator is stored empty. At most 255 characters.
QString StoredBackupFolder(const QString &typed);
// An exchange folder: trimmed, at most 250 characters.
QString StoredExchangeFolder(const QString &typed);

// The radio button or list entry of a value: the value when it lies in 0..count-1, else
// `fallback`.
int ChoiceIndex(int value, int count, int fallback = 0);

// The character-set items of the printer dialog.
QStringList CharSetItems();
// The first item whose trimmed, upper-cased text occurs in the trimmed, upper-cased setting;
// 0 when none does.
int CharSetIndex(const QStringList &items, const QString &setting);
// The setting of a chosen item: trimmed, upper case, at most 10 characters.
QString StoredCharSet(const QString &item);

// Export target radio buttons: 0 CSV, 1 XML, 2 HTML, 3 spreadsheet; a setting outside 1-3
// shows CSV.
int ExportTargetIndex(int setting);

// The rights level a user needs to change the login-at-start setting from `stored` to
// `wanted`: switching it off lets every OS user in with the highest rights, so that takes full
// rights (level 2); switching it on or leaving it as it is takes no particular level (0).
int AuthenticateChangeLevel(bool stored, bool wanted);

// A text setting trimmed and cut to its capacity.
QString StoredText(const QString &typed, int capacity);

} // namespace settingsrules
