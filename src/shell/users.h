#pragma once
// Users of the program: the user store, password checks and the login session.
//
// The store "MirovanBindery.cfg" in the data root is an INI file, section "USERS", one key per
// user: the key is the user name (upper case, at most 15 characters), the value records the
// user's rights level and a salted, slow hash of the password:
//
//     <level>:pbkdf2-sha256:<iterations>:<salt, 32 hex digits>:<hash, 64 hex digits>
//
// The password itself is never stored, shown or logged. The salt is fresh for every value and
// the user name is hashed with it, so a value copied under another name does not match. The
// file is kept readable and writable by its owner only.
//
// Rights levels: 0 listing only, 1 limited, 2 full, 3 full with audit. A value whose level
// cannot be read counts as level 7 ("7 - Hibás jogosultság") and never logs in.
//
// Users are administered only by the user named ADMIN after logging in with his password
// (LoginSession); only while no store exists does the first login create ADMIN with a password
// the user chooses. A store that exists but cannot be read, or is not whole (empty, without its
// [USERS] section, a line that is not "NAME=value"), refuses every login and is never written.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/inifile.h"

// The current login, and the record the user dialog edits.
struct LoginRecord {
    QString UserName;    // at most MaxUserNameLength characters
    QString PassWord;    // clear text only while typed; never stored
    int Level = 0;
};

namespace users {

inline constexpr int MaxUserNameLength = 15;
// Passwords are taken whole (never cut); the edits accept at most this many characters.
inline constexpr int MaxPasswordLength = 64;
inline constexpr int MinUserNameLength = 3;
inline constexpr int MinPasswordLength = 5;
// The level of a stored value that cannot be read, and of a failed login.
inline constexpr int LevelUnreadable = 7;
// LoginUser's result when the user cancelled.
inline constexpr int LoginCancelled = 9;
// PBKDF2 rounds of new values (stored with each value, so it can be raised later).
inline constexpr int HashIterations = 600000;
// The fewest and most rounds a stored value may ask for: fewer would be too weak to accept,
// more would let a damaged value stall the login.
inline constexpr int MinHashIterations = 10000;
inline constexpr int MaxHashIterations = 10000000;
// The rounds new values get in the current program context: HashIterations unless the context
// lowers them (tests do, to run fast), always within the bounds above.
int HashRounds();

inline const QString AdminName = QStringLiteral("ADMIN");
inline const QString UsersSection = QStringLiteral("USERS");

// "1 - Csak listázás" ... "4 - Teljes +ellenőrzési jog" for 0-3, "7 - Hibás jogosultság"
// for any other level.
QString LevelText(int level);
// A name the store can keep as a key: 1-15 characters after trimming, none of them a control
// character or one of = [ ] ; # \ "
bool IsValidUserName(const QString &name);
// The characters a user name may not contain (besides control characters).
inline const QString ForbiddenNameCharacters = QStringLiteral("=[];#\\\"");
// The level a level text stands for: its first digit minus 1; 7 when it starts with no digit.
int LevelOfText(const QString &text);

} // namespace users

// The fields of the user dialog a check points at.
enum class UserField { None, Name, Password, Repetition };

struct UserCheck {
    int message = 0;                 // catalogue number; 0 when everything passed
    UserField field = UserField::None;
};

// The record the user dialog stores for what was typed: the name trimmed, upper case, blanks
// as "_", at most 15 characters; the password trimmed; the level as given.
LoginRecord TypedUserRecord(const QString &name, const QString &password, int level);
// The first check the record fails, in the order the dialog asks them: 9901 a name shorter
// than 3 characters, 9902 a password shorter than 5, 9904 a repetition (trimmed) that differs
// from the password, a difference of case included.
UserCheck CheckUserRecord(const LoginRecord &record, const QString &repetition);

// The store value for the record's name, password and level, with a fresh salt, hashed with
// `rounds` PBKDF2 rounds (kept within the bounds above).
QString EncodeUserRecord(const LoginRecord &record, int rounds = users::HashRounds());
// The level recorded in a store value: 0-3, or 7 when the value is damaged in any way.
int DecodeUserLevel(const QString &value);
// True when the value was made for this name (upper case) and password.
bool VerifyUserRecord(const QString &value, const QString &userName, const QString &password);

