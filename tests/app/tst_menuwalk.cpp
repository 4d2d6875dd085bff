// The key walk: the real main window, every menu item that works on the company's data opened as
// the user opens it, and on each form every key that offers a change pressed, every question
// answered Yes, then Esc. The cash-desk program's macros that change data go over the real
// socket too. Below the level a change needs, and on a company opened read-only, nothing may
// change: every file of the data root keeps its bytes, and what the user is told is the refusal
// (9905 with the level's detail, or 9013 naming the company folder), said once per key press, or
// a plain text that claims nothing was done.
#include "app/keldormain.h"
#include "app/menutree.h"
#include "cashvoucher.h"
#include "companyfixture.h"
#include "data/dgear.h"
#include "data/storage/leases.h"
#include "platform/interaction.h"
#include "quietwindow.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDirIterator>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>

namespace {

const QString NeedsLimited = QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )");
const QString NeedsFull = QStringLiteral("( Legalább \"Teljes elérési jog\" szükséges! )");
const QString NeedsAudit = QStringLiteral("( \"Teljes +ellenőrzés jog\" szükséges! )");

// One key press of the walk, named for the report.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};
using KeyList = QList<KeyPress>;

// The keys a form offers for a change: store, new, change, copy, lock, finish or release, the
// next page or run, insert, delete, and Enter on the row or the default button.
const KeyList ChangeKeys = {
    {Qt::Key_F2, {}, "F2"},  {Qt::Key_F3, {}, "F3"},  {Qt::Key_F4, {}, "F4"},         {Qt::Key_F5, {}, "F5"},
    {Qt::Key_F6, {}, "F6"},  {Qt::Key_F7, {}, "F7"},  {Qt::Key_F8, {}, "F8"},         {Qt::Key_F9, {}, "F9"},
    {Qt::Key_PageDown, {}, "PgDn"}, {Qt::Key_Insert, {}, "Ins"}, {Qt::Key_Delete, {}, "Del"},
    {Qt::Key_Return, {}, "Enter"}};
