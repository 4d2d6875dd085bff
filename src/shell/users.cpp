#include "shell/users.h"

#include "shell/appcontext.h"
#include "shell/filehelpers.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/programfiles.h"

#include "platform/codepage.h"
#include "platform/folderhandle.h"
#include "platform/userfile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

struct StoredValue {
    int level = users::LevelUnreadable;
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// The parts of a store value; nullopt-like (level 7, empty hash) when it is damaged.
StoredValue parseValue(const QString &value)
{
    StoredValue v;
    const QStringList parts = value.trimmed().split(u':');
    if (parts.size() != 5 || parts[1] != Scheme) return v;
    if (parts[0].size() != 1 || parts[0][0] < u'0' || parts[0][0] > u'3') return v;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < users::MinHashIterations || iterations > users::MaxHashIterations) return v;
    const QByteArray salt = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts[4].toLatin1());
    if (salt.size() != SaltBytes || parts[3].size() != 2 * SaltBytes) return v;
    if (hash.size() != HashBytes || parts[4].size() != 2 * HashBytes) return v;
    v.level = parts[0][0].unicode() - u'0';
    v.iterations = iterations;
    v.salt = salt;
    v.hash = hash;
    return v;
}

QByteArray deriveHash(const QString &userName, const QString &password, const QByteArray &salt,
                      int iterations)
{
    // The name joins the salt, so a value belongs to the name it was made for.
    const QByteArray fullSalt = salt + '\0' + userName.toUpper().toUtf8();
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              fullSalt, iterations, HashBytes);
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString keyOf(const QString &userName) { return userName.trimmed().toUpper(); }

int boundedRounds(int rounds) { return std::clamp(rounds, users::MinHashIterations, users::MaxHashIterations); }

// What is wrong with the content of an existing store, empty when nothing. The program writes
// the store as UTF-8: comments, the [USERS] header and one "NAME=value" line per user. Anything
// else means the file was damaged or written by someone else, and a store that is not whole may
// have lost users: it is never taken as an empty one (which would hand out ADMIN).
QString damageOf(const QByteArray &data)
{
    if (data.trimmed().isEmpty()) return QStringLiteral("az állomány üres");
    if (data.contains('\0') || !mv::isValidUtf8(data)) return QStringLiteral("az állomány nem olvasható szöveg");
    // The program ends every line it writes: a last line without its end was cut off.
    if (!data.endsWith('\n') && !data.endsWith('\r')) return QStringLiteral("az utolsó sora nincs lezárva (csonka)");
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = QString::fromUtf8(data).split(lineBreak);
    bool inUsers = false;
    bool sawUsers = false;
    int userCount = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) continue;
        const QString bad = QStringLiteral("a(z) %1. sora hibás").arg(i + 1);
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']') || t.mid(1, t.size() - 2).trimmed().compare(users::UsersSection, Qt::CaseInsensitive) != 0
                || sawUsers)
                return bad;
            inUsers = sawUsers = true;
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (!inUsers || eq <= 0 || !users::IsValidUserName(t.left(eq))) return bad;
        // A user's value is whole only with its level (0-3), scheme, rounds, salt and hash:
        // a line cut anywhere in it, or a level out of range, is damage, never a user. Only a
        // value in the 32-digit form of an older program stands as a user that cannot log in.
        static const QRegularExpression olderForm(QStringLiteral("^[0-9A-Fa-f]{32}$"));
        const QString value = t.mid(eq + 1).trimmed();
        if (!olderForm.match(value).hasMatch() && parseValue(value).hash.isEmpty()) return bad;
        ++userCount;
    }
    if (!sawUsers) return QStringLiteral("hiányzik belőle a [%1] szakasz").arg(users::UsersSection);
    if (userCount == 0) return QStringLiteral("nincs benne felhasználó");
    return {};
}

} // namespace

// ---- Levels -------------------------------------------------------------------------------

