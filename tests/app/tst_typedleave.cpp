// A typed value is the value whoever hears that the edit ended: every date and amount field of
// the program's forms (found by walking each form's widgets) is typed into and left by each
// way a user leaves a field, or pasted into, and everything that hears of it reads the typed
// value: the field's editingFinished and exited signals (heard after the form's own handlers,
// so a handler that puts an old value back shows too), a shortcut of the form and a click on a
// button that takes no focus, as the forms' store keys and buttons are.
#include "companyfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "madeform.h"
#include "periodend/euconvertform.h"
#include "periodend/exchangedifferencedialog.h"
#include "periodend/periodlockdialog.h"
#include "periodend/statementdialog.h"
#include "periodend/transferrundialog.h"
#include "periodend/yearendwizard.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/cashlistsdialog.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/listfilterdialogs.h"
#include "reports/listkinds.h"
#include "reports/trialbalancedialog.h"
#include "showactive.h"

#include <QAction>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct World {
    TListaData data;
    TFokonyviKivonatParameter trial;
    TNaploListaParameter ledger;
    TEgyeztetBizonylatParameter reconciliation;
    TPenztarListaParameter cash;
};

struct FormRow {
    const char *name;
    std::function<std::unique_ptr<QWidget>(World &)> make;
};

const QList<FormRow> &forms()
{
    using namespace reports;
    static const QList<FormRow> table = {
        {"Évzárás", [](World &) {
             auto f = std::make_unique<periodend::TEvzarasForm>();
             f->InitDefaults();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"Főkönyvi kivonat", [](World &w) { return madeForm<TFokonyviKivonatSzuresFM>(w.trial); }},
        {"Főkönyvi karton", [](World &w) { return madeForm<TNaploSzuresFM>(KindLedgerCard, w.ledger); }},
        {"Napló", [](World &w) { return madeForm<TNaploSzuresFM>(KindJournal, w.ledger); }},
        {"Bizonylatok", [](World &w) { return madeForm<TBizonylatSzuresFM>(KindVouchers, w.data); }},
        {"Egyeztetés", [](World &w) { return madeForm<TEgyeztetBizonylatSzuresFM>(w.reconciliation); }},
        {"Pénztár", [](World &w) { return madeForm<TPenztarSzuresFM>(KindCashList, w.cash); }},
        {"Analitika", [](World &w) { return madeForm<TVSZAnalitikaSzuresFM>(KindPartnerAnalytics, w.data); }},
        {"Zárolás", [](World &) { return madeForm<periodend::TNyitoZaroDlg>(); }},
        {"EU konverzió", [](World &) { return madeForm<periodend::TEUConvertForm>(); }},
        {"Árfolyamkülönbözet", [](World &) { return madeForm<periodend::TArfolyamKulonbozetDlg>(); }},
        {"Átvezetések", [](World &) { return madeForm<periodend::TAtvezetesekParameterForm>(); }},
        {"Mérleg szűrése", [](World &) { return madeForm<periodend::TMerlegSzuresFM>(); }},
    };
    return table;
}

enum class Way { Enter, Tab, ShiftTab, Up, Down, PageDown, Click, Shortcut, Paste };

const QList<std::pair<const char *, Way>> &ways()
{
    static const QList<std::pair<const char *, Way>> list = {
        {"Enter", Way::Enter}, {"Tab", Way::Tab}, {"Shift+Tab", Way::ShiftTab}, {"Up", Way::Up},
        {"Down", Way::Down}, {"PgDn", Way::PageDown}, {"kattintás", Way::Click},
        {"gyorsbillentyű", Way::Shortcut}, {"beillesztés", Way::Paste}};
    return list;
}

// The fields a user types a value into: dates and amounts, shown, enabled and writable.
QList<TLineEditBase *> typedFields(QWidget *form)
{
    QList<TLineEditBase *> out;
    for (TLineEditBase *e : form->findChildren<TLineEditBase *>()) {
        if (!e->isVisibleTo(form) || !e->isEnabled() || e->isReadOnly() || !(e->focusPolicy() & Qt::TabFocus)) continue;
        auto *m = qobject_cast<TMaskedEdit *>(e);
        if (qobject_cast<TDateEdit *>(e) || (m && m->ValueKind() == MaskedValueKind::Currency)) out << e;
    }
    return out;
}

// The value as a handler reads it.
QString valueOf(TLineEditBase *e)
{
    if (auto *d = qobject_cast<TDateEdit *>(e)) return d->AsDate().toString(Qt::ISODate);
    return static_cast<TMaskedEdit *>(e)->GetAsCurrency().toPlainString(0);
}

QString describe(TLineEditBase *e)
{
    return e->objectName().isEmpty() ? QString::fromLatin1(e->metaObject()->className()) : e->objectName();
}

} // namespace