// The document editor's own keys: a letter typed, then its save.
const KeyList EditorKeys = {{Qt::Key_X, {}, "typing"}, {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"}};
// The year-end wizard's own keys: PgDn into its list of steps, down to the closing, Enter runs it.
const KeyList YearEndKeys = {{Qt::Key_PageDown, {}, "PgDn"}, {Qt::Key_Down, {}, "Down"}, {Qt::Key_Down, {}, "Down"},
                             {Qt::Key_Down, {}, "Down"},     {Qt::Key_Return, {}, "Enter"}};
// The year opening's window: its steps are buttons, pressed with Space as the focus moves on.
const KeyList YearOpeningKeys = {{Qt::Key_Space, {}, "Space"}, {Qt::Key_Tab, {}, "Tab"}, {Qt::Key_Space, {}, "Space"},
                                 {Qt::Key_Tab, {}, "Tab"},     {Qt::Key_Space, {}, "Space"}, {Qt::Key_F8, {}, "F8"}};
// On a level-1 user's walk only the keys of changes that need more: the registers' delete (F8,
// Del) and the vouchers' reversal and delete (F8, Ctrl+F8).
const KeyList DeleteKeys = {{Qt::Key_F8, {}, "F8"}, {Qt::Key_Delete, {}, "Del"}, {Qt::Key_F8, Qt::ControlModifier, "Ctrl+F8"}};
// A dialog a key opened: its store key and its default button, as the user confirms it.
const KeyList ConfirmKeys = {{Qt::Key_F2, {}, "F2"}, {Qt::Key_Return, {}, "Enter"}};

// What the walk may be told besides the refusals: plain texts that claim nothing was changed.
// By catalogue number: a list or a run that found nothing to show (7008), a date typed wrong
// (9101), an account left empty (1503).
const QList<int> NothingDoneNumbers = {7008, 9101, 1503};
// Without a number: no printer to print on, a filed return's reprint whose saved copy the
// fixture does not hold, a date typed wrong in a form that words it so, a journal of another
// kind picked where the list takes bank journals only.
const QStringList NothingDoneTexts = {QStringLiteral("Nincs telepített nyomtató."),
                                      QStringLiteral("Hiányzik a mentett állomány!"),
                                      QStringLiteral("Hibás dátumot adott meg!"),
                                      QStringLiteral("Csak Bank naplót választhat ki!")};
// The user administration's own rule: only the administrator changes the users, said with 9905
// naming that user instead of a level.
const QString AdministratorOnly = QStringLiteral("(ADMIN)");

// What a level-0 user's listing keeps on a writable company: each list printed is kept among
// the company's saved lists, for the saved lists' item to show again. Listing is what level 0
// is for; a company opened read-only keeps none.
bool listKeptByListing(const QString &changed)
{
    for (const char *kind : {"created ", "changed "}) {
        const QString kept = QLatin1String(kind) + QStringLiteral("Dat001/ListaMentesek");
        if (changed == kept || changed.startsWith(kept + u'/')) return true;
    }
    return false;
}

// One cash-desk receipt of 1,270 Ft for 2025 in the cash-desk program's exchange format.
QByteArray exchangeFileOfOneReceipt()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADATCSERE>\r\n  <PENZTARBIZONYLAT>\r\n"
           "    BIZSZAM=\"PT-1\"\r\n    NAPLOJEL=\"P\"\r\n    VALUTA=\"HUF\"\r\n    DATUM=\"03.04.2025\"\r\n"
           "    BEVET=\"IGEN\"\r\n    OSSZEG1=\"1270\"\r\n  </PENZTARBIZONYLAT>\r\n</ADATCSERE>\r\n";
}

// What the walk was told, with the menu item and key path it was told at.
struct Told {
    QString where;
    int press = 0;   // the key press it followed
    mv::MessageRequest request;
};

// Answers every question Yes and every box OK; a file chooser is cancelled, a printer choice
// too, an input prompt with a proposed value is accepted as proposed. Records all of it.
class WalkInteraction final : public mv::Interaction {
public:
    WalkInteraction() { m_previous = mv::setInteraction(this); }
    ~WalkInteraction() override { mv::setInteraction(m_previous); }

    QString where;
    int press = 0;
    QList<Told> told;
    QStringList asked;   // file choosers and prompts, for the report

    int showMessage(const mv::MessageRequest &r) override
    {
        told.append({where, press, r});
        if (r.buttons & mv::BtnYes) return mv::mrYes;
        if (r.buttons & mv::BtnOk) return mv::mrOk;
        if (r.buttons & mv::BtnIgnore) return mv::mrIgnore;
        return mv::mrCancel;
    }
    bool inputText(const mv::InputRequest &r, QString *value) override
    {
        asked << where + QStringLiteral(": prompt ") + r.prompt;
        if (r.value.isEmpty()) return false;
        *value = r.value;
        return true;
    }
    QString chooseFile(const mv::FileRequest &r) override
    {
        asked << where + QStringLiteral(": file ") + r.caption;
        return {};
    }
    int choosePrinter(const QStringList &, int) override { return -1; }
    bool openDocument(const QString &path) override
    {
        asked << where + QStringLiteral(": document ") + path;
        return true;
    }

private:
    mv::Interaction *m_previous = nullptr;
};

// Presses the keys on every modal form that shows up, from a timer: the form an item opened gets
// its change keys, a dialog one of them opened gets its confirming keys, then each is left with
// Esc (and closed when Esc leaves it open). Keys are pressed from a single-shot call so that
// the polling goes on while a key's own dialog runs. Past the deadline every form is closed.
class KeyWalker {
public:
    KeyWalker(WalkInteraction &io, const KeyList &keys) : m_io(io), m_keys(keys)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    }

    // Starts the walk of one menu item (or macro).
    void begin(const QString &item, int deadlineMs)
    {
        m_item = item;
        m_deadline = QDeadlineTimer(deadlineMs);
        forms = 0;
        hung = false;
        m_stack.clear();
        m_steps.clear();
        m_io.where = item;
        m_timer.start();
    }
    void end() { m_timer.stop(); }

    // A form the item opened without a modal loop of its own (a window beside the main one): its
    // keys pressed from here, the modal dialogs they open walked by the timer, then Esc and closed.
    void walkWindow(QWidget *window)
    {
        ++forms;
        // The keys go to the window the user sees in front.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
        const QString path = m_item + QStringLiteral(" (window)");
        for (const KeyPress &k : m_keys) {
            if (!window->isVisible() || m_deadline.hasExpired()) break;
            m_io.where = path + u' ' + QString::fromLatin1(k.name);
            ++m_io.press;
            press(window, k.key, k.modifiers);
            if (!QTest::qWaitFor([this] { return !busy(); }, int(std::max<qint64>(0, m_deadline.remainingTime())))) hung = true;
        }
        if (window->isVisible()) {
            m_io.where = path + QStringLiteral(" Esc");
            ++m_io.press;
            press(window, Qt::Key_Escape);
        }
        if (window->isVisible()) window->close();
        if (!QTest::qWaitFor([this] { return !busy(); }, int(std::max<qint64>(0, m_deadline.remainingTime())))) hung = true;
    }
    bool busy() const { return QApplication::activeModalWidget() != nullptr || m_pending || !m_inFlight.isEmpty(); }

    int forms = 0;   // modal forms seen since begin()
    bool hung = false;

    // Presses one key as the user would: into the widget with the focus in that window.
    static void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != window) target = window;
        QTest::keyClick(target, key, modifiers);
    }