QString users::LevelText(int level)
{
    switch (level) {
    case 0: return QStringLiteral("1 - Csak listázás");
    case 1: return QStringLiteral("2 - Korlátozott jog");
    case 2: return QStringLiteral("3 - Teljes jog");
    case 3: return QStringLiteral("4 - Teljes +ellenőrzési jog");
    default: return QStringLiteral("7 - Hibás jogosultság");
    }
}

bool users::IsValidUserName(const QString &name)
{
    const QString key = keyOf(name);
    if (key.isEmpty() || key.size() > MaxUserNameLength) return false;
    return std::none_of(key.begin(), key.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || ForbiddenNameCharacters.contains(c);
    });
}

int users::HashRounds()
{
    const int rounds = appContext().passwordHashRounds;
    return rounds > 0 ? boundedRounds(rounds) : HashIterations;
}

int users::LevelOfText(const QString &text)
{
    if (text.isEmpty() || !text[0].isDigit()) return LevelUnreadable;
    return text[0].digitValue() - 1;
}

// ---- The user dialog's record -------------------------------------------------------------

LoginRecord TypedUserRecord(const QString &name, const QString &password, int level)
{
    LoginRecord r;
    r.UserName = name.trimmed().toUpper().replace(u' ', u'_').left(users::MaxUserNameLength);
    r.PassWord = password.trimmed();
    r.Level = level;
    return r;
}

UserCheck CheckUserRecord(const LoginRecord &record, const QString &repetition)
{
    if (record.UserName.size() < users::MinUserNameLength) return {9901, UserField::Name};
    if (record.PassWord.size() < users::MinPasswordLength) return {9902, UserField::Password};
    // The repetition must match exactly: a difference of case is a typing error too.
    if (repetition.trimmed() != record.PassWord) return {9904, UserField::Repetition};
    return {};
}

// ---- Store values -------------------------------------------------------------------------

QString EncodeUserRecord(const LoginRecord &record, int rounds)
{
    rounds = boundedRounds(rounds);
    QByteArray salt(SaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const int level = (record.Level >= 0 && record.Level <= 3) ? record.Level : users::LevelUnreadable;
    const QByteArray hash = deriveHash(record.UserName, record.PassWord, salt, rounds);
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(level)
        .arg(Scheme)
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toHex().toUpper()), QString::fromLatin1(hash.toHex().toUpper()));
}

int DecodeUserLevel(const QString &value) { return parseValue(value).level; }

bool VerifyUserRecord(const QString &value, const QString &userName, const QString &password)
{
    const StoredValue v = parseValue(value);
    if (v.hash.isEmpty()) return false;
    return sameBytes(deriveHash(userName, password, v.salt, v.iterations), v.hash);
}

QString UserStorePath() { return DataRootPath() + progfiles::UserStoreFile; }

// ---- The store ----------------------------------------------------------------------------

UserStore::UserStore(const QString &path, int hashRounds) : m_path(path), m_hashRounds(boundedRounds(hashRounds))
{
    reload();
}

bool UserStore::reload()
{
    m_error.clear();
    m_ini.clear();
    m_ini.setFileName(m_path);
    // Only a store that does not exist is an empty one; whatever stands in its place is read
    // without waiting on it (a pipe, a device) and must be a whole store. A link is not read
    // through: another user of the data root could make it lead to a store of his own.
    QByteArray data;
    mv::UserFileOptions options;
    options.maxSize = IniFile::MaxFileSize;
    options.refuseLinks = true;
    const mv::UserFileResult read = mv::readUserFile(m_path, &data, options);
    if (!read.ok && read.found == mv::EntryKind::Missing) {
        m_state = State::Missing;
        return true;
    }
    m_state = State::Unreadable;
    if (!read.ok) {
        m_error = read.error;
        return false;
    }
    if (const QString damage = damageOf(data); !damage.isEmpty()) {
        m_error = QStringLiteral("A(z) %1 sérült: %2.").arg(QDir::toNativeSeparators(m_path), damage);
        return false;
    }
    m_ini.loadFromData(data);
    m_ini.setFileName(m_path);
    m_state = State::Readable;
    return true;
}

