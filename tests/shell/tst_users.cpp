#include "platform/scriptedinteraction.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "shell/ui/logindlg.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/ui/usereditdlg.h"
#include "shell/ui/userlistform.h"
#include "shell/users.h"
#include "modaldialog.h"
#include "plantedentries.h"
#include "testdataroot.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>
#include <QtTest>

#include <memory>

// The fixture store holds ADMIN (password "admin-titok", level 0), PETER ("peter-titok", 1),
// ZOLI ("zoli-titok", 3) and BROKEN, whose value is not one the program writes.
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Readable and writable by its owner, by nobody else.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
}

struct Env {
    TestDataRoot root{false};
    AppContextScope scope{root.path()};
    mv::ScriptedInteraction ui;
    LoginSession session;

    explicit Env(bool withUsers = true)
    {
        // The fewest rounds a value may have, so tests that store and check passwords run fast;
        // the fixture's values have as many.
        scope.context().passwordHashRounds = users::MinHashIterations;
        if (withUsers) root.addFixture(QStringLiteral("users/MirovanBindery.cfg"), QStringLiteral("MirovanBindery.cfg"));
    }
    QString store() const { return root.filePath(QStringLiteral("MirovanBindery.cfg")); }
    void loginAs(const QString &name, int level)
    {
        CurrentUserName() = name;
        UserRightsLevel() = level;
        session.verifiedUser = name;
    }
};

// Login prompts that answer from a list; each answer is a name and password, or a cancel.
struct ScriptedPrompts {
    QList<std::optional<LoginRecord>> logins;
    std::optional<QString> adminPassword;
    int loginsAsked = 0;
    int adminAsked = 0;
    QStringList prefilled;

    LoginPrompts prompts()
    {
        LoginPrompts p;
        p.askLogin = [this](LoginRecord &r) {
            ++loginsAsked;
            prefilled << r.UserName;
            if (logins.isEmpty() || !logins.first()) {
                if (!logins.isEmpty()) logins.removeFirst();
                return false;
            }
            r = *logins.takeFirst();
            return true;
        };
        p.askFirstAdmin = [this](LoginRecord &r) {
            ++adminAsked;
            if (!adminPassword) return false;
            r.PassWord = *adminPassword;
            r.Level = 3;   // whatever the dialog says, the administrator is stored at level 0
            return true;
        };
        return p;
    }
};

LoginRecord typed(const QString &name, const QString &password) { return LoginRecord{name, password, 0}; }

} // namespace

class TestUsers : public QObject {
    Q_OBJECT

private slots:
    void storeRoundTrip()
    {
        Env env(false);
        UserStore store;
        QCOMPARE(store.state(), UserStore::State::Missing);
        QVERIFY(store.isEmpty());
        const QString password = QStringLiteral("hosszú jelszó, 15-nél több betű");
        QVERIFY(store.writeUser(LoginRecord{QStringLiteral("kata"), password, 2}));

        const QByteArray bytes = fileBytes(env.store());
        QVERIFY(!bytes.contains(password.toUtf8()));
        QVERIFY(!bytes.contains(password.left(15).toUtf8()));
        QVERIFY(ownerOnly(env.store()));

        UserStore again;
        QCOMPARE(again.userNames(), QStringList{QStringLiteral("KATA")});
        QCOMPARE(again.level(QStringLiteral("KATA")), 2);
        QCOMPARE(again.checkLogin(QStringLiteral("kata"), password), 2);
        // The whole password counts, not its first 15 characters.
        QCOMPARE(again.checkLogin(QStringLiteral("KATA"), password.left(15)), users::LevelUnreadable);
        QCOMPARE(again.checkLogin(QStringLiteral("KATA"), QStringLiteral("Hosszú jelszó, 15-nél több betű")),
                 users::LevelUnreadable);
        // A value belongs to its name: copied under another key it does not log in.
        const QString value = again.value(QStringLiteral("KATA"));
        QVERIFY(!VerifyUserRecord(value, QStringLiteral("MARI"), password));
        // Each write salts afresh.
        QVERIFY(EncodeUserRecord(LoginRecord{QStringLiteral("KATA"), password, 2}) != value);
        // The value records the rounds it was made with.
        QCOMPARE(value.section(u':', 2, 2).toInt(), users::MinHashIterations);
    }

    void defaultRoundsAre600000()
    {
        AppContextScope fresh;
        QCOMPARE(users::HashRounds(), 600000);
        const QString value = EncodeUserRecord(LoginRecord{QStringLiteral("KATA"), QStringLiteral("titok-12"), 1});
        QCOMPARE(value.section(u':', 2, 2), QStringLiteral("600000"));
        QVERIFY(VerifyUserRecord(value, QStringLiteral("KATA"), QStringLiteral("titok-12")));
        // Lowered, never below the fewest a stored value may have.
        fresh.context().passwordHashRounds = 1;
        QCOMPARE(users::HashRounds(), users::MinHashIterations);
    }

