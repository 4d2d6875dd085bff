// Keys typed ahead of a field change reach the field they were typed for, pressed by hand
// through the window system in one run without pauses, while the exit of the field left opens a
// message box: a warning lets the keys go on into the next field once it is answered; a refusal
// keeps the focus in its field, and nothing typed for the next field lands anywhere. Keys are
// typed ahead only through a window system, so the test runs under the window manager.
#include "controls/dateedit.h"
#include "controls/devizadlg.h"
#include "controls/lineeditbase.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "modaldialog.h"
#include "okmessage.h"
#include "screenwatch.h"
#include "shell/appcontext.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/guiinteraction.h"
#include "shell/ui/typeahead.h"
#include "shell/ui/usermessagebox.h"
#include "showactive.h"
#include "vatpanelhost.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/kontirkep.h"

#include <QAbstractNativeEventFilter>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <cstring>
#include <optional>

#ifdef MV_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace vatpanelhost;

namespace {

// Keys pressed by hand in one run, named as the window system names them, with no pause.
bool typeByHand(const QStringList &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} + keys) == 0;
}

// Keys pressed by hand in one run, `delayMs` apart, while the program goes on working: the window
// system delivers them as they come, some before the message box a key raises is shown, some
// while it is shown and before it has the keyboard, some once it has it. The process is running
// when this returns; it ends on its own.
void typeWhileWorking(QProcess &typing, const QStringList &keys, int delayMs)
{
    typing.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)} + keys);
}

bool typed(const QProcess &typing)
{
    return typing.state() == QProcess::NotRunning && typing.exitStatus() == QProcess::NormalExit && typing.exitCode() == 0;
}

// The message box answered by Enter, pressed by hand once the box has the keyboard; `text` is
// what it said.
ModalAnswer answerBoxByHand(QString *text)
{
    return answerModal<TUserMessageBox>(
        [text](TUserMessageBox *box) {
            QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 60000);
            // The hand sees the box before answering it: a key pressed sooner was typed ahead.
            QTRY_VERIFY_WITH_TIMEOUT(mv::TypeAhead::dialogTakesKeys(), 60000);
            QStringList shown;
            for (QLabel *l : box->findChildren<QLabel *>()) shown << l->text();
            *text = shown.join(u'\n');
            QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
            QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 60000);
        },
        60000);
}

// The same once `typing` has ended: the hand answers the box after typing on.
ModalAnswer answerBoxByHandAfter(const QProcess &typing, QString *text)
{
    return answerModal<TUserMessageBox>(
        [text, &typing](TUserMessageBox *box) {
            QTRY_VERIFY_WITH_TIMEOUT(typing.state() == QProcess::NotRunning, 60000);
            QVERIFY(mv::TypeAhead::settleInput(30000));
            QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 60000);
            // The hand sees the box before answering it: a key pressed sooner was typed ahead.
            QTRY_VERIFY_WITH_TIMEOUT(mv::TypeAhead::dialogTakesKeys(), 60000);
            QStringList shown;
            for (QLabel *l : box->findChildren<QLabel *>()) shown << l->text();
            *text = shown.join(u'\n');
            QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
            QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 60000);
        },
        60000);
}

// A message box still standing once the keys typed by `typing` have all been handled and the
// box has had the keyboard a while is closed (so the test ends) and counted.
struct BoxesLeftStanding : QObject {
    int left = 0;
    QPointer<QWidget> seenActive;
    explicit BoxesLeftStanding(const QProcess &typing)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(100);
        QObject::connect(timer, &QTimer::timeout, this, [this, &typing] {
            auto *box = qobject_cast<TUserMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || typing.state() != QProcess::NotRunning || !box->isActiveWindow()) return;
            if (!mv::TypeAhead::settleInput(30000) || !box->isVisible()) return;
            if (seenActive != box) {
                seenActive = box;
                return;
            }
            ++left;
            box->reject();
        });
        timer->start();
    }
};