private:
    struct Step {
        int next = 0;
        int depth = 1;
        QString path;
    };

    void poll()
    {
        // A popup menu a key opened (a list's choices) is left with Esc as the user would.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (m_deadline.hasExpired()) {
            // Closed past its own checks, so that a form that will not close cannot hang the test.
            hung = true;
            if (auto *d = qobject_cast<QDialog *>(modal)) d->done(QDialog::Rejected);
            else modal->hide();
            return;
        }
        if (m_pending || m_inFlight.contains(modal)) return;
        while (!m_stack.isEmpty() && (!m_stack.last() || !m_stack.last()->isVisible())) m_stack.removeLast();
        if (m_stack.isEmpty() || m_stack.last() != modal) {
            if (!m_steps.contains(modal)) {
                Step s;
                s.depth = int(m_stack.size()) + 1;
                s.path = (m_stack.isEmpty() ? m_item : m_steps.value(m_stack.last()).path + QStringLiteral(" > ")
                                                                + QString::fromLatin1(modal->metaObject()->className()));
                m_steps.insert(modal, s);
                ++forms;
                QObject::connect(modal, &QObject::destroyed, [this, modal] { m_steps.remove(modal); });
            }
            m_stack.append(modal);
        }
        Step &step = m_steps[modal];
        const KeyList keys = step.depth <= 2 ? m_keys : step.depth == 3 ? ConfirmKeys : ConfirmKeys.mid(1);
        const int n = int(keys.size());
        if (step.next < n) {
            const KeyPress k = keys[step.next++];
            schedule(modal, k.key, k.modifiers, step.path + u' ' + QString::fromLatin1(k.name));
        } else if (step.next == n) {
            ++step.next;
            schedule(modal, Qt::Key_Escape, {}, step.path + QStringLiteral(" Esc"));
        } else if (++step.next > n + 20) {
            close(modal);
            if (step.next > n + 40) m_deadline = QDeadlineTimer(0);   // Esc and closing both failed
        }
    }

    void schedule(QWidget *modal, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &where)
    {
        m_pending = true;
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, [this, target, key, modifiers, where] {
            m_pending = false;
            if (!target || !target->isVisible()) return;
            // A form a closed dialog leaves behind gets the keys back as the user's window
            // manager would give them (its own keys work only in the active window).
            if (!target->isActiveWindow()) {
                target->activateWindow();
                (void)QTest::qWaitForWindowActive(target, 2000);
            }
            m_io.where = where;
            ++m_io.press;
            // While this key runs (its handler may wait on its own dialogs), no other key goes
            // into this form; the dialogs it opens are walked meanwhile.
            QWidget *form = target;
            m_inFlight.append(form);
            press(target, key, modifiers);
            m_inFlight.removeOne(form);
        });
    }

    static void close(QWidget *w)
    {
        if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
        else w->close();
    }

    WalkInteraction &m_io;
    KeyList m_keys;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    QString m_item;
    QList<QPointer<QWidget>> m_stack;
    QHash<QObject *, Step> m_steps;
    bool m_pending = false;
    QList<QWidget *> m_inFlight;   // forms whose key is still running
};