// DataRootPath() + "MirovanBindery.cfg".
QString UserStorePath();

class UserStore {
public:
    enum class State { Missing, Readable, Unreadable };

    explicit UserStore(const QString &path = UserStorePath(), int hashRounds = users::HashRounds());
    // Reads the file afresh; false (Unreadable, errorString() naming the file and what is
    // wrong) when it exists but cannot be read or is not a whole store.
    bool reload();

    State state() const { return m_state; }
    // True when the store does not exist yet: the first login then creates ADMIN.
    bool isEmpty() const;
    // User names, sorted.
    QStringList userNames() const;
    bool contains(const QString &userName) const;
    QString value(const QString &userName) const;
    // Level of a user, 7 when the user is missing or the value damaged.
    int level(const QString &userName) const;
    // The level for a login with this name and password: 0-3, or 7 when the name is unknown,
    // the password wrong or the value damaged.
    int checkLogin(const QString &userName, const QString &password) const;

    // Writes or deletes one user (a fresh salt for a written value); only that key of the file
    // changes, so users written meanwhile by another program stay. False when the file cannot
    // be written (errorString()); nothing changes then.
    bool writeUser(const LoginRecord &record);
    bool deleteUser(const QString &userName);
    // The same only while the user stands in the file as `seen` (its stored value when the
    // question was asked; empty: no such user), compared under the file's lock: a user changed,
    // deleted or made meanwhile on another desk is left as it is, and changedMeanwhile() says
    // so (errorString() then names the user and what happened, the detail of message 9005).
    bool writeUser(const LoginRecord &record, const QString &seen);
    bool deleteUser(const QString &userName, const QString &seen);
    bool changedMeanwhile() const { return m_changedMeanwhile; }
    QString errorString() const { return m_error; }
    // The last write found no store when it read and then could not make one, because another
    // program made it in between (the first ADMIN set up by two programs at once).
    bool madeElsewhere() const { return m_madeElsewhere; }
    // PBKDF2 rounds of the values this store writes.
    int hashRounds() const { return m_hashRounds; }

private:
    bool save(const QString &userName = QString(), const QString *seen = nullptr);
    bool failed(const QString &error);
    bool checkedWrite(const LoginRecord &record, const QString *seen);
    bool checkedDelete(const QString &userName, const QString *seen);

    QString m_path;
    int m_hashRounds;
    IniFile m_ini;
    State m_state = State::Missing;
    QString m_error;
    bool m_madeElsewhere = false;
    bool m_changedMeanwhile = false;
};

// Who proved a password at the last successful login; the main window keeps one for the
// program's run. Empty when nobody logged in with a password (login turned off).
struct LoginSession {
    QString verifiedUser;
    // True when the current user is ADMIN and logged in with the password: only then are
    // users created, deleted or changed by someone other than themselves.
    bool isPasswordAdmin() const;
    // True when the current user logged in with a password.
    bool isVerified() const;
};

// Applies a login's result to the program-wide user (CurrentUserName(), UserRightsLevel()):
// a level 0-3 logs `userName` in; a failed or cancelled login keeps a previous valid session,
// and without one leaves no user and a level (9) that passes no rights check. Returns true
// when a user is logged in afterwards.
bool ApplyLoginResult(LoginSession &session, int result, const QString &userName);
// The login without passwords: the OS user, upper-cased and cut to 15, at level 3.
void LoginOperatingSystemUser(LoginSession &session);

// How the login loop asks the user; the program shows dialogs, tests answer directly.
struct LoginPrompts {
    // Asks name and password, the name pre-filled from the record; false when cancelled.
    std::function<bool(LoginRecord &)> askLogin;
    // Asks the password of the first administrator (the user dialog for ADMIN); false when
    // cancelled.
    std::function<bool(LoginRecord &)> askFirstAdmin;
};

// The login loop: asks until a name and password match a user of the store (no message for a
// wrong one) or the user cancels. With no store yet it first creates ADMIN with the password
// the user chooses, and logs him in. A store that exists but cannot be read or is not whole
// refuses the login at once with 9908 naming the file, and is left as it is. Applies the
// result with ApplyLoginResult and returns the level 0-3, or 9 when cancelled.
int LoginUser(LoginSession &session, const LoginPrompts &prompts);