// Every message box shown while it lives, by its text.
struct BoxesShown : QObject {
    QStringList texts;
    BoxesShown() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && qobject_cast<TUserMessageBox *>(o)) {
            QStringList shown;
            for (QLabel *l : static_cast<QWidget *>(o)->findChildren<QLabel *>()) shown << l->text();
            texts << shown.join(u'\n');
        }
        return false;
    }
};

// Keys typed by hand into a rate field while the program works, and the message box its exit
// raises: answered by hand after the typing or, `blind`, by the Enter typed ahead of it. What was
// shown and answered stays to be looked at until the test ends; a box still standing once the
// keys have all been handled is closed and counted all the while (so the test ends).
struct TypedThroughTheWarning {
    QProcess typing;
    BoxesShown boxes;
    QString said;
    std::optional<ModalAnswer> answer;
    std::optional<BoxesLeftStanding> standing;

    // `keys` into `rate`, its text selected, `delayMs` apart; done once every key held has gone on.
    void type(QLineEdit *rate, const QStringList &keys, bool blind, int delayMs)
    {
        rate->setFocus();
        QTRY_VERIFY(rate->hasFocus());
        rate->selectAll();
        if (blind) standing.emplace(typing);
        else answer.emplace(answerBoxByHandAfter(typing, &said));
        typeWhileWorking(typing, keys, delayMs);
        QTRY_VERIFY_WITH_TIMEOUT(typing.state() == QProcess::NotRunning, 60000);
        QVERIFY(typed(typing));
        if (answer) QTRY_VERIFY_WITH_TIMEOUT(answer->seen(), 60000);
        QVERIFY(mv::TypeAhead::settleInput(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!mv::TypeAhead::keysHeld(), 30000);
    }
    int left() const { return standing ? standing->left : 0; }
};

// A new customer invoice in forints of 2004-06-10 for the invoice dialog, its VAT date `vatDate`
// (none when null); the journal's screen kind, -1 without the journal.
int newInvoiceOf2004(TBizonylat &v, const QDate &vatDate = QDate())
{
    TNaploRecord j;
    ReadJournalRecord(2004, QStringLiteral("V"), j);
    if (j.NAPLOJEL.trimmed() != u"V") return -1;
    v.SetJournal(j);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = j.NAPLOJEL;
    h.BIZONYKELT = h.TELJESKELT = QDate(2004, 6, 10);
    if (vatDate.isValid()) h.AFADATUM = vatDate;
    h.DEVIZANEM = QStringLiteral("HUF");
    TDevizaRecord huf;
    GetRateValidOn(QStringLiteral("HUF"), huf, h.BIZONYKELT);
    v.SetCurrency(huf);
    v.SetHeader(h);
    return j.KEPTIPUS;
}

// The window system's times of the keys pressed by hand while it stands (events the program
// sent itself, keys sent back, are not presses). Where the program talks to no X server, none.
struct PressTimes : QAbstractNativeEventFilter {
    QList<quint32> times;
    PressTimes() { qApp->installNativeEventFilter(this); }
    ~PressTimes() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
#ifdef MV_HAVE_XCB
        if (type != "xcb_generic_event_t") return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if (e->response_type == XCB_KEY_PRESS) times << static_cast<const xcb_key_press_event_t *>(message)->time;
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }
};

// The window manager takes the activation away from `w` the way the window system tells a
// program so: a focus-out on its window, no focus-in behind it. The keyboard stays with `w` (the
// keys typed next still come to it); true when it does.
bool activationTakenAway(QWidget &w)
{
#ifdef MV_HAVE_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    xcb_focus_out_event_t out{};
    out.response_type = XCB_FOCUS_OUT;
    out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    out.event = xcb_window_t(w.winId());
    out.mode = XCB_NOTIFY_MODE_NORMAL;
    // An event sent is 32 bytes long, whatever its kind.
    char sent[32] = {};
    std::memcpy(sent, &out, sizeof out);
    xcb_send_event(c, 0, out.event, XCB_EVENT_MASK_FOCUS_CHANGE, sent);
    xcb_flush(c);
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool keeps = focus && focus->focus == out.event;
    free(focus);
    return keeps;
#else
    Q_UNUSED(w);
    return false;
#endif
}

} // namespace