// The items not walked, each with its reason.
bool skippedItem(const MenuEntry &e)
{
    switch (e.launcher) {
    case Launcher::None:               // submenus
    case Launcher::CompanyList:        // another company: the walk would leave the one it checks
    case Launcher::Login:              // another user: the walk would leave the level it checks
    case Launcher::MaintenanceUtility: // a program of its own, with its own lock and checks
    case Launcher::ProgramInformation: // the help and information viewers change nothing
    case Launcher::Documentation:
    case Launcher::ChangeLog:
    case Launcher::ReadOnlyDocument:
    case Launcher::EnvironmentSetup:   // this workplace's own settings, no company data
    case Launcher::PrinterSetup:
    case Launcher::ExportOptions: return true;
    default: return !e.enabled;
    }
}

// What a level-1 user's walk presses on an item: nothing where every change it offers needs no
// more than level 1; all its change keys where the item as a whole needs level 2 (month locks,
// the EU conversion, the finished returns' release, the service, the company data, the company's
// documents); only Del where the item's delete alone needs level 2 (vouchers and registers).
enum class LevelOneWalk { None, AllKeys, DeleteOnly };
LevelOneWalk levelOneWalk(const MenuEntry &e)
{
    switch (e.launcher) {
    case Launcher::PeriodLock:
    case Launcher::EuConvert:
    case Launcher::FinishedVatLists:
    case Launcher::ServiceDialog:
    case Launcher::CompanyData:
    case Launcher::CompanyNoteFile: return LevelOneWalk::AllKeys;
    case Launcher::VoucherMaintenance:
    case Launcher::ChartOfAccounts:
    case Launcher::Journals:
    case Launcher::EconomicEvents:
    case Launcher::CostBearers:
    case Launcher::Currencies:
    case Launcher::VatTypes:
    case Launcher::Partners:
    case Launcher::PartnerTypes:
    case Launcher::Notes:
    case Launcher::PaymentMethods:
    case Launcher::CountryCodes:
    case Launcher::PostalCodes: return LevelOneWalk::DeleteOnly;
    default: return LevelOneWalk::None;
    }
}

} // namespace

class TestMenuWalk : public QObject {
    Q_OBJECT

    static QWidgetList visibleWindows()
    {
        QWidgetList out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
                out << w;
        return out;
    }