class TestTypedLeave : public QObject {
    Q_OBJECT
private slots:
    void everyFieldEveryWay_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("way");
        for (int f = 0; f < forms().size(); ++f)
            for (int w = 0; w < ways().size(); ++w)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(forms()[f].name), QString::fromUtf8(ways()[w].first))))
                    << f << w;
    }
    void everyFieldEveryWay()
    {
        QFETCH(int, form);
        QFETCH(int, way);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        World world;
        world.data.ListKind = reports::KindVouchers;
        const Way how = ways()[way].second;
        int checked = 0;
        const int fieldCount = [&] {
            std::unique_ptr<QWidget> w = forms()[form].make(world);
            return int(typedFields(w.get()).size());
        }();
        QVERIFY2(fieldCount > 0, "a form in the table without a date or amount field");
        // A fresh form for each field, so what one field's leaving did (a form that stores and
        // closes on PgDn) does not stand in the next one's way.
        for (int i = 0; i < fieldCount; ++i) {
            std::unique_ptr<QWidget> w = forms()[form].make(world);
            QVERIFY(showActive(*w));
            TLineEditBase *field = typedFields(w.get()).value(i);
            QVERIFY(field);
            const QString name = describe(field);

            QStringList heard;
            auto hear = [&heard, field](const char *who) { heard << QStringLiteral("%1=%2").arg(QLatin1String(who), valueOf(field)); };
            connect(field, &QLineEdit::editingFinished, w.get(), [hear] { hear("editingFinished"); });
            connect(field, &TLineEditBase::exited, w.get(), [hear] { hear("exited"); });
            // Hidden while it and what it tells are whole, as a closed dialog is before it is
            // freed: a dialog freed while shown takes the focus from its field in its base
            // class's destructor, when its own handlers are gone.
            const auto hideFirst = qScopeGuard([&w] { w->hide(); });
            auto *action = new QAction(w.get());
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            w->addAction(action);
            connect(action, &QAction::triggered, w.get(), [hear] { hear("shortcut"); });
            auto *button = new QPushButton(QStringLiteral("Próba"), w.get());
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(0, 0, 30, 12);
            button->show();
            button->raise();
            connect(button, &QPushButton::clicked, w.get(), [hear] { hear("click"); });

            field->setFocus(Qt::TabFocusReason);
            QVERIFY2(field->hasFocus(), qPrintable(name));
            // The value typed: for a date, the 14th (or the 15th) of the month the field shows
            // on entry, inside the field's bounds and the form's year; for an amount, 1 234.
            QString typed, keys, pasted;
            if (auto *d = qobject_cast<TDateEdit *>(field)) {
                QDate base = d->AsDate();
                if (!base.isValid() || base.year() <= 1980) base = QDate(d->DefaultYear(), 1, 1);
                const QDate target(base.year(), base.month(), base.day() == 14 ? 15 : 14);
                if (target < d->MinDate() || target > d->MaxDate()) continue;
                typed = target.toString(Qt::ISODate);
                keys = target.toString(QStringLiteral("yyyyMMdd"));
                pasted = target.toString(QStringLiteral("yyyy-MM-dd"));
            } else {
                typed = QStringLiteral("1234");   // 1 234 Ft in whole forints
                keys = QStringLiteral("1234");
                pasted = QStringLiteral("1 234");
            }
            if (how == Way::Paste) {
                field->selectAll();
                QGuiApplication::clipboard()->setText(pasted);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                field->selectAll();
                if (qobject_cast<TDateEdit *>(field)) field->setCursorPosition(0);
                QTest::keyClicks(field, keys);
            }
            QVERIFY2(field->isModified(), qPrintable(name + QStringLiteral(": nothing typed")));
            const int messagesBefore = int(f.seam.messages.size());

            switch (how) {
            case Way::Enter: QTest::keyClick(field, Qt::Key_Return); break;
            case Way::Tab: QTest::keyClick(field, Qt::Key_Tab); break;
            case Way::ShiftTab: QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); break;
            case Way::Up: QTest::keyClick(field, Qt::Key_Up); break;
            case Way::Down: QTest::keyClick(field, Qt::Key_Down); break;
            case Way::PageDown: QTest::keyClick(field, Qt::Key_PageDown); break;
            case Way::Click: QTest::mouseClick(button, Qt::LeftButton); break;
            case Way::Shortcut: QTest::keyClick(field, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier); break;
            case Way::Paste: QTest::keyClick(field, Qt::Key_Tab); break;
            }

            // Whoever heard, heard the typed value.
            for (const QString &h : heard)
                QVERIFY2(h.endsWith(u'=' + typed), qPrintable(QStringLiteral("%1: %2, typed %3").arg(name, h, typed)));
            // A way that leaves the field, or runs something, is heard; the ones that may stay
            // in the field (Up, Down, PgDn where the form does not move) hear nothing stale.
            const bool mustHear = how == Way::Enter || how == Way::Tab || how == Way::ShiftTab || how == Way::Click
                || how == Way::Shortcut || how == Way::Paste;
            if (mustHear) QVERIFY2(!heard.isEmpty(), qPrintable(name + QStringLiteral(": nobody heard the edit end")));
            // And the field holds it once the edit is over (a form's own store key may act on
            // the value and show another, as a conversion proposes the next date).
            if (how != Way::PageDown && (!field->hasFocus() || !heard.isEmpty()))
                QVERIFY2(valueOf(field) == typed,
                         qPrintable(QStringLiteral("%1: holds %2, typed %3").arg(name, valueOf(field), typed)));
            // A value the form takes raises no complaint about itself.
            for (int m = messagesBefore; m < f.seam.messages.size(); ++m)
                QVERIFY2(!f.seam.messages[m].text.contains(QStringLiteral("beillesztett")), qPrintable(f.seam.messages[m].text));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    // The ledger card's months follow the first performance date as typed: 03.01 of the year
    // makes the first month 3, whichever key leaves the field.
    void ledgerCardMonthsFollowTheTypedDate_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void ledgerCardMonthsFollowTheTypedDate()
    {
        QFETCH(int, key);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        TNaploListaParameter p;
        reports::TNaploSzuresFM form(reports::KindLedgerCard, p);
        QVERIFY(showActive(form));
        auto *date1 = form.findChild<TDateEdit *>(QStringLiteral("TDatum1Edit"));
        auto *month1 = form.findChild<QLineEdit *>(QStringLiteral("HonapEdit1"));
        QVERIFY(date1 && month1);
        date1->setFocus(Qt::TabFocusReason);
        date1->selectAll();
        date1->setCursorPosition(0);
        const int year = date1->DefaultYear();
        QTest::keyClicks(date1, QString::number(year) + QStringLiteral("0301"));
        QCOMPARE(date1->text(), QStringLiteral("%1.03.01").arg(year));
        QTest::keyClick(date1, Qt::Key(key));
        QCOMPARE(date1->AsDate(), QDate(year, 3, 1));
        QCOMPARE(month1->text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestTypedLeave)
#include "tst_typedleave.moc"