    void decodeLevel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("level");
        const QString salt = QString(32, u'A');
        const QString hash = QString(64, u'B');
        QTest::newRow("well formed") << QStringLiteral("3:pbkdf2-sha256:600000:%1:%2").arg(salt, hash) << 3;
        QTest::newRow("level above 3") << QStringLiteral("4:pbkdf2-sha256:600000:%1:%2").arg(salt, hash) << 7;
        QTest::newRow("unknown scheme") << QStringLiteral("1:md5:600000:%1:%2").arg(salt, hash) << 7;
        QTest::newRow("too few rounds") << QStringLiteral("1:pbkdf2-sha256:1000:%1:%2").arg(salt, hash) << 7;
        QTest::newRow("too many rounds") << QStringLiteral("1:pbkdf2-sha256:99999999:%1:%2").arg(salt, hash) << 7;
        QTest::newRow("short salt") << QStringLiteral("1:pbkdf2-sha256:600000:AB:%1").arg(hash) << 7;
        QTest::newRow("not hex") << QStringLiteral("1:pbkdf2-sha256:600000:%1:%2").arg(QString(32, u'Z'), hash) << 7;
        QTest::newRow("old 32-digit form") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF") << 7;
        QTest::newRow("empty") << QString() << 7;
    }

    void decodeLevel()
    {
        QFETCH(QString, value);
        QTEST(DecodeUserLevel(value), "level");
    }

    // The fixture's values were made by another PBKDF2 implementation: the hashing is the
    // standard one, so the store stays readable.
    void loginLoop()
    {
        Env env;
        const QByteArray before = fileBytes(env.store());
        ScriptedPrompts s;
        s.logins = {typed(QStringLiteral("PETER"), QStringLiteral("rossz")),
                    typed(QStringLiteral("BROKEN"), QStringLiteral("0123456789")),
                    typed(QStringLiteral("NOBODY"), QStringLiteral("peter-titok")),
                    typed(QStringLiteral("PETER"), QStringLiteral("peter-titok"))};
        QCOMPARE(LoginUser(env.session, s.prompts()), 1);
        QCOMPARE(s.loginsAsked, 4);
        QCOMPARE(s.prefilled.last(), QStringLiteral("NOBODY"));   // the name typed last
        QCOMPARE(s.adminAsked, 0);
        QVERIFY(env.ui.messages.isEmpty());
        QCOMPARE(CurrentUserName(), QStringLiteral("PETER"));
        QCOMPARE(UserRightsLevel(), 1);
        QVERIFY(env.session.isVerified());
        QVERIFY(!env.session.isPasswordAdmin());
        QCOMPARE(fileBytes(env.store()), before);
    }

    void cancelKeepsPreviousSession()
    {
        Env env;
        env.loginAs(QStringLiteral("ZOLI"), 3);
        ScriptedPrompts s;
        s.logins = {typed(QStringLiteral("ADMIN"), QStringLiteral("wrong")), std::nullopt};
        QCOMPARE(LoginUser(env.session, s.prompts()), users::LoginCancelled);
        QCOMPARE(CurrentUserName(), QStringLiteral("ZOLI"));
        QCOMPARE(UserRightsLevel(), 3);
        QCOMPARE(env.session.verifiedUser, QStringLiteral("ZOLI"));
    }

    void cancelAtStartGrantsNothing()
    {
        Env env;
        CurrentUserName().clear();
        ScriptedPrompts s;
        s.logins = {std::nullopt};
        QCOMPARE(LoginUser(env.session, s.prompts()), users::LoginCancelled);
        QVERIFY(CurrentUserName().isEmpty());
        QVERIFY(!CheckUserRights(0));
        QVERIFY(!CheckUserRights(3));
        QCOMPARE(env.ui.messageNumbers(), (QList<int>{9905, 9905}));
    }

    void firstStartCreatesAdministrator()
    {
        Env env(false);
        ScriptedPrompts s;
        s.adminPassword = QStringLiteral("valami-titok");
        QCOMPARE(LoginUser(env.session, s.prompts()), 0);
        QCOMPARE(s.adminAsked, 1);
        QCOMPARE(s.loginsAsked, 0);
        QCOMPARE(CurrentUserName(), QStringLiteral("ADMIN"));
        QVERIFY(env.session.isPasswordAdmin());
        UserStore store;
        QCOMPARE(store.userNames(), QStringList{QStringLiteral("ADMIN")});
        QCOMPARE(store.checkLogin(QStringLiteral("ADMIN"), QStringLiteral("valami-titok")), 0);

        // Cancelled, nothing is created.
        Env other(false);
        ScriptedPrompts none;
        QCOMPARE(LoginUser(other.session, none.prompts()), users::LoginCancelled);
        QVERIFY(!QFile::exists(other.store()));
    }

    // Two programs set up the first administrator at once: the second one's password is not
    // kept (the first one's stands), and it is told so before its login dialog.
    void secondFirstAdministratorToldWhy()
    {
        Env env(false);
        ScriptedPrompts s;
        s.logins = {typed(QStringLiteral("ADMIN"), QStringLiteral("elso-titok"))};
        LoginPrompts p = s.prompts();
        p.askFirstAdmin = [&](LoginRecord &r) {
            // The other program stores its ADMIN while this dialog is open.
            UserStore other;
            if (!other.writeUser(LoginRecord{QStringLiteral("ADMIN"), QStringLiteral("elso-titok"), 0})) return false;
            r.PassWord = QStringLiteral("masodik-titok");
            return true;
        };
        QCOMPARE(LoginUser(env.session, p), 0);
        QCOMPARE(s.loginsAsked, 1);
        QCOMPARE(env.ui.messages.size(), qsizetype(1));
        QVERIFY2(env.ui.messages.first().text.contains(QStringLiteral("másik program beállította")),
                 qPrintable(env.ui.messages.first().text));
        QCOMPARE(UserStore().checkLogin(QStringLiteral("ADMIN"), QStringLiteral("elso-titok")), 0);
        QCOMPARE(UserStore().checkLogin(QStringLiteral("ADMIN"), QStringLiteral("masodik-titok")), users::LevelUnreadable);
    }

    // Two programs set up the first administrator at the same moment: the other program has
    // made the store (empty at first) and writes its ADMIN into it while this one reads it.
    // This one neither says that saving failed nor that the store is damaged: it reads the
    // store again once it is whole, says why its password was not kept, and asks for a login.
    void firstAdministratorOfTwoProgramsAtOnce()
    {
        Env env(false);
        ScriptedPrompts s;
        s.logins = {typed(QStringLiteral("ADMIN"), QStringLiteral("elso-titok"))};
        LoginPrompts p = s.prompts();
        std::unique_ptr<QThread> other;
        p.askFirstAdmin = [&](LoginRecord &r) {
            // The store as the other program makes it: created empty, then its whole content.
            {
                UserStore made;
                if (!made.writeUser(LoginRecord{QStringLiteral("ADMIN"), QStringLiteral("elso-titok"), 0})) return false;
            }
            const QByteArray whole = fileBytes(env.store());
            QFile empty(env.store());
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
            empty.close();
            other.reset(QThread::create([whole, path = env.store()] {
                QSaveFile out(path);
                if (out.open(QIODevice::WriteOnly) && out.write(whole) == whole.size()) out.commit();
            }));
            other->start();
            r.PassWord = QStringLiteral("masodik-titok");
            return true;
        };
        QCOMPARE(LoginUser(env.session, p), 0);
        other->wait();
        QCOMPARE(s.loginsAsked, 1);
        QCOMPARE(env.ui.messages.size(), qsizetype(1));
        QVERIFY2(env.ui.messages.first().text.contains(QStringLiteral("másik program beállította")),
                 qPrintable(env.ui.messages.first().text));
        QCOMPARE(UserStore().checkLogin(QStringLiteral("ADMIN"), QStringLiteral("elso-titok")), 0);
    }

    // The first start in the program: the administrator's dialog says why it comes, and what is
    // chosen there is ADMIN's password.
    void firstAdministratorDialogExplains()
    {
        Env env(false);
        QString note;
        ModalAnswer answer = answerModal<TAuthenticFMDlg>([&](TAuthenticFMDlg *dlg) {
            note = dlg->NoteView->isVisible() ? dlg->NoteView->text() : QString();
            dlg->PassWordView->setText(QStringLiteral("valami-titok"));
            dlg->PassWord2View->setText(QStringLiteral("valami-titok"));
            QTest::keyClick(dlg->PassWord2View, Qt::Key_PageDown);
        });
        QCOMPARE(LoginUser(env.session), 0);
        QVERIFY(answer.seen());
        QCOMPARE(note, FirstAdministratorNote());
        QVERIFY(note.contains(QStringLiteral("nincs egyetlen felhasználó")));
        QCOMPARE(UserStore().checkLogin(QStringLiteral("ADMIN"), QStringLiteral("valami-titok")), 0);

        // The same dialog opened for a user who exists shows no such line.
        TAuthenticFMDlg edit(LoginRecord{QStringLiteral("PETER"), QString(), 1}, TAuthenticFMDlg::EditMode, true);
        edit.show();
        QVERIFY(!edit.NoteView->isVisible());
    }

    // A store that exists but cannot be read, or is not whole, is not an empty one: nobody may
    // claim the administrator, nobody logs in, the user is told which file is at fault and the
    // file stays as it was.
    void damagedStoreRefusesEverything_data()
    {
        QTest::addColumn<QString>("kind");      // "file" with `content`, or a planted entry
        QTest::addColumn<QByteArray>("content");
        const QByteArray fixture = fileBytes(QStringLiteral(MV_FIXTURES_DIR "/users/MirovanBindery.cfg"));
        QVERIFY(fixture.contains("[USERS]"));
        QTest::newRow("0 bytes") << "file" << QByteArray();
        QTest::newRow("blank lines only") << "file" << QByteArray("\n\r\n  \n");
        QTest::newRow("damaged section") << "file" << QByteArray(fixture).replace("[USERS]", "[USERZ]");
        QTest::newRow("section without users") << "file" << QByteArray("; users of the program\n[USERS]\n");
        QTest::newRow("garbled line") << "file" << QByteArray(fixture).replace("PETER=1:", "PETER 1:");
        QTest::newRow("line before the section") << "file" << QByteArray("ADMIN=x\n") + fixture;
        QTest::newRow("not UTF-8") << "file" << QByteArray(fixture).replace("ZOLI", "Z\xd6LI");
        QTest::newRow("a folder") << "folder" << QByteArray();
        QTest::newRow("a pipe") << "fifo" << QByteArray();
        // A store of two users cut off at every byte inside a user's line, the line's end
        // included: a cut after "=", in the salt, in the hash or one digit short is never a
        // whole store (the users after the cut would be lost for good by the next save).
        const QList<QByteArray> lines = fixture.split('\n');
        const QByteArray two = "[USERS]\n" + lines[2] + '\n' + lines[3] + '\n';
        for (const QByteArray &name : {QByteArray("ADMIN="), QByteArray("PETER=")}) {
            const qsizetype start = two.indexOf(name), end = two.indexOf('\n', start);
            for (qsizetype cut = start + 1; cut <= end; ++cut)
                QTest::addRow("%s line cut to %d bytes", name.left(5).constData(), int(cut - start))
                    << "file" << two.left(cut);
        }
        // A level the program never writes, on a line otherwise whole.
        for (const char *level : {"4", "7", "9", "-1", "12"})
            QTest::addRow("level %s", level) << "file" << QByteArray(two).replace("PETER=1:", QByteArray("PETER=") + level + ':');
    }

    void damagedStoreRefusesEverything()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        Env env(false);
        if (kind == QLatin1String("file")) {
            QFile f(env.store());
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        } else {
            QVERIFY(plantEntry(env.store(), kind));
        }
        FifoWatchdog watchdog(kind == QLatin1String("fifo") ? QStringList{env.store()} : QStringList{});

        UserStore store;
        QCOMPARE(store.state(), UserStore::State::Unreadable);
        QVERIFY(!store.isEmpty());
        QVERIFY(store.errorString().contains(QDir::toNativeSeparators(env.store())));
        QCOMPARE(store.checkLogin(QStringLiteral("ADMIN"), QStringLiteral("admin-titok")), users::LevelUnreadable);
        QVERIFY(!store.writeUser(LoginRecord{QStringLiteral("X_USER"), QStringLiteral("titok-12"), 3}));
        QVERIFY(!store.deleteUser(QStringLiteral("PETER")));

        ScriptedPrompts s;
        s.adminPassword = QStringLiteral("valami-titok");
        s.logins = {typed(QStringLiteral("ADMIN"), QStringLiteral("admin-titok"))};
        QCOMPARE(LoginUser(env.session, s.prompts()), users::LoginCancelled);
        QCOMPARE(s.adminAsked, 0);
        QCOMPARE(s.loginsAsked, 0);
        QVERIFY(CurrentUserName().isEmpty());
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9908});
        QVERIFY(env.ui.messages.first().text.contains(QDir::toNativeSeparators(env.store())));

        if (kind == QLatin1String("file")) QCOMPARE(fileBytes(env.store()), content);
        else QCOMPARE(plantedKind(env.store()), kind);
        if (kind == QLatin1String("folder")) QVERIFY(QDir(env.store()).isEmpty());
        QVERIFY(!watchdog.fired());
    }

    // A link in the store's place, leading nowhere or to another user's store elsewhere, is
    // neither followed nor read: the login is refused, the link named as such in the program's
    // language, nothing made where it leads and the store it leads to left as it is.
    void linkAtTheStoreRefused_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("leading nowhere") << true;
        QTest::newRow("leading to another store") << false;
    }
    void linkAtTheStoreRefused()
    {
        QFETCH(bool, dangling);
        Env env(false);
        const QString target = env.root.filePath(QStringLiteral("nincs-ilyen.cfg"));
        const QByteArray theirs("[USERS]\nADMIN=0\n");
        if (!dangling) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(theirs) == theirs.size());
        }
        QVERIFY(QFile::link(target, env.store()));
        ScriptedPrompts s;
        s.adminPassword = QStringLiteral("valami-titok");
        QCOMPARE(LoginUser(env.session, s.prompts()), users::LoginCancelled);
        QCOMPARE(s.adminAsked, 0);
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9908});
        const QString text = env.ui.messages.first().text;
        QVERIFY2(text.contains(mv::notAFileText(env.store(), mv::EntryKind::Link)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("No such")), qPrintable(text));
        QVERIFY(QFileInfo(env.store()).isSymLink());
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), theirs);
        }
    }

    // A store damaged while the login dialog is open: the typed password is not checked
    // against what is left, and the login ends with the message.
    void storeDamagedDuringLogin()
    {
        Env env;
        ScriptedPrompts s;
        s.logins = {typed(QStringLiteral("PETER"), QStringLiteral("peter-titok"))};
        LoginPrompts p = s.prompts();
        const auto ask = p.askLogin;
        p.askLogin = [&](LoginRecord &r) {
            QFile f(env.store());
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);   // emptied meanwhile
            return ask(r);
        };
        QCOMPARE(LoginUser(env.session, p), users::LoginCancelled);
        QCOMPARE(s.adminAsked, 0);
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9908});
        QVERIFY(CurrentUserName().isEmpty());
        QCOMPARE(QFileInfo(env.store()).size(), 0);
    }

    // Two programs start on a data root without a store and both ask for ADMIN's password: the
    // one that stores second does not replace the password the first one chose.
    void storeCreatedMeanwhileKeepsItsAdministrator()
    {
        Env env(false);
        UserStore late;
        QCOMPARE(late.state(), UserStore::State::Missing);
        QVERIFY(UserStore().writeUser(LoginRecord{QStringLiteral("ADMIN"), QStringLiteral("elso-titok"), 0}));
        const QByteArray first = fileBytes(env.store());

        QVERIFY(!late.writeUser(LoginRecord{QStringLiteral("ADMIN"), QStringLiteral("masodik-titok"), 0}));
        QVERIFY(late.errorString().contains(QDir::toNativeSeparators(env.store())));
        QCOMPARE(fileBytes(env.store()), first);
        // What it holds now is what the store holds: the first program's administrator.
        QCOMPARE(late.state(), UserStore::State::Readable);
        QCOMPARE(late.checkLogin(QStringLiteral("ADMIN"), QStringLiteral("elso-titok")), 0);
    }

    // A store emptied, damaged or removed after it was read is not written: a merge into what is
    // left would keep only the user written now (and drop ADMIN with the others).
    void storeSpoiltSinceReadIsNotWritten_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::newRow("emptied") << "empty";
        QTest::newRow("section damaged") << "section";
        QTest::newRow("removed") << "remove";
    }

    void storeSpoiltSinceReadIsNotWritten()
    {
        QFETCH(QString, spoil);
        Env env;
        UserStore store;
        QCOMPARE(store.state(), UserStore::State::Readable);
        QByteArray left;
        if (spoil == QLatin1String("remove")) {
            QVERIFY(QFile::remove(env.store()));
        } else {
            left = spoil == QLatin1String("empty") ? QByteArray() : fileBytes(env.store()).replace("[USERS]", "[USERZ]");
            QFile f(env.store());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(left), left.size());
        }

        QVERIFY(!store.writeUser(LoginRecord{QStringLiteral("KATA"), QStringLiteral("kata-titok"), 2}));
        QVERIFY(store.errorString().contains(QDir::toNativeSeparators(env.store())));
        if (spoil == QLatin1String("remove")) QVERIFY(!QFile::exists(env.store()));
        else QCOMPARE(fileBytes(env.store()), left);
        if (spoil != QLatin1String("remove")) {
            QVERIFY(!store.deleteUser(QStringLiteral("PETER")));
            QCOMPARE(fileBytes(env.store()), left);
        }
    }

    void loginDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("focusOnName");
        QTest::newRow("empty name") << "  " << "x" << 9901 << true;
        QTest::newRow("empty password") << "peter" << "   " << 9902 << false;
    }

    void loginDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        Env env;
        TAuthenticationDlg dlg{QString()};
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.UserIDView, name);
        QTest::keyClick(dlg.UserIDView, Qt::Key_Down);
        QVERIFY(dlg.PassWdView->hasFocus());
        QTest::keyClicks(dlg.PassWdView, password);
        QTest::keyClick(dlg.PassWdView, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QFETCH(int, message);
        QCOMPARE(env.ui.messageNumbers(), QList<int>{message});
        QFETCH(bool, focusOnName);
        QCOMPARE(dlg.UserIDView->hasFocus(), focusOnName);
    }

    // The real dialog in the login loop, driven by keys: a wrong password, the right one, and
    // Esc on the next login.
    void loginThroughDialog()
    {
        Env env;
        QList<QPair<QString, QString>> keys = {{QStringLiteral("admin"), QStringLiteral("admin-titk")},
                                               {QString(), QStringLiteral("admin-titok")}};
        QStringList problems;   // what went wrong inside a prompt
        LoginPrompts p;
        p.askLogin = [&](LoginRecord &r) -> bool {
            TAuthenticationDlg dlg(r.UserName);
            dlg.show();
            if (!QTest::qWaitForWindowActive(&dlg)) problems << QStringLiteral("not active");
            if (keys.isEmpty()) {
                QTest::keyClick(dlg.PassWdView, Qt::Key_Escape);
            } else {
                const auto [name, password] = keys.takeFirst();
                if (!name.isEmpty()) {
                    dlg.UserIDView->clear();
                    QTest::keyClicks(dlg.UserIDView, name);
                    if (dlg.UserIDView->text() != name.toUpper()) problems << dlg.UserIDView->text();
                    QTest::keyClick(dlg.UserIDView, Qt::Key_Down);
                }
                if (!dlg.PassWdView->hasFocus()) problems << QStringLiteral("focus not on the password");
                QTest::keyClicks(dlg.PassWdView, password);
                QTest::keyClick(dlg.PassWdView, Qt::Key_Return);
            }
            if (dlg.result() != QDialog::Accepted) return false;
            r = dlg.record();
            return true;
        };
        p.askFirstAdmin = [](LoginRecord &) { return false; };

        QCOMPARE(LoginUser(env.session, p), 0);
        QCOMPARE(problems, QStringList());
        QVERIFY(keys.isEmpty());
        QVERIFY(env.ui.messages.isEmpty());
        QVERIFY(env.session.isPasswordAdmin());
        QCOMPARE(LoginUser(env.session, p), users::LoginCancelled);
        QVERIFY(env.session.isPasswordAdmin());
    }

    void checkUserRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("storedName");
        const int none = int(UserField::None);
        QTest::newRow("passes") << "kis peter" << " titok1 " << "titok1 " << 0 << none << "KIS_PETER";
        QTest::newRow("shortest name and password") << "abc" << "titok" << "titok" << 0 << none << "ABC";
        QTest::newRow("name cut to 15") << "nagyon hosszu nev" << "titok1" << "titok1" << 0 << none
                                        << "NAGYON_HOSSZU_N";
        QTest::newRow("short name after trimming") << "  ab  " << "titok1" << "titok1" << 9901
                                                   << int(UserField::Name) << "AB";
        QTest::newRow("name checked first") << "ab" << "tit" << "x" << 9901 << int(UserField::Name) << "AB";
        QTest::newRow("short password after trimming") << "kata" << " abcd " << " abcd " << 9902
                                                       << int(UserField::Password) << "KATA";
        QTest::newRow("repetition differs in case") << "kata" << "Titok1" << "titok1" << 9904
                                                    << int(UserField::Repetition) << "KATA";
        QTest::newRow("repetition empty") << "kata" << "titok1" << "" << 9904 << int(UserField::Repetition)
                                          << "KATA";
    }
    void checkUserRecord()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        const LoginRecord r = TypedUserRecord(name, password, 2);
        QTEST(r.UserName, "storedName");
        QCOMPARE(r.PassWord, password.trimmed());
        QCOMPARE(r.Level, 2);
        const UserCheck check = CheckUserRecord(r, repeated);
        QTEST(check.message, "message");
        QTEST(int(check.field), "field");
    }

    // The dialog shows the check's message and puts the focus on its field.
    void userDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("focusedEdit");   // 0 name, 1 password, 2 repetition
        QTest::newRow("short name") << "ab" << "titok1" << "titok1" << 9901 << 0;
        QTest::newRow("short password") << "kata" << "tit" << "tit" << 9902 << 1;
        QTest::newRow("repetition differs in case") << "kata" << "Titok1" << "titok1" << 9904 << 2;
        QTest::newRow("stored") << "kis peter" << " titok1 " << "titok1" << 0 << -1;
    }

    void userDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(int, message);
        Env env;
        TAuthenticFMDlg dlg(LoginRecord{}, TAuthenticFMDlg::NewMode, true);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(dlg.UserIDView->hasFocus());
        QTest::keyClicks(dlg.UserIDView, name);
        QTest::keyClick(dlg.UserIDView, Qt::Key_Return);
        QTest::keyClicks(dlg.PassWordView, password);
        QTest::keyClick(dlg.PassWordView, Qt::Key_Down);
        QTest::keyClicks(dlg.PassWord2View, repeated);
        QTest::keyClick(dlg.PassWord2View, Qt::Key_Return);
        QVERIFY(dlg.LevelButtons[0]->hasFocus());
        QTest::keyClick(dlg.LevelButtons[0], Qt::Key_Down);   // the arrows choose the level
        QVERIFY(dlg.LevelButtons[1]->hasFocus());
        QTest::keyClick(dlg.LevelButtons[1], Qt::Key_PageDown);
        if (message) {
            QCOMPARE(env.ui.messageNumbers(), QList<int>{message});
            QVERIFY(dlg.isVisible());
            const QList<QLineEdit *> edits{dlg.UserIDView, dlg.PassWordView, dlg.PassWord2View};
            QFETCH(int, focusedEdit);
            QVERIFY(edits[focusedEdit]->hasFocus());
            return;
        }
        QVERIFY(env.ui.messages.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.record().UserName, QStringLiteral("KIS_PETER"));
        QCOMPARE(dlg.record().PassWord, QStringLiteral("titok1"));
        QCOMPARE(dlg.record().Level, 1);
    }

    // Shown at the size they open with, the login, user and user list windows keep their whole
    // caption, and the list shows its longest name and level text without scrolling sideways.
    void windowsFitTheirTexts()
    {
        Env env;
        UserStore store;
        const QString longest(users::MaxUserNameLength, u'W');   // the widest name that may be typed
        QVERIFY(store.writeUser(LoginRecord{longest, QStringLiteral("titok-12"), 3}));

        TAuthenticationDlg login(QString{});
        TAuthenticFMDlg user(LoginRecord{}, TAuthenticFMDlg::NewMode, true);
        TAuthenticationFM list(env.session);
        for (QWidget *w : {static_cast<QWidget *>(&login), static_cast<QWidget *>(&user), static_cast<QWidget *>(&list)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QFont bold = w->font();
            bold.setBold(true);
            QVERIFY2(w->width() > QFontMetrics(bold).horizontalAdvance(w->windowTitle()),
                     qPrintable(w->windowTitle()));
        }
        const QFontMetrics cells(list.UserGrid->font());
        for (int r = 0; r < list.UserGrid->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                QVERIFY2(cells.horizontalAdvance(list.UserGrid->item(r, c)->text()) < list.UserGrid->columnWidth(c),
                         qPrintable(list.UserGrid->item(r, c)->text()));
        QCOMPARE(list.UserGrid->horizontalScrollBar()->maximum(), 0);
    }

    void userListShowsEveryUser()
    {
        Env env;
        TAuthenticationFM form(env.session);
        QCOMPARE(form.UserGrid->rowCount(), 4);
        QStringList rows;
        for (int r = 0; r < 4; ++r)
            rows << form.UserGrid->item(r, 0)->text() + u'|' + form.UserGrid->item(r, 1)->text();
        QCOMPARE(rows, (QStringList{QStringLiteral("ADMIN|1 - Csak listázás"),
                                    QStringLiteral("BROKEN|7 - Hibás jogosultság"),
                                    QStringLiteral("PETER|2 - Korlátozott jog"),
                                    QStringLiteral("ZOLI|4 - Teljes +ellenőrzési jog")}));

        // F12 searches downwards from the row after the current one, in the current column.
        form.show();
        form.UserGrid->setCurrentCell(0, 1);
        env.ui.inputAnswers << QStringLiteral("TELJES");
        QTest::keyClick(form.UserGrid, Qt::Key_F12);
        QCOMPARE(form.UserGrid->currentRow(), 3);
        QCOMPARE(env.ui.inputs.first().caption, QStringLiteral("Felhasználó keresése"));
        form.UserGrid->setCurrentCell(0, 0);
        env.ui.inputAnswers << QStringLiteral("nincs ilyen");
        QTest::keyClick(form.UserGrid, Qt::Key_F12);
        QCOMPARE(form.UserGrid->currentRow(), 3);

        Env empty(false);
        TAuthenticationFM none(empty.session);
        QCOMPARE(none.UserGrid->rowCount(), 1);
        QCOMPARE(none.UserGrid->item(0, 0)->text(), QString());
    }

    // Only ADMIN, logged in with his password, creates, deletes and changes other users.
    void administrationNeedsPasswordAdmin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("detail");
        QTest::newRow("new by other user") << "PETER" << true << int(Qt::Key_F3) << "(ADMIN)";
        QTest::newRow("new by unverified ADMIN") << "ADMIN" << false << int(Qt::Key_F3) << "(ADMIN)";
        QTest::newRow("delete by unverified ADMIN") << "ADMIN" << false << int(Qt::Key_F8) << "(ADMIN)";
        QTest::newRow("edit other user") << "PETER" << true << int(Qt::Key_F4) << "(ADMIN, ZOLI)";
        QTest::newRow("edit own, unverified") << "ZOLI" << false << int(Qt::Key_F4) << "(ADMIN, ZOLI)";
    }

    void administrationNeedsPasswordAdmin()
    {
        QFETCH(QString, user);
        QFETCH(bool, verified);
        QFETCH(int, key);
        Env env;
        env.loginAs(user, 2);
        if (!verified) env.session.verifiedUser.clear();
        const QByteArray before = fileBytes(env.store());
        TAuthenticationFM form(env.session);
        int dialogs = 0;
        form.runUserDialog = [&](LoginRecord &, int, bool) { ++dialogs; return true; };
        form.show();
        form.UserGrid->setCurrentCell(3, 0);   // ZOLI
        env.ui.messageAnswers << mv::mrYes;
        QTest::keyClick(form.UserGrid, Qt::Key(key));
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9905});
        QFETCH(QString, detail);
        QVERIFY(env.ui.messages.first().text.endsWith(u'\n' + detail));
        QCOMPARE(dialogs, 0);
        QCOMPARE(fileBytes(env.store()), before);
    }

    void administratorManagesUsers()
    {
        Env env;
        env.loginAs(QStringLiteral("ADMIN"), 0);
        SetupData().AutoUjTetel = true;
        TAuthenticationFM form(env.session);
        QList<LoginRecord> answers = {LoginRecord{QStringLiteral("PETER"), QStringLiteral("masik-titok"), 2},
                                      LoginRecord{QStringLiteral("KIS_PETER"), QStringLiteral("kis-titok"), 2}};
        QList<LoginRecord> shown;
        QList<bool> levelEditable;
        form.runUserDialog = [&](LoginRecord &r, int mode, bool editable) {
            shown << r;
            levelEditable << editable;
            Q_UNUSED(mode);
            if (answers.isEmpty()) return false;
            r = answers.takeFirst();
            return true;
        };
        form.show();
        // F3: PETER exists (9903, the dialog again with the same data), then KIS_PETER is
        // stored and an empty dialog follows, which is left.
        QTest::keyClick(form.UserGrid, Qt::Key_F3);
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9903});
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].UserName, QStringLiteral("PETER"));
        QCOMPARE(shown[2].UserName, QString());
        UserStore store;
        QCOMPARE(store.checkLogin(QStringLiteral("KIS_PETER"), QStringLiteral("kis-titok")), 2);
        QCOMPARE(store.checkLogin(QStringLiteral("PETER"), QStringLiteral("peter-titok")), 1);
        QCOMPARE(form.UserGrid->rowCount(), 5);

        // F4 on ADMIN with level 4 chosen: stored at level 0.
        shown.clear();
        form.UserGrid->setCurrentCell(0, 0);
        answers = {LoginRecord{QStringLiteral("ADMIN"), QStringLiteral("uj-admin-titok"), 3}};
        QTest::keyClick(form.UserGrid, Qt::Key_F4);
        QCOMPARE(shown.first().Level, 0);
        QVERIFY(levelEditable.last());
        store.reload();
        QCOMPARE(store.checkLogin(QStringLiteral("ADMIN"), QStringLiteral("uj-admin-titok")), 0);
        QCOMPARE(UserRightsLevel(), 0);

        // F8: ADMIN cannot be deleted; ZOLI is, after the question.
        env.ui.clear();
        QTest::keyClick(form.UserGrid, Qt::Key_F8);
        QCOMPARE(env.ui.messageNumbers(), QList<int>{9906});
        form.UserGrid->setCurrentCell(4, 0);
        QCOMPARE(form.UserGrid->item(4, 0)->text(), QStringLiteral("ZOLI"));
        env.ui.messageAnswers << mv::mrNo << mv::mrYes;
        QTest::keyClick(form.UserGrid, Qt::Key_F8);
        QTest::keyClick(form.UserGrid, Qt::Key_F8);
        QCOMPARE(env.ui.messages.last().number, 9907);
        QVERIFY(env.ui.messages.last().text.endsWith(QStringLiteral("\n(ZOLI)")));
        store.reload();
        QCOMPARE(store.userNames(), (QStringList{QStringLiteral("ADMIN"), QStringLiteral("BROKEN"),
                                                 QStringLiteral("KIS_PETER"), QStringLiteral("PETER")}));
        QVERIFY(ownerOnly(env.store()));
    }

    void usersAsTheListShowedThem_data()
    {
        QTest::addColumn<int>("key");            // F4 or F8 on PETER
        QTest::addColumn<QString>("meanwhile");  // what another desk did to PETER since the list was read
        QTest::addColumn<QString>("told");       // message 9005's detail; empty: done
        for (const int key : {int(Qt::Key_F4), int(Qt::Key_F8)}) {
            const char *k = key == Qt::Key_F4 ? "F4" : "F8";
            QTest::addRow("%s, nothing else", k) << key << "nothing" << QString();
            QTest::addRow("%s, password changed on another desk", k) << key << "changed" << "módosították";
            QTest::addRow("%s, deleted on another desk", k) << key << "deleted" << "törölték";
            // Made anew under the name: same level, another password; never the user seen.
            QTest::addRow("%s, deleted and made anew on another desk", k) << key << "made anew" << "módosították";
        }
    }
    // The administrator's F4 or F8 on PETER (level 1) is stored only over PETER as the list
    // showed him; another administrator's change since (on another desk: the store as that
    // program reads and writes it) stays, and the list's desk is told 9005 naming PETER and
    // what happened. ZOLI and PETER's namesake KIS_PETER are never touched.
    void usersAsTheListShowedThem()
    {
        QFETCH(int, key);
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        Env env;
        env.loginAs(QStringLiteral("ADMIN"), 0);
        QVERIFY(UserStore().writeUser(LoginRecord{QStringLiteral("KIS_PETER"), QStringLiteral("kis-titok"), 2}));
        TAuthenticationFM form(env.session);
        form.runUserDialog = [](LoginRecord &r, int, bool) {
            r.PassWord = QStringLiteral("uj-peter-titok");
            r.Level = 2;
            return true;
        };
        form.show();
        const int row = int(UserStore().userNames().indexOf(QStringLiteral("PETER")));
        form.UserGrid->setCurrentCell(row, 0);
        QCOMPARE(form.UserGrid->item(row, 0)->text(), QStringLiteral("PETER"));

        UserStore other;
        if (meanwhile == u"changed") QVERIFY(other.writeUser(LoginRecord{QStringLiteral("PETER"), QStringLiteral("masik-asztal"), 1}));
        if (meanwhile == u"deleted" || meanwhile == u"made anew") QVERIFY(other.deleteUser(QStringLiteral("PETER")));
        if (meanwhile == u"made anew") QVERIFY(other.writeUser(LoginRecord{QStringLiteral("PETER"), QStringLiteral("ujra-titok"), 1}));
        const QByteArray left = fileBytes(env.store());

        env.ui.messageAnswers << mv::mrYes;   // F8's question
        QTest::keyClick(form.UserGrid, Qt::Key(key));
        UserStore now;
        QCOMPARE(now.checkLogin(QStringLiteral("ZOLI"), QStringLiteral("zoli-titok")), 3);
        QCOMPARE(now.checkLogin(QStringLiteral("KIS_PETER"), QStringLiteral("kis-titok")), 2);
        if (told.isEmpty()) {
            QVERIFY(!env.ui.messageNumbers().contains(9005));
            if (key == Qt::Key_F8) QVERIFY(!now.contains(QStringLiteral("PETER")));
            else QCOMPARE(now.checkLogin(QStringLiteral("PETER"), QStringLiteral("uj-peter-titok")), 2);
            return;
        }
        QCOMPARE(env.ui.messages.last().number, 9005);
        QVERIFY2(env.ui.messages.last().text.endsWith(
                     QStringLiteral("(Felhasználó: PETER - a kérdés óta egy másik munkahelyen %1; nem változott semmi.)").arg(told)),
                 qPrintable(env.ui.messages.last().text));
        QCOMPARE(fileBytes(env.store()), left);
    }

    // Any user who logged in with a password changes his own password, not his level.
    void userChangesOwnPassword()
    {
        Env env;
        env.loginAs(QStringLiteral("PETER"), 1);
        TAuthenticationFM form(env.session);
        bool editable = true;
        form.runUserDialog = [&](LoginRecord &r, int mode, bool levelEditable) {
            editable = levelEditable;
            if (mode != TAuthenticFMDlg::EditMode) return false;
            r.PassWord = QStringLiteral("peter-uj-titok");
            return true;
        };
        form.show();
        form.UserGrid->setCurrentCell(2, 0);
        QTest::keyClick(form.UserGrid, Qt::Key_F4);
        QVERIFY(!editable);
        QVERIFY(env.ui.messages.isEmpty());
        UserStore store;
        QCOMPARE(store.checkLogin(QStringLiteral("PETER"), QStringLiteral("peter-uj-titok")), 1);
        QCOMPARE(UserRightsLevel(), 1);
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