bool UserStore::isEmpty() const
{
    return m_state == State::Missing && m_ini.keys(users::UsersSection).isEmpty();
}

QStringList UserStore::userNames() const
{
    QStringList names = m_ini.keys(users::UsersSection);
    std::sort(names.begin(), names.end());
    return names;
}

bool UserStore::contains(const QString &userName) const
{
    return m_ini.valueExists(users::UsersSection, keyOf(userName));
}

QString UserStore::value(const QString &userName) const
{
    return m_ini.readString(users::UsersSection, keyOf(userName));
}

int UserStore::level(const QString &userName) const
{
    return contains(userName) ? DecodeUserLevel(value(userName)) : users::LevelUnreadable;
}

int UserStore::checkLogin(const QString &userName, const QString &password) const
{
    if (m_state != State::Readable || !contains(userName)) {
        // As slow as a real check, so the time taken does not tell which names exist.
        const QString decoy = QStringLiteral("0:%1:%2:%3:%4")
            .arg(Scheme).arg(m_hashRounds).arg(QString(2 * SaltBytes, u'0'), QString(2 * HashBytes, u'0'));
        VerifyUserRecord(decoy, keyOf(userName), password);
        return users::LevelUnreadable;
    }
    const QString v = value(userName);
    return VerifyUserRecord(v, keyOf(userName), password) ? DecodeUserLevel(v) : users::LevelUnreadable;
}

bool UserStore::writeUser(const LoginRecord &record) { return checkedWrite(record, nullptr); }

bool UserStore::writeUser(const LoginRecord &record, const QString &seen) { return checkedWrite(record, &seen); }

bool UserStore::deleteUser(const QString &userName) { return checkedDelete(userName, nullptr); }

bool UserStore::deleteUser(const QString &userName, const QString &seen) { return checkedDelete(userName, &seen); }

bool UserStore::checkedWrite(const LoginRecord &record, const QString *seen)
{
    if (m_state == State::Unreadable) {
        return false;   // m_error names the file and what is wrong with it
    }
    if (!users::IsValidUserName(record.UserName)) {
        m_error = QStringLiteral("Érvénytelen felhasználónév: %1").arg(record.UserName);
        return false;
    }
    // A level outside 0-3 would make the store damaged for the next reading.
    if (record.Level < 0 || record.Level > 3) {
        m_error = QStringLiteral("Érvénytelen jogosultsági szint (%1): %2").arg(record.Level).arg(record.UserName);
        return false;
    }
    m_ini.writeString(users::UsersSection, keyOf(record.UserName), EncodeUserRecord(record, m_hashRounds));
    return save(record.UserName, seen);
}

bool UserStore::checkedDelete(const QString &userName, const QString *seen)
{
    if (m_state == State::Unreadable) {
        return false;   // m_error names the file and what is wrong with it
    }
    if (!contains(userName) && !seen) return true;
    m_ini.deleteKey(users::UsersSection, keyOf(userName));
    return save(userName, seen);
}

bool UserStore::failed(const QString &error)
{
    reload();   // what could not be written is not kept in memory either
    m_error = error;
    return false;
}