class TestTypedAhead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!underWindowManager()) QSKIP("keys are typed ahead only through a window system (the _openbox run)");
    }

    // 20 % on return row 04 before the rate changed on 2006-09-01: leaving the rate warns
    // (2024) and the focus goes on to the gross amount. Typed at once after the rate, while the
    // program works: Enter, the gross 1250 and Enter, the box answered by hand afterwards; or
    // Enter twice, the second answering the box unseen (the bookkeeper knew it would come), then
    // 1250 and Enter. Pressed in one run or 20 ms apart (a quick hand), the keys come partly before
    // the box is shown, partly before it has the keyboard and partly after. The gross arrives
    // either way and the line is worked from it: VAT 1250 * 20 / 120 = 208.33, 208 in whole
    // forints; net 1250 - 208 = 1042.
    void warnedFieldLetsTheKeysTypedAheadOn_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("blind");
        QTest::addColumn<int>("delayMs");
        const QStringList after{"2", "0", "Return", "1", "2", "5", "0", "Return"};
        const QStringList blind{"2", "0", "Return", "Return", "1", "2", "5", "0", "Return"};
        QTest::newRow("answered after, one run") << after << false << 0;
        QTest::newRow("answered after, 20 ms apart") << after << false << 20;
        QTest::newRow("answered blind, one run") << blind << true << 0;
        QTest::newRow("answered blind, 20 ms apart") << blind << true << 20;
    }
    void warnedFieldLetsTheKeysTypedAheadOn()
    {
        QFETCH(QStringList, keys); QFETCH(bool, blind); QFETCH(int, delayMs);
        VoucherFixture f;
        mv::GuiInteraction gui;
        Host host;
        host.date = QDate(2006, 8, 31);
        host.buffer.Add(line("0", QStringLiteral("04")));
        host.build(1);
        QVERIFY(showActive(host));
        TypedThroughTheWarning t;
        t.type(host.panel->AFASzaz[0], keys, blind, delayMs);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(t.boxes.texts.size(), 1);
        QVERIFY(t.boxes.texts[0].contains(QStringLiteral("04. bevallási sorhoz nem 20,00% tartozik!")));
        // Answered by the key typed for it, not left for the hand.
        QCOMPARE(t.left(), 0);
        // The held keys go on once the panel has the keyboard back; the Enter typed after the
        // amount leaves the gross field as well.
        QTRY_VERIFY_WITH_TIMEOUT(host.panel->NettoOssz[0]->hasFocus(), 30000);
        const TBizonylatAFARecord l = host.buffer.Get(0);
        QCOMPARE(l.AFA_SZAZ, m("20"));
        QCOMPARE(l.BRUTTO, m("1250"));
        QCOMPARE(l.AFAOSSZEG, m("208"));
        QCOMPARE(l.NETTO, m("1042"));
    }

    // The same keys in the invoice itself, 20 typed over the 25 % of 2004's domestic sales row,
    // warned (2024) and the box answered after or blind. Then the window manager takes the
    // activation away from the invoice while the window system still gives it the keys (as when
    // the box answered blind leaves and the manager hands the activation on, the keyboard already
    // back with the invoice): Page Down by hand enters the postings all the same, and their
    // proposal is made from the VAT line. 1250 * 20 / 120 = 208.33: VAT 208, net 1042 (by hand),
    // booked as the journal's templates say, the customer 3111 against the sales 911 and the VAT
    // 467.
    void keysOfAFormLeftInactiveEnterThePostings_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("blind");
        QTest::newRow("answered after") << QStringList{"2", "0", "Return", "1", "2", "5", "0", "Return"} << false;
        QTest::newRow("answered blind") << QStringList{"2", "0", "Return", "Return", "1", "2", "5", "0", "Return"} << true;
    }
    void keysOfAFormLeftInactiveEnterThePostings()
    {
        QFETCH(QStringList, keys); QFETCH(bool, blind);
        VoucherFixture f;
        QVERIFY(f.opened);
        mv::GuiInteraction gui;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        const int kind = newInvoiceOf2004(v, QDate(2004, 6, 10));
        QVERIFY(kind >= 0);
        TBizonylat_A_Dlg dlg(v, kind, 2, nullptr);
        QVERIFY(showActive(dlg));
        TypedThroughTheWarning t;
        t.type(dlg.VatFrame->AFASzaz[0], keys, blind, 0);
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY_WITH_TIMEOUT(dlg.VatFrame->NettoOssz[0]->hasFocus(), 30000);
        QCOMPARE(t.boxes.texts.size(), 1);
        QVERIFY2(t.boxes.texts[0].contains(QStringLiteral("20,00%")), qPrintable(t.boxes.texts[0]));
        QCOMPARE(t.left(), 0);
        QCOMPARE(dlg.VatFrame->BruttoOssz[0]->GetAsCurrency(), m("1250"));
        QCOMPARE(dlg.VatFrame->AFAOssz[0]->GetAsCurrency(), m("208"));
        QCOMPARE(dlg.VatFrame->NettoOssz[0]->GetAsCurrency(), m("1042"));

        QVERIFY(activationTakenAway(dlg));
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isActiveWindow(), 30000);
        QVERIFY(typeByHand({"Next"}));
        QVERIFY(mv::TypeAhead::settleInput(30000));
        QTRY_COMPARE_WITH_TIMEOUT(dlg.focusWidget(), dlg.KontirFrame->Rows[0].Osszeg, 30000);
        const QStringList proposed{"3111/911/1042", "3111/467/208"};
        for (int i = 0; i < 2; ++i) {
            const QStringList p = proposed[i].split(u'/');
            QCOMPARE(dlg.KontirFrame->Rows[i].Tartozik->text(), p[0]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Kovetel->text(), p[1]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Osszeg->GetAsCurrency(), m(p[2].toLatin1().constData()));
        }
        // The form has the keyboard in the application's eyes as well.
        QVERIFY(dlg.isActiveWindow());
    }

    // 403,0001 typed into a rate field of two decimals: the fourth decimal is refused with a
    // message naming what the field keeps, and the Tab and the 2026 typed straight after it, while
    // the program works, go on once the hand has answered the message: the rate keeps 403,00 and
    // the next field takes 2026 (the Tab is not the message's answer, nor the digits the rate's).
    void refusedDecimalLetsTheKeysTypedAheadOn_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("one run") << 0;
        QTest::newRow("20 ms apart") << 20;
    }
    void refusedDecimalLetsTheKeysTypedAheadOn()
    {
        QFETCH(int, delayMs);
        mv::GuiInteraction gui;
        QWidget w;
        auto *rate = new TMaskedEdit(&w);
        rate->SetMask(QStringLiteral("999.999.999.999,99"));
        rate->SetAsCurrency(Money());
        auto *after = new QLineEdit(&w);
        after->move(0, 40);
        QVERIFY(showActive(w));
        rate->setFocus();
        QTRY_VERIFY(rate->hasFocus());
        rate->selectAll();

        QProcess typing;
        BoxesShown boxes;
        QString said;
        ModalAnswer answer = answerBoxByHandAfter(typing, &said);
        typeWhileWorking(typing, {"4", "0", "3", "comma", "0", "0", "0", "1", "Tab", "2", "0", "2", "6"}, delayMs);
        QTRY_VERIFY_WITH_TIMEOUT(typing.state() == QProcess::NotRunning, 60000);
        QVERIFY(typed(typing));
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 60000);
        QVERIFY(mv::TypeAhead::settleInput(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!mv::TypeAhead::keysHeld(), 30000);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(said.contains(QStringLiteral("több tizedesjegyet")) && said.contains(QStringLiteral("(2)")), qPrintable(said));
        QCOMPARE(rate->text(), QStringLiteral("403,00"));
        QTRY_COMPARE_WITH_TIMEOUT(after->text(), QStringLiteral("2026"), 30000);
        QVERIFY(after->hasFocus());
    }

    // The same inside a dialog that a field's exit opened: the rate asked for on leaving a currency
    // that has none. 403,0001 typed into its rate field of two decimals, then Enter and the date
    // 2026.01.05 straight after, while the program works: the fourth decimal is refused with its
    // message (a box above the rate dialog), and once the hand has answered it the Enter leaves
    // the rate (403,00) and the date lands in the date field, not in the rate.
    void refusedDecimalInAFieldsDialogLetsTheKeysTypedAheadOn_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("one run") << 0;
        QTest::newRow("20 ms apart") << 20;
    }
    void refusedDecimalInAFieldsDialogLetsTheKeysTypedAheadOn()
    {
        QFETCH(int, delayMs);
        // The keys after the Return are typed ahead of its box only while the last of them comes
        // within a fifth of a second of it (the box cannot have had the keyboard sooner than the
        // Return that raised it). xdotool held up by a busy machine presses them later than asked:
        // the typing is then not the one this row is about, and it is typed again.
        constexpr int typedAheadWithin = 200;
        for (int attempt = 1;; ++attempt) {
            AppContextScope scope;
            mv::GuiInteraction gui;
            QWidget w;
            auto *currency = new TLineEditBase(&w);
            (new QLineEdit(&w))->move(0, 40);
            TDevizaRecord r;
            r.DEVIZANEM = QStringLiteral("USD");
            r.DEVIZANEV = QStringLiteral("Amerikai dollár");
            r.MENNYISEG = 1;
            r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = vatpanelhost::m("1");
            r.DATUM = QDate(2026, 1, 1);
            QObject::connect(currency, &TLineEditBase::exited, currency, [&w, &r] {
                TDevizaDlg rates(r, dmEdit, rkNone, &w);
                rates.exec();
            });
            QVERIFY(showActive(w));
            currency->setFocus();
            QTRY_VERIFY(currency->hasFocus());

            QProcess typing;
            BoxesShown boxes;
            QString said, rate, date;
            bool dateHasFocus = false;
            QList<quint32> pressed;
            const QStringList keys{"4", "0", "3", "comma", "0", "0", "0", "1", "Return", "2", "0", "2", "6", "0", "1", "0", "5"};
            ModalAnswer rates = answerModal<TDevizaDlg>(
                [&](TDevizaDlg *dlg) {
                    QTRY_VERIFY_WITH_TIMEOUT(dlg->isActiveWindow(), 60000);
                    // The hand sees the dialog before typing into it.
                    QTRY_VERIFY_WITH_TIMEOUT(mv::TypeAhead::dialogTakesKeys(), 60000);
                    dlg->ErtekelesiArfView->setFocus();
                    QTRY_VERIFY(dlg->ErtekelesiArfView->hasFocus());
                    dlg->ErtekelesiArfView->selectAll();
                    ModalAnswer box = answerBoxByHandAfter(typing, &said);
                    {
                        PressTimes presses;
                        typeWhileWorking(typing, keys, delayMs);
                        QTRY_VERIFY_WITH_TIMEOUT(typing.state() == QProcess::NotRunning, 60000);
                        QVERIFY(typed(typing));
                        pressed = presses.times;
                    }
                    QTRY_VERIFY_WITH_TIMEOUT(box.seen(), 60000);
                    QVERIFY(mv::TypeAhead::settleInput(30000));
                    // The held keys go on once the rate dialog has the keyboard back.
                    (void)QTest::qWaitFor([&] { return dlg->DatumView->text() == QStringLiteral("2026.01.05"); }, 30000);
                    rate = dlg->ErtekelesiArfView->text();
                    date = dlg->DatumView->text();
                    dateHasFocus = dlg->DatumView->hasFocus();
                    dlg->reject();
                },
                120000);
            QVERIFY(typeByHand({"Tab"}));
            QTRY_VERIFY_WITH_TIMEOUT(rates.seen(), 120000);
            // The Return and the keys after it, by the window system's clock.
            const qsizetype returnAt = keys.indexOf(QStringLiteral("Return"));
            const bool late = pressed.size() == keys.size()
                              && pressed.constLast() - pressed.at(returnAt) > quint32(typedAheadWithin);
            if (late && date != QStringLiteral("2026.01.05")) {
                if (attempt < 5) continue;
                QSKIP("the window system pressed the keys later than typed ahead, five times over");
            }
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(said.contains(QStringLiteral("több tizedesjegyet")) && said.contains(QStringLiteral("(2)")), qPrintable(said));
            QCOMPARE(rate, QStringLiteral("403,00"));
            QCOMPARE(date, QStringLiteral("2026.01.05"));
            QVERIFY(dateHasFocus);
            return;
        }
    }

    // 2004.02.30 is refused when the field is left by Tab: the field keeps its typing and the
    // focus, the box says why; the 999 typed at once for the next field is typed nowhere.
    void refusedFieldDropsTheKeysTypedAhead()
    {
        mv::GuiInteraction gui;
        QWidget w;
        auto *date = new TDateEdit(&w);
        auto *after = new QLineEdit(&w);
        date->DateErrorMessage = QStringLiteral("Hibás dátumot adott meg!");
        date->SetAsDate(QDate(2010, 10, 10));
        QVERIFY(showActive(w));
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        date->setCursorPosition(0);

        QString said;
        ModalAnswer answer = answerBoxByHand(&said);
        QVERIFY(typeByHand({"2", "0", "0", "4", "0", "2", "3", "0", "Tab", "9", "9", "9"}));
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 60000);
        QVERIFY(said.contains(QStringLiteral("Hibás dátumot adott meg!")));
        QVERIFY(mv::TypeAhead::settleInput(30000));
        QCOMPARE(after->text(), QString());
        QCOMPARE(date->text(), QStringLiteral("2004.02.30"));
        QCOMPARE(date->AsDate(), QDate(2010, 10, 10));
        QTRY_VERIFY(date->hasFocus());
    }

    // A new customer invoice of 2004 whose fulfilment date is typed and left by Enter, with the
    // VAT date's month and day typed at once behind it. June closed: the date is refused once
    // (3151), keeps its typing and the focus, and the keys typed for the VAT date are typed
    // nowhere (replayed, they would land in the refused date and change it). July open: no
    // box, and the keys arrive in the VAT date, which followed the fulfilment date.
    void closedMonthFulfilmentDropsTheKeysTypedAhead_data()
    {
        QTest::addColumn<int>("closedMonth");
        QTest::addColumn<QString>("fulfilment");
        QTest::addColumn<QString>("vatDate");
        QTest::addColumn<bool>("refused");
        // Typed over 2004.06.10 from its first digit: 2004.06.15. The VAT date follows it and
        // its month and day are typed at its entry caret (the month): 08, 20.
        QTest::newRow("closed month") << 6 << "2004.06.15" << "2004.06.15" << true;
        QTest::newRow("open month") << 5 << "2004.06.15" << "2004.08.20" << false;
    }
    void closedMonthFulfilmentDropsTheKeysTypedAhead()
    {
        QFETCH(int, closedMonth); QFETCH(QString, fulfilment); QFETCH(QString, vatDate); QFETCH(bool, refused);
        VoucherFixture f;
        QVERIFY(f.opened);
        TIdoszakZarasok locks(QStringLiteral("Dat001/"));
        locks.Load(2004);
        locks.SetMonth(closedMonth, true);
        QVERIFY(locks.Save(TDataChange::LockVouchers));
        mv::GuiInteraction gui;

        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        const int kind = newInvoiceOf2004(v);
        QVERIFY(kind >= 0);
        TBizonylat_A_Dlg dlg(v, kind, 2, nullptr);
        QVERIFY(showActive(dlg));
        TDateEdit *date = dlg.TeljesitesKelt;
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        QVERIFY(mv::isNullDate(dlg.AFADatumView->AsDate()));
        date->setCursorPosition(0);

        BoxesShown boxes;
        QString said;
        std::optional<ModalAnswer> answer;
        if (refused) answer.emplace(answerBoxByHand(&said));
        QVERIFY(typeByHand({"2", "0", "0", "4", "0", "6", "1", "5", "Return", "0", "8", "2", "0"}));
        if (answer) QTRY_VERIFY_WITH_TIMEOUT(answer->seen(), 60000);
        QVERIFY(mv::TypeAhead::settleInput(30000));
        // The held keys have gone on or been dropped once the invoice has the keyboard back.
        QTRY_VERIFY_WITH_TIMEOUT(!mv::TypeAhead::keysHeld(), 30000);
        if (refused) {
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY(boxes.texts[0].contains(QStringLiteral("le van zárva")));
            QVERIFY(boxes.texts[0].contains(QStringLiteral("6. hónap")));
            QTRY_VERIFY_WITH_TIMEOUT(date->hasFocus(), 30000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(dlg.AFADatumView->text(), vatDate, 30000);
            QCOMPARE(boxes.texts, QStringList());
            QVERIFY(dlg.AFADatumView->hasFocus());
        }
        QCOMPARE(date->text(), fulfilment);
        QCOMPARE(dlg.AFADatumView->text(), vatDate);
    }

    // Keys pressed the moment the message box of a field's exit is shown, after the program has
    // read the keys queued for the form and before the box has the keyboard: the window system
    // still sends them to the form, which the box blocks. A warning lets them on behind the key
    // typed before them ("b", then "xyz" into the next field); a refusal (the exit takes the
    // focus back) drops them with the rest, the field keeping its text.
    void keysPressedAsTheBoxShowsAreKept_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        QTest::newRow("warned") << false << "a" << "bxyz";
        QTest::newRow("refused") << true << "a" << "";
    }
    void keysPressedAsTheBoxShowsAreKept()
    {
        QFETCH(bool, refuse); QFETCH(QString, field); QFETCH(QString, next);
        mv::GuiInteraction gui;
        QWidget w;
        auto *edit = new TLineEditBase(&w);
        auto *after = new QLineEdit(&w);
        after->move(0, 40);
        QObject::connect(edit, &TLineEditBase::exited, edit, [edit, refuse] {
            showOkMessage(QStringLiteral("Figyelem"), QStringLiteral("Ellenőrizze a mezőt!"), mv::MsgIcon::Warning);
            if (refuse) edit->setFocus();
        });
        // Pressed as the box is shown: the program's own filters see the box's Show after the
        // keeper has read the queued keys, before the box's window is on the screen.
        struct PressAtShow : QObject {
            bool pressed = false;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (!pressed && e->type() == QEvent::Show && qobject_cast<TUserMessageBox *>(o))
                    pressed = typeByHand({"x", "y", "z"});
                return false;
            }
        } press;
        qApp->installEventFilter(&press);
        QVERIFY(showActive(w));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());

        QString said;
        ModalAnswer answer = answerBoxByHand(&said);
        QVERIFY(typeByHand({"a", "Tab", "b"}));
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 60000);
        QVERIFY(press.pressed);
        QVERIFY(mv::TypeAhead::settleInput(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!mv::TypeAhead::keysHeld(), 30000);
        QCOMPARE(after->text(), next);
        QCOMPARE(edit->text(), field);
        QCOMPARE(edit->hasFocus(), refuse);
    }

    // A message box answered by Enter and a second one standing at once: the user's Enter
    // answers the second too, however soon after the first closed (the rule that keeps a key
    // pressed again right after a dialog closed from the window behind it is not for a dialog
    // that stands).
    void enterAnswersTheNextBoxAtOnce()
    {
        mv::GuiInteraction gui;
        QWidget w;
        QVERIFY(showActive(w));
        mv::MessageRequest r;
        r.caption = QStringLiteral("Figyelem");
        r.buttons = mv::BtnOk;
        r.icon = mv::MsgIcon::Warning;
        r.defaultResult = mv::mrOk;
        for (const char *text : {"Első", "Második"}) {
            r.text = QString::fromUtf8(text);
            TUserMessageBox box(r, &w);
            QString said;
            ModalAnswer answer = answerBoxByHand(&said);
            box.exec();
            QVERIFY(answer.seen());
            QVERIFY(said.contains(r.text));
        }
    }
};

// The program's own application object: the keys pressed by hand pass through it as in the
// program.
int main(int argc, char **argv)
{
    GuiApplication app(argc, argv);
    TestTypedAhead test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_typedahead.moc"