    // Every file and folder of the data root with the hash of its bytes.
    static QMap<QString, QByteArray> dataRoot(const QString &root) { return fileTreeHashes(root); }
    static QStringList differences(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
    {
        QStringList out;
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            if (!after.contains(it.key())) out << QStringLiteral("removed ") + it.key();
            else if (after.value(it.key()) != it.value()) out << QStringLiteral("changed ") + it.key();
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            if (!before.contains(it.key())) out << QStringLiteral("created ") + it.key();
        return out;
    }

    // The company every change would touch: a journal, a cost bearer, a voucher of March with
    // its lines, a voucher of January locked, a filed final VAT return of the first quarter, a
    // transfer definition, and the cash-desk voucher the show macro names.
    static bool fillCompany(CompanyFixture &f)
    {
        mvdata::CompanyDatabase &db = f.gear.database();
        return addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV1"}, {"SZOVEG", "Központ"}})
               && addRow(db, QStringLiteral("Naplok"),
                         {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"NAPLONEV", "Vegyes"}, {"SORSZ_AUTO", 1}, {"SORSZAM", 7}})
               && addRow(db, QStringLiteral("BizonylatFej"),
                         {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "1"}, {"BIZONYKELT", "2026-03-10"},
                          {"TELJESKELT", "2026-03-10"}, {"AFADATUM", "2026-03-10"}, {"LEZARAS", "1980-01-01"}})
               && addRow(db, QStringLiteral("BizonylatTetelek"),
                         {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "1"}, {"TETELSORSZ", 1}, {"TARTOZIK", "311"},
                          {"KOVETEL", "911"}, {"FORINTOSSZ", 1000}, {"SZOVEG", "Árbevétel"}, {"KTSGVISELO", "KV1"}})
               && addRow(db, QStringLiteral("BizonylatFej"),
                         {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "2"}, {"BIZONYKELT", "2026-01-15"},
                          {"TELJESKELT", "2026-01-15"}, {"AFADATUM", "2026-01-15"}, {"LEZARAS", "2026-01-31"}})
               && addRow(db, QStringLiteral("BizonylatTetelek"),
                         {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "2"}, {"TETELSORSZ", 1}, {"TARTOZIK", "384"},
                          {"KOVETEL", "311"}, {"FORINTOSSZ", 1000}, {"SZOVEG", "Befizetés"}})
               && addRow(db, QStringLiteral("KeszAFAListak"),
                         {{"ISZAKTIP", 1}, {"ISZAK_TOL", "2026-01-01"}, {"ISZAK_IG", "2026-03-31"}, {"BEVTIP", 1},
                          {"BENYUJTDAT", "2026-04-20"}, {"FELHASZN", "TESZT"}, {"FILENEV", "260101-260331.dbf"}})
               && addRow(db, QStringLiteral("AKodFejek"), {{"KOD", "ATV"}, {"SZOVEG", "Pénztár átvezetése"}})
               && addRow(db, QStringLiteral("AKodSorok"),
                         {{"KOD", "ATV"}, {"MIT", "311"}, {"MIRE", "384"}, {"SZOVEG", "Átvezetés"}})
               && storeCashVoucher(f.gear, QStringLiteral("TESZT"));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        mvdata::LockFile::setFailureSeam({});
        qunsetenv("MIROVAN_ROLLBACK_JOURNAL");
    }

    void walkChangesNothing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("list-only user") << 0 << false;
        QTest::newRow("limited user, what needs full rights") << 1 << false;
        QTest::newRow("full audit user, company opened read-only") << 3 << true;
    }
    void walkChangesNothing()
    {
        QFETCH(int, level);
        QFETCH(bool, readOnly);
        // The rollback journal: no shared-memory index beside the database that a mere read
        // would touch, so the files' bytes tell every write.
        qputenv("MIROVAN_ROLLBACK_JOURNAL", "1");
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        QVERIFY(fillCompany(f));
        f.gear.CloseCompany();
        const QString exchangeFolder = f.root.filePath(QStringLiteral("Csere/"));
        QVERIFY(writeTestFile(exchangeFolder + QStringLiteral("Feladas.xml"), exchangeFileOfOneReceipt()));
        if (readOnly) {
            const QString root = QFileInfo(f.root.path()).absoluteFilePath();
            mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        }

        const TKeldorMain::Options options = cashDeskWindow(f);
        TKeldorMain w(options);
        w.show();
        QVERIFY(w.runStartup());
        QVERIFY(DGear() && DGear()->isOpen());
        QCOMPARE(DGear()->isReadOnly(), readOnly);
        CurrentUserName() = QStringLiteral("TESZT");
        SetupData().PenztarDir = exchangeFolder;
        UserRightsLevel() = level;
        const QString companyFolder = QDir::toNativeSeparators(QFileInfo(f.root.filePath(QStringLiteral("Dat001"))).absoluteFilePath());
        const QString detail = level == 0 ? NeedsLimited : NeedsFull;

        WalkInteraction io;
        auto last = dataRoot(f.root.path());
        QStringList faults;

        // One item or macro walked: its forms opened (or it was refused at once), its keys pressed.
        const auto walked = [&](const QString &item, int toldBefore, int askedBefore, int formsSeen, bool hung) {
            bool refused = false;
            for (int i = toldBefore; i < io.told.size(); ++i) {
                const int number = io.told[i].request.number;
                refused = refused || number == 9905 || number == 9013;
            }
            // A refused user is not asked for a file first: the question comes before the choice.
            if (refused)
                for (int i = askedBefore; i < io.asked.size(); ++i)
                    if (io.asked[i].contains(QStringLiteral(": file "))) faults << QStringLiteral("asked before the refusal: ") + io.asked[i];
            if (hung) faults << item + QStringLiteral(": its forms did not close in time");
            if (formsSeen == 0 && !refused) faults << item + QStringLiteral(": opened no form and said no refusal");
            const auto now = dataRoot(f.root.path());
            for (const QString &c : differences(last, now))
                if (!(level == 0 && !readOnly && listKeptByListing(c))) faults << item + QStringLiteral(": data root: ") + c;
            last = now;
        };

        for (const MenuEntry &e : MainMenuTable()) {
            if (skippedItem(e)) continue;
            const LevelOneWalk one = levelOneWalk(e);
            if (level == 1 && one == LevelOneWalk::None) continue;
            QAction *action = w.menuItem(e.name);
            QVERIFY2(action, qPrintable(e.name));
            const QString item = e.caption;
            const bool editor = e.launcher == Launcher::CompanyNoteFile || e.launcher == Launcher::CommonNoteFile;
            const KeyList &keys = editor                                           ? EditorKeys
                                  : e.launcher == Launcher::YearClosing                ? YearEndKeys + ChangeKeys
                                  : e.launcher == Launcher::YearOpening                ? YearOpeningKeys
                                  : level == 1 && one == LevelOneWalk::DeleteOnly ? DeleteKeys
                                                                                       : ChangeKeys;
            KeyWalker walker(io, keys);
            const int toldBefore = int(io.told.size()), askedBefore = int(io.asked.size());
            walker.begin(item, 30000);
            ++io.press;
            const QWidgetList shownBefore = visibleWindows();
            action->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!walker.busy(), 35000);
            for (QWidget *window : visibleWindows())
                if (!shownBefore.contains(window)) walker.walkWindow(window);
            walker.end();
            walked(item, toldBefore, askedBefore, walker.forms, walker.hung);
        }

        // The cash-desk program's macros that change data: the exchange file taken over, its
        // reversal, and a voucher shown for change. A level-1 user may do all three.
        if (level != 1) {
            QLocalSocket client;
            client.connectToServer(options.macroServerName);
            QVERIFY(client.waitForConnected(5000));
            for (const QByteArray &macro : {QByteArray("OSTERLIN BIZONYLAT"), QByteArray("OSTERLIN STORNO"),
                                           QByteArray("OSTERLIN SHOW BIZONYLAT EV=\"2004\" NAPLOJEL=\"P\" BIZSZAM=\"DOC-1\"")}) {
                const QString item = QStringLiteral("macro ") + QString::fromLatin1(macro);
                // The show macro on its own: the exchange file's refusal was said above.
                if (macro.contains("SHOW")) {
                    QVERIFY(QFile::remove(exchangeFolder + QStringLiteral("Feladas.xml")));
                    last = dataRoot(f.root.path());
                }
                KeyWalker walker(io, ChangeKeys);
                const int toldBefore = int(io.told.size()), askedBefore = int(io.asked.size());
                walker.begin(item, 30000);
                ++io.press;
                client.write(macro + '\n');
                client.flush();
                // The macro is served from the event loop: it has run once it opened a form or said
                // something; one that does neither is reported below.
                (void)QTest::qWaitFor([&] { return walker.forms > 0 || io.told.size() > toldBefore; }, 5000);
                QTRY_VERIFY_WITH_TIMEOUT(!walker.busy(), 35000);
                walker.end();
                walked(item, toldBefore, askedBefore, walker.forms, walker.hung);
            }
        }

        // What the walk was told: the refusal with its detail, once per key press, or a plain
        // text that claims nothing was done. Questions were answered Yes.
        QHash<int, int> refusalsOfPress;
        for (const Told &t : io.told) {
            const mv::MessageRequest &r = t.request;
            const QString said = t.where + QStringLiteral(": %1 [%2] ").arg(r.number).arg(r.caption) + r.text.simplified();
            if (r.buttons & mv::BtnYes) continue;   // a question, answered Yes
            if (r.number == 9905 && r.text.endsWith(AdministratorOnly)) continue;
            if (r.number == 9905 || r.number == 9013) {
                if (++refusalsOfPress[t.press] == 2) faults << QStringLiteral("said twice: ") + said;
                if (readOnly && r.number != 9013) faults << QStringLiteral("not the read-only refusal: ") + said;
                if (r.number == 9013 && !r.text.contains(companyFolder)) faults << QStringLiteral("9013 without the folder: ") + said;
                if (!readOnly && r.number == 9905 && !r.text.contains(detail) && !(level == 0 && r.text.contains(NeedsFull))
                    && !(r.text.contains(NeedsAudit)))
                    faults << QStringLiteral("9905 with the wrong detail: ") + said;
                if (!readOnly && r.number == 9013) faults << QStringLiteral("read-only refusal on a writable company: ") + said;
                continue;
            }
            if (NothingDoneNumbers.contains(r.number)) continue;
            if (r.number == 0
                && std::any_of(NothingDoneTexts.begin(), NothingDoneTexts.end(), [&](const QString &t) { return r.text.startsWith(t); }))
                continue;
            faults << QStringLiteral("told: ") + said;
        }
        for (const QString &fault : faults) qInfo("fault: %s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + QStringLiteral("\n-- asked:\n") + io.asked.join(u'\n')));
    }
};

QTEST_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