bool UserStore::save(const QString &userName, const QString *seen)
{
    m_changedMeanwhile = false;
    // A new file is created owner-only before anything is written into it; the atomic
    // replacement keeps the permissions of the file it replaces.
    // A file made here and left empty by a failed write is removed again: an empty store on
    // disk locks everybody out.
    const QString shown = QDir::toNativeSeparators(m_path);
    bool created = false;
    m_madeElsewhere = false;
    if (m_state == State::Missing) {
        // No store existed when this one was read: it is made here, exclusively. A store another
        // program made meanwhile is never written into, or its ADMIN's password would be replaced.
        // Made new through its folder's handle: nothing standing at the name is opened.
        mv::FolderHandle folder;
        QString why;
        const int fd = folder.open(QFileInfo(m_path).absolutePath(), false, &why)
                           ? folder.createFile(QFileInfo(m_path).fileName(), 0600, &why)
                           : -1;
        if (fd < 0) {
            if (folder.isOpen() && folder.kindOf(QFileInfo(m_path).fileName()) == mv::EntryKind::File) {
                failed(QStringLiteral("A(z) %1 közben egy másik program létrehozta; a felhasználók újra beolvasva.").arg(shown));
                m_madeElsewhere = true;
                return false;
            }
            return failed(QStringLiteral("A(z) %1 nem hozható létre: %2").arg(shown, why));
        }
        ::close(fd);
        created = true;
    } else {
        // The store as it stands now must still be whole: one emptied, damaged or removed since it
        // was read is not merged into (its users would be lost, or a store made without ADMIN).
        QByteArray data;
        mv::UserFileOptions options;
        options.maxSize = IniFile::MaxFileSize;
        options.refuseLinks = true;
        const mv::UserFileResult read = mv::readUserFile(m_path, &data, options);
        if (!read.ok && read.found == mv::EntryKind::Missing)
            return failed(QStringLiteral("A(z) %1 nem található.").arg(shown));
        if (!read.ok) return failed(read.error);
        if (const QString damage = damageOf(data); !damage.isEmpty())
            return failed(QStringLiteral("A(z) %1 sérült: %2.").arg(shown, damage));
    }
    mv::setPathMode(m_path, S_IRUSR | S_IWUSR, nullptr);
    // A user asked about is written or deleted only while the store, as it stands under its
    // lock, holds it as it was seen: every value carries its own salt, so a user saved again or
    // made anew under the name on another desk never passes for the one seen.
    IniFile::DiskCheck asSeen;
    bool goneNow = false;
    if (seen)
        asSeen = [&](const IniFile &onDisk) {
            const bool there = onDisk.valueExists(users::UsersSection, keyOf(userName));
            const QString now = there ? onDisk.readString(users::UsersSection, keyOf(userName)) : QString();
            if (there == !seen->isEmpty() && now == *seen) return true;
            m_changedMeanwhile = true;
            goneNow = !there;
            return false;
        };
    if (!m_ini.saveChangedKeys(asSeen)) {
        if (m_changedMeanwhile) {
            const QString what = seen->isEmpty() ? QStringLiteral("ilyen néven felvettek egyet")
                                 : goneNow                       ? QStringLiteral("törölték")
                                                                  : QStringLiteral("módosították");
            return failed(QStringLiteral("(Felhasználó: %1 - a kérdés óta egy másik munkahelyen %2; nem változott semmi.)")
                              .arg(userName, what));
        }
        const QString error = m_ini.errorString();
        if (created && QFileInfo(m_path).isFile() && !QFileInfo(m_path).isSymLink() && QFileInfo(m_path).size() == 0)
            mv::removePath(m_path, nullptr);
        return failed(error);
    }
    mv::setPathMode(m_path, S_IRUSR | S_IWUSR, nullptr);
    m_state = State::Readable;
    return true;
}

// ---- The session --------------------------------------------------------------------------

bool LoginSession::isVerified() const
{
    return !verifiedUser.isEmpty() && verifiedUser == CurrentUserName();
}

bool LoginSession::isPasswordAdmin() const
{
    return isVerified() && verifiedUser == users::AdminName;
}

bool ApplyLoginResult(LoginSession &session, int result, const QString &userName)
{
    if (result >= 0 && result <= 3) {
        CurrentUserName() = keyOf(userName).left(users::MaxUserNameLength);
        UserRightsLevel() = result;
        session.verifiedUser = CurrentUserName();
        return true;
    }
    const int level = UserRightsLevel();
    if (!CurrentUserName().isEmpty() && level >= 0 && level <= 3) return true;
    CurrentUserName().clear();
    UserRightsLevel() = users::LoginCancelled;
    session.verifiedUser.clear();
    return false;
}

void LoginOperatingSystemUser(LoginSession &session)
{
    CurrentUserName() = GetWindowsUserName().toUpper().left(users::MaxUserNameLength);
    UserRightsLevel() = 3;
    session.verifiedUser.clear();
}

// ---- The login loop ------------------------------------------------------------------------

// Refuses the login for a store that exists but cannot be read or is not whole, naming it.
namespace {

// Another program made the store at the moment this one tried to: it creates the file first and
// writes its ADMIN into it right after, so the store may still be empty for that short while.
// It is read again until it is whole (or some seconds passed, when it is taken as it stands).
void waitForTheOtherProgramsStore(UserStore &store)
{
    QDeadlineTimer deadline(10000);
    while (store.state() != UserStore::State::Readable && !deadline.hasExpired()) {
        QThread::msleep(20);
        store.reload();
    }
}

int refuseDamagedStore(LoginSession &session, const UserStore &store)
{
    const QString detail = store.state() == UserStore::State::Missing
        ? QStringLiteral("A(z) %1 nem található.").arg(QDir::toNativeSeparators(UserStorePath()))
        : store.errorString();
    ShowMessageNo(9908, detail);
    ApplyLoginResult(session, users::LoginCancelled, QString());
    return users::LoginCancelled;
}

} // namespace

int LoginUser(LoginSession &session, const LoginPrompts &prompts)
{
    UserStore store;
    if (store.state() == UserStore::State::Unreadable) return refuseDamagedStore(session, store);
    if (store.isEmpty()) {
        // No store yet: whoever starts the program first chooses the administrator's password.
        LoginRecord admin;
        admin.UserName = users::AdminName;
        const bool chosen = prompts.askFirstAdmin(admin);
        admin.UserName = users::AdminName;
        admin.Level = 0;
        store.reload();
        // Found empty where there was none: another program is making it at this moment.
        if (chosen && store.state() == UserStore::State::Unreadable && mv::entryKind(UserStorePath()) == mv::EntryKind::File
            && QFileInfo(UserStorePath()).size() == 0)
            waitForTheOtherProgramsStore(store);
        bool attempted = chosen && store.isEmpty();
        if (attempted) {
            const bool written = store.writeUser(admin);
            admin.PassWord.clear();
            if (written) {
                ApplyLoginResult(session, 0, admin.UserName);
                return 0;
            }
            if (store.madeElsewhere()) {
                // Lost the race to another program setting up ADMIN at the same moment: its store
                // stands, and the user logs in with the password given there (told below).
                waitForTheOtherProgramsStore(store);
                attempted = false;
            } else {
                ShowError(QStringLiteral("A felhasználói adatok mentése nem sikerült!\n") + store.errorString(),
                          mv::MessageCaption());
            }
        }
        if (!chosen || store.isEmpty()) {
            ApplyLoginResult(session, users::LoginCancelled, QString());
            return users::LoginCancelled;
        }
        if (store.state() == UserStore::State::Unreadable) return refuseDamagedStore(session, store);
        // Another program created the administrator while the dialog was open: the password
        // typed here was not kept, and the user is told so before logging in as usual (a write
        // that lost the race has said so already).
        if (chosen && !attempted)
            ShowInfo(QStringLiteral("Az ADMIN jelszavát közben egy másik program beállította, ezért az itt megadott jelszó nem "
                                    "került mentésre. Jelentkezzen be a másik programban megadott jelszóval!"),
                     mv::MessageCaption());
    }

    LoginRecord typed;
    typed.UserName = GetWindowsUserName().toUpper().left(users::MaxUserNameLength);
    int result = users::LevelUnreadable;
    while (result == users::LevelUnreadable) {
        if (!prompts.askLogin(typed)) {
            result = users::LoginCancelled;
            break;
        }
        store.reload();
        if (store.state() != UserStore::State::Readable) {
            // Damaged or removed while the dialog was open: no password can be checked.
            typed.PassWord.clear();
            return refuseDamagedStore(session, store);
        }
        result = store.checkLogin(typed.UserName, typed.PassWord);
        typed.PassWord.clear();
    }
    ApplyLoginResult(session, result, typed.UserName);
    return result;
}
