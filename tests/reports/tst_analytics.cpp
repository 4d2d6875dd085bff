// Customer/supplier and subcontractor analytics collected from a small year of vouchers:
// open items and settlements per partner, the overdue groups, the filters of the dialog, and
// the printed body. Every figure is worked out by hand from the vouchers below.
#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/mailsform.h"
#include "reports/columnlayout.h"
#include "reports/letterrun.h"
#include "reports/letters.h"
#include "vouchers/browserlogic.h"
#include "vouchers/voucheroperationslogic.h"
#include "reports/listengine.h"
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "printing/designerframe.h"
#include "printing/reportparamsmenu.h"
#include "data/cegadatok.h"
#include "printing/listdesign.h"
#include "printing/reportparams.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/lateinterest.h"
#include "controls/dateedit.h"
#include "modaldialog.h"
#include "reports/bodyprinter.h"
#include "reports/headervariables.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "companyfixture.h"
#include "reportfixture.h"
#include "controls/maskededit.h"
#include "showactive.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

using namespace reports;

namespace {

QDate d(const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Types into `field` and leaves it with Enter.
void enter(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->clear();
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

struct Voucher {
    QString journal, number;
    QDate date, due;
    QString partner;
    QList<TBizonylatTetelRecord> lines;
    int year = 2025;
};

// A line that settles voucher `journal`/`number` of `year`, with its partner.
TBizonylatTetelRecord settles(const QString &debit, const QString &credit, qint64 forint, int year, const QString &journal,
                              const QString &number, const QString &partner)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.KAPCSEV = year;
    l.KAPCSNAPLO = journal;
    l.KAPCSBIZSZ = number;
    l.PARTNER = partner;
    return l;
}

// A line that settles voucher `journal`/`number` of 2025, with its partner.
TBizonylatTetelRecord payment(const QString &debit, const QString &credit, qint64 forint, const QString &journal,
                              const QString &number, const QString &partner)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.KAPCSEV = 2025;
    l.KAPCSNAPLO = journal;
    l.KAPCSBIZSZ = number;
    l.PARTNER = partner;
    return l;
}

TBizonylatTetelRecord line(const QString &debit, const QString &credit, qint64 forint, const QString &partner = {})
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.PARTNER = partner;
    return l;
}

bool store(VoucherFixture &f, const Voucher &in)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(in.year);
    h.NAPLOJEL = in.journal;
    h.BIZONYSZAM = in.number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = in.date;
    if (in.due.isValid()) h.FIZETHATAR = in.due;
    h.PARTNER = in.partner;
    h.SOROK_KONT = int16_t(in.lines.size());
    v.SetHeader(h);
    TKontirBuffer items;
    for (const auto &l : in.lines) items.Add(l);
    v.SetPostingLines(items);
    return v.Save(TPeriodLocks::Override);
}

// The partner rows as "code:HUFT/HUFK/HUFE" and each shown voucher as
// "  journal/number:SUMHUFT/SUMHUFK/SUMHUFE".
QStringList describe(TTolvarMemoryDataTable &t, bool onlyShown = true)
{
    QStringList out;
    auto amount = [](TTolvarMemoryDataTable *x, const char *n) {
        return x->FieldDataByName(QString::fromLatin1(n))->GetAsCurrency().toPlainString(0);
    };
    for (int row = 0; row < t.RowCount(); ++row) {
        t.SetRecNo(row);
        if (onlyShown && !t.FieldDataByName(QStringLiteral("MEGJELENITHETO"))->GetAsBoolean()) continue;
        out << QStringLiteral("%1:%2/%3/%4").arg(t.FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString(),
                                                 amount(&t, "HUFT"), amount(&t, "HUFK"), amount(&t, "HUFE"));
        TTolvarMemoryDataTable *v = t.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        for (int i = 0; v && i < v->RowCount(); ++i) {
            v->SetRecNo(i);
            if (onlyShown && !v->FieldDataByName(QStringLiteral("MEGJELENITHETO"))->GetAsBoolean()) continue;
            out << QStringLiteral("  %1/%2:%3/%4/%5")
                       .arg(v->FieldDataByName(QStringLiteral("NAPLOJEL"))->GetAsString(),
                            v->FieldDataByName(QStringLiteral("BIZONYSZAM"))->GetAsString(), amount(v, "SUMHUFT"),
                            amount(v, "SUMHUFK"), amount(v, "SUMHUFE"));
        }
    }
    return out;
}

// The partner analytics of an account over the fixture year.
TVSZAnalitikaParameter params(int account) { return partnerAnalyticsOfYear(account); }

const QStringList Template{"text=40;100;Left;#CEGNEV#", "#YPOS#=200", "%HEADERBAND%", "#YPOS#=+45",
                           "#DETAILBAND#", "%DETAILBAND%", "#/DETAILBAND#"};

// One text of a printed page: its x, y and text.
struct Text {
    int x = 0, y = 0;
    QString text;
};

} // namespace

class TestAnalytics : public QObject {
    Q_OBJECT

    // The year typed and left: the performance dates follow it.
    static void typeYear(TVSZAnalitikaSzuresFM &dlg, int year)
    {
        dlg.EvszamEdit->setFocus();
        dlg.EvszamEdit->selectAll();
        QTest::keyClicks(dlg.EvszamEdit, QString::number(year));
        QTest::keyClick(dlg.EvszamEdit, Qt::Key_Return);
    }

    std::unique_ptr<VoucherFixture> m_f;

    std::unique_ptr<TTolvarMemoryDataTable> collect(int kind, const TVSZAnalitikaParameter &p, int pass = 0,
                                                    TListaData *out = nullptr)
    {
        TListaData data;
        data.ListKind = kind;
        data.VSZAnalitika = p;
        TListQueryResult result;
        if (!RunListQuery(data, m_f->db(), result)) {
            qWarning() << result.error;
            return nullptr;
        }
        auto t = kind == KindSubcontractorAnalytics ? CollectSubcontractorAnalytics(data, result, m_f->db())
                                                    : CollectCustomerSupplierAnalytics(data, result, m_f->db(), pass);
        if (out) *out = data;
        return t;
    }

    // The analytics printed with the default layout of its list type: every text of every page.
    QList<Text> print(int kind, const TVSZAnalitikaParameter &p, TListaData *out = nullptr, const TListaFormatum *format = nullptr)
    {
        TListaData data;
        data.ListKind = kind;
        data.CompanyName = QStringLiteral("Minta Kft.");
        data.VSZAnalitika = p;
        data.ListFormat = format ? *format : AnalyticsDefaultFormat(kind, p.TIPUS);
        TListLanguages common;
        FillCommonListLanguages(common);
        TListPrinter printer;
        printer.CommonLanguages = &common;
        printer.LoadTemplate(Template, &data.ListFormat);
        TListQueryResult result;
        if (!RunListQuery(data, m_f->db(), result)) return {};
        std::unique_ptr<TTolvarMemoryDataTable> table;
        if (kind == KindSubcontractorAnalytics) table = CollectSubcontractorAnalytics(data, result, m_f->db());
        else if (!p.MORATORIUMOS) table = CollectCustomerSupplierAnalytics(data, result, m_f->db());
        TListBodyPrinter body(data, printer, result, common);
        TAnalyticsBody analytics(data, printer, body);
        analytics.Table = table.get();
        analytics.Collect = [&](int pass) { return CollectCustomerSupplierAnalytics(data, result, m_f->db(), pass); };
        body.State = TPageState();
        body.State.total = 1;
        body.StartPage(false);
        analytics.Print();
        QList<Text> texts;
        for (int i = 0; i < printer.Document.PageCount(); ++i)
            for (const QString &line : printer.Document.Page(i)) {
                if (!line.startsWith(QStringLiteral("text="))) continue;
                const QStringList parts = line.mid(5).split(u';');
                texts.append({parts.value(0).toInt(), parts.value(1).toInt(), parts.mid(3).join(u';')});
            }
        if (out) *out = data;
        return texts;
    }
    static int x(const TListaData &data, const char *column)
    {
        return data.ListFormat.Columns.value(data.ListFormat.ColumnIndex(QString::fromLatin1(column))).PrintPosition;
    }
    // The texts on the line of the first text `label`.
    static QStringList lineOf(const QList<Text> &texts, const QString &label, QList<Text> *found = nullptr)
    {
        int y = -1;
        for (const Text &t : texts)
            if (t.text == label) { y = t.y; break; }
        QStringList out;
        for (const Text &t : texts)
            if (t.y == y && t.text != label) {
                out << t.text;
                if (found) found->append(t);
            }
        return out;
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<VoucherFixture>();
        QVERIFY(m_f->opened);
        mvdata::CompanyDatabase &db = m_f->db();
        for (const auto &[code, name] : {std::pair{"ALFA", "Alfa Kft"}, {"BETA", "Béta Bt"}, {"GAMMA", "Gamma Zrt"}})
            QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", QString::fromLatin1(code)}, {"NEV", QString::fromUtf8(name)},
                            {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő u. 1."}}));
        // Customers on 311.
        const QList<Voucher> vouchers = {
            {"V", "1", d("2025-01-10"), d("2025-01-20"), "ALFA", {line("311", "911", 100000), line("311", "467", 27000)}},
            {"V", "2", d("2025-03-01"), d("2025-03-15"), "ALFA", {line("311", "911", 50000)}},
            {"V", "3", d("2025-08-20"), d("2025-09-01"), "BETA", {line("311", "911", 80000)}},
            {"B", "1", d("2025-02-15"), {}, {}, {payment("384", "311", 127000, "V", "1", "ALFA")}},
            {"B", "2", d("2025-04-10"), {}, {}, {payment("384", "311", 20000, "V", "2", "ALFA")}},
            // Pays an invoice that is not in the selection: listed under its partner alone.
            {"B", "3", d("2025-05-05"), {}, {}, {payment("384", "311", 15000, "V", "99", "BETA")}},
            // A general voucher on the customer account without a partner.
            {"VE", "1", d("2025-06-01"), {}, {}, {line("311", "911", 5000)}},
            // A supplier invoice on 454, paid partly inside and partly after the settlement range.
            {"SZ", "1", d("2025-02-01"), d("2025-02-15"), "ALFA", {line("51", "454", 100000)}},
            {"B", "4", d("2025-03-01"), {}, {}, {payment("454", "384", 60000, "SZ", "1", "ALFA")}},
            {"B", "5", d("2025-05-01"), {}, {}, {payment("454", "384", 40000, "SZ", "1", "ALFA")}},
            // Subcontracted work on 52: paid by a linked bank line, and paid in cash on the invoice.
            {"SZ", "2", d("2025-04-01"), d("2025-04-30"), "GAMMA", {line("52", "454", 1000), line("466", "454", 250)}},
            {"B", "6", d("2025-04-20"), {}, {}, {payment("454", "384", 1250, "SZ", "2", "GAMMA")}},
            {"SZ", "3", d("2025-06-10"), d("2025-06-10"), "GAMMA", {line("52", "454", 2000), line("454", "381", 2000)}},
        };
        for (const Voucher &v : vouchers) QVERIFY2(store(*m_f, v), qPrintable(v.journal + u'/' + v.number));
        fillYear2004();
    }
    void cleanupTestCase() { m_f.reset(); }

    // The optional date bounds of both partner dialogs keep what the user did with them: an
    // empty one entered shows the year's proposal (due and settlement dates the year's first
    // and last day, voucher dates January 1 of the year before and after), and passed through
    // with Tab or Shift+Tab it stays empty; Delete empties a typed date; a typed date is the
    // bound. The printed header names the same bounds.
    void dateBoundsKeepWhatWasTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("proposal");
        QTest::addColumn<QDate>("bound");
        struct F { const char *name; QDate proposal; };
        const F fields[] = {{"EDatum1Edit", d("2004-01-01")}, {"EDatum2Edit", d("2004-12-31")},
                            {"KiEDatum1Edit", d("2004-01-01")}, {"KiEDatum2Edit", d("2004-12-31")},
                            {"KDatum1Edit", d("2003-01-01")}, {"KDatum2Edit", d("2005-01-01")}};
        for (int kind : {int(KindPartnerAnalytics), int(KindSubcontractorAnalytics)})
            for (const F &f : fields)
                for (const char *keys : {"tab", "backtab", "delete", "type"})
                    QTest::addRow("%s %s %s", kind == KindPartnerAnalytics ? "customers" : "subcontractor", f.name, keys)
                        << kind << QString::fromLatin1(f.name) << QString::fromLatin1(keys) << f.proposal
                        << (qstrcmp(keys, "type") == 0 ? d("2004-03-15") : QDate());
    }
    void dateBoundsKeepWhatWasTyped()
    {
        QFETCH(int, kind); QFETCH(QString, field); QFETCH(QString, keys); QFETCH(QDate, proposal); QFETCH(QDate, bound);
        m_f->seam.clear();
        TListaData data;
        PrepareListData(data, kind, CompanyData());
        TVSZAnalitikaSzuresFM dlg(kind, data);
        QVERIFY(showActive(dlg));
        typeYear(dlg, 2004);
        enter(dlg.SzamlaszamEdit, kind == KindPartnerAnalytics ? QStringLiteral("311") : QStringLiteral("4543"));
        auto *e = dlg.findChild<TDateEdit *>(field);
        QVERIFY(e);
        e->setFocus();
        QVERIFY(e->hasFocus());
        QCOMPARE(e->AsDate(), proposal);
        if (keys == u"tab") {
            QTest::keyClick(e, Qt::Key_Tab);
        } else if (keys == u"backtab") {
            QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            e->setCursorPosition(0);
            QTest::keyClicks(e, QStringLiteral("20040315"));
            if (keys == u"delete") QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClick(e, Qt::Key_Tab);
        }
        QVERIFY(!e->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(DateGiven(e->AsDate()) ? e->AsDate() : QDate(), bound);
        dlg.Confirm();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));

        const TVSZAnalitikaParameter &p = data.VSZAnalitika;
        const QHash<QString, QDate> stored{{"EDatum1Edit", p.EDATUM1}, {"EDatum2Edit", p.EDATUM2},
                                           {"KiEDatum1Edit", p.KiEDATUM1}, {"KiEDatum2Edit", p.KiEDATUM2},
                                           {"KDatum1Edit", p.KDATUM1}, {"KDatum2Edit", p.KDATUM2}};
        for (auto it = stored.begin(); it != stored.end(); ++it)
            QCOMPARE(DateGiven(it.value()) ? it.value() : QDate(), it.key() == field ? bound : QDate());
        // The header: "2004. 03. 15. - " for a start, " - 2004. 03. 15." for an end, nothing
        // for no bound.
        const QString name = field.startsWith(u'E') ? QStringLiteral("EDATUM")
                             : field.startsWith(QStringLiteral("Ki")) ? QStringLiteral("KIEDATUM")
                                                                      : QStringLiteral("KDATUM");
        const THeaderVariables header = FillHeaderVariables(data, THeaderContext());
        const QStringList texts = header.HeaderValues.filter(QStringLiteral("#SZURO_%1#=").arg(name));
        if (!bound.isValid()) {
            QCOMPARE(texts, QStringList());
        } else {
            const bool start = field.contains(u'1');
            QCOMPARE(texts, QStringList(QStringLiteral("#SZURO_%1#=").arg(name)
                                        + (start ? QStringLiteral("2004. 03. 15. - ") : QStringLiteral(" - 2004. 03. 15."))));
        }
    }

    // A typed bound the dialog cannot read is said before the list runs or is exported, the
    // dialog staying open.
    void unreadableBoundIsSaid_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::newRow("list (PgDn)") << false;
        QTest::newRow("export (F11)") << true;
    }
    void unreadableBoundIsSaid()
    {
        QFETCH(bool, exporting);
        m_f->seam.clear();
        TListaData data;
        PrepareListData(data, KindPartnerAnalytics, CompanyData());
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        dlg.KiEDatum2Edit->setFocus();
        dlg.KiEDatum2Edit->setCursorPosition(0);
        QTest::keyClicks(dlg.KiEDatum2Edit, QStringLiteral("20040231"));
        if (exporting) {
            // Were the list exported, its dialog would open: it is noted and closed.
            bool exportOpened = false;
            QTimer watch;
            watch.setInterval(20);
            connect(&watch, &QTimer::timeout, this, [&] {
                if (auto *e = dynamic_cast<TExportFM *>(QApplication::activeModalWidget())) {
                    exportOpened = true;
                    e->reject();
                }
            });
            watch.start();
            QTest::keyClick(dlg.KiEDatum2Edit, Qt::Key_F11);
            watch.stop();
            QVERIFY(!exportOpened);
        } else {
            dlg.Confirm();
        }
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != int(QDialog::Accepted));
        QVERIFY(!m_f->seam.messages.isEmpty());
        QVERIFY2(m_f->seam.messages.constLast().text.contains(QStringLiteral("Hibás dátumot adott meg!")),
                 qPrintable(m_f->seam.messages.constLast().text));
    }

private:
    // The year 2004 of four partners, worked by hand (every figure below comes from here).
    //
    // Customers on 311 (Első Vevő Kft VEVO1, Második Vevő Bt VEVO2):
    //   V/1 VEVO1 127 000 (100 000 + 27 000 VAT), due 01-25, paid by B/1 on 02-10: settled, 16 days late.
    //   V/2 VEVO1 50 000 paid 20 000 by B/2; by keys: B/2 reversed, V/2 reversed, B/2's reversal taken
    //       back: refused (it would pay a reversed invoice). Both stay reversed: nothing counts.
    //   V/3 VEVO1 35 000 paid 20 000 by B/3; V/3 reversed in books from before the guard, B/3 live:
    //       B/3 is its own item, credit 20 000.
    //   V/5 VEVO2 10 000 paid by B/5; B/5 reversed, V/5 deleted, B/5's reversal taken back: refused.
    //   V/6 VEVO1 60 000 open.   V/7 VEVO2 80 000 paid 30 000 by B/7 (reversing V/7 is refused).
    //   B/4 VEVO2 pays 15 000 of V/98, never stored (a deleted invoice with a live payment).
    //   K/1 (compensation) VEVO2: 12 000 of 2003/V/77 off 311 against SZ/3 on 454.
    //   B/6 VEVO2 pays 8 000 of 2003/V/78 (a bank line beside the compensation).
    //   Ledger of 311: VEVO1 debit 127 000 + 60 000 = 187 000, credit 127 000 + 20 000 = 147 000,
    //   balance 40 000; VEVO2 debit 80 000, credit 30 000 + 15 000 + 12 000 + 8 000 = 65 000,
    //   balance 15 000.
    // Suppliers on 454 (the range 454..45499999 holds 4543 too):
    //   SZ/1 Szállító Zrt 254 000 (200 000 + 54 000 VAT), paid by B/8; SZ/2 40 000 open;
    //   SZ/3 VEVO2 12 000, settled by K/1. Ledger: SZALL1 credit 294 000, debit 254 000: 40 000;
    //   VEVO2 12 000 - 12 000 = 0.
    // Subcontractor on 4543 (kind 8): SZ/4 Alvállalkozó Kft 500 000 + 135 000 VAT = 635 000
    //   owed, 300 000 paid by B/9: net 500 000, gross 635 000, settled 300 000, balance 335 000.
    void fillYear2004()
    {
        mvdata::CompanyDatabase &db = m_f->db();
        for (const auto &[code, name] : {std::pair{"VEVO1", "Első Vevő Kft"}, {"VEVO2", "Második Vevő Bt"},
                                         {"SZALL1", "Szállító Zrt"}, {"ALV1", "Alvállalkozó Kft"}})
            QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", QString::fromLatin1(code)}, {"NEV", QString::fromUtf8(name)},
                            {"SZEKIRSZ", "6720"}, {"SZEKVAROS", "Szeged"}, {"SZEKCIM", "Kárász u. 5."}}));
        auto day = [](int m, int dd) { return QDate(2004, m, dd); };
        auto pay = [](const QString &debit, const QString &credit, qint64 forint, const QString &number,
                      const QString &partner, const QString &journal = QStringLiteral("V"), int year = 2004) {
            return settles(debit, credit, forint, year, journal, number, partner);
        };
        const QList<Voucher> vouchers = {
            {"V", "1", day(1, 10), day(1, 25), "VEVO1", {line("311", "911", 100000), line("311", "467", 27000)}, 2004},
            {"B", "1", day(2, 10), {}, {}, {pay("384", "311", 127000, "1", "VEVO1")}, 2004},
            {"V", "2", day(3, 1), day(3, 16), "VEVO1", {line("311", "911", 50000)}, 2004},
            {"B", "2", day(3, 20), {}, {}, {pay("384", "311", 20000, "2", "VEVO1")}, 2004},
            {"V", "3", day(4, 1), day(4, 15), "VEVO1", {line("311", "911", 35000)}, 2004},
            {"B", "3", day(4, 10), {}, {}, {pay("384", "311", 20000, "3", "VEVO1")}, 2004},
            {"V", "5", day(5, 1), day(5, 15), "VEVO2", {line("311", "911", 10000)}, 2004},
            {"B", "5", day(5, 10), {}, {}, {pay("384", "311", 10000, "5", "VEVO2")}, 2004},
            {"V", "6", day(9, 1), day(9, 16), "VEVO1", {line("311", "911", 60000)}, 2004},
            {"V", "7", day(10, 1), day(10, 31), "VEVO2", {line("311", "911", 80000)}, 2004},
            {"B", "7", day(11, 10), {}, {}, {pay("384", "311", 30000, "7", "VEVO2")}, 2004},
            {"B", "4", day(5, 5), {}, {}, {pay("384", "311", 15000, "98", "VEVO2")}, 2004},
            {"K", "1", day(6, 30), {}, {},
             {pay("366", "311", 12000, "77", "VEVO2", "V", 2003), pay("454", "366", 12000, "3", "VEVO2", "SZ")}, 2004},
            {"B", "6", day(7, 15), {}, {}, {pay("384", "311", 8000, "78", "VEVO2", "V", 2003)}, 2004},
            {"SZ", "1", day(2, 1), day(2, 20), "SZALL1", {line("51", "454", 200000), line("466", "454", 54000)}, 2004},
            {"B", "8", day(3, 1), {}, {}, {pay("454", "384", 254000, "1", "SZALL1", "SZ")}, 2004},
            {"SZ", "2", day(5, 1), day(5, 31), "SZALL1", {line("51", "454", 40000)}, 2004},
            {"SZ", "3", day(6, 1), day(6, 30), "VEVO2", {line("51", "454", 12000)}, 2004},
            {"SZ", "4", day(7, 1), day(7, 31), "ALV1", {line("529", "4543", 500000), line("466", "4543", 135000)}, 2004},
            {"B", "9", day(8, 5), {}, {}, {pay("4543", "384", 300000, "4", "ALV1", "SZ")}, 2004},
        };
        for (const Voucher &v : vouchers) QVERIFY2(store(*m_f, v), qPrintable(v.journal + u'/' + v.number));
        // Books from before the guard: V/3 reversed while B/3 pays it.
        QVERIFY(db.exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=1 WHERE EV=2004 AND NAPLOJEL='V' AND BIZONYSZAM='3'")));

        // By keys, each after its yes/no question.
        using namespace vouchers;
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        auto row = [](const char *journal, const char *number) {
            BrowserRow r;
            r.header.EV = 2004;
            r.header.NAPLOJEL = QString::fromLatin1(journal);
            r.header.BIZONYSZAM = QString::fromLatin1(number);
            return r;
        };
        mvdata::Table &heads = m_f->gear.DB_BizFej;
        const bool physical = CompanyData().FizikaiTorles;
        CompanyData().FizikaiTorles = true;
        m_f->seam.clear();
        m_f->seam.messageAnswers << mv::mrYes << mv::mrYes;
        QVERIFY(BrowserReverse(ops, heads, row("B", "2")));
        QVERIFY(BrowserReverse(ops, heads, row("V", "2")));
        QVERIFY(!BrowserReverse(ops, heads, row("B", "2")));   // refused before any question
        m_f->seam.messageAnswers << mv::mrYes << mv::mrYes;
        QVERIFY(BrowserReverse(ops, heads, row("B", "5")));
        QVERIFY(BrowserDelete(ops, heads, row("V", "5")));
        QVERIFY(!BrowserReverse(ops, heads, row("B", "5")));
        QVERIFY(!BrowserReverse(ops, heads, row("V", "7")));
        QVERIFY(!BrowserDelete(ops, heads, row("V", "7")));
        // The operation itself reads the books again: called past the browser's test, it
        // refuses too.
        QVERIFY(heads.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("V"), QStringLiteral("7")}));
        QVERIFY(!ops.StornoOrDeleteVoucher(heads, true));
        CompanyData().FizikaiTorles = physical;
        QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{2012, 2012, 2027, 2012, 2013, 2027, 2027, 2027, 2027}));
        const auto &m = m_f->seam.messages;
        QVERIFY2(m[2].text.contains(QStringLiteral("A 2004/B/2 bizonylat a stornózott 2004/V/2 bizonylatot")), qPrintable(m[2].text));
        QVERIFY2(m[5].text.contains(QStringLiteral("A 2004/B/5 bizonylat a törölt 2004/V/5 bizonylatot")), qPrintable(m[5].text));
        QVERIFY2(m[6].text.contains(QStringLiteral("A 2004/V/7 bizonylatot a 2004/B/7 bizonylat")), qPrintable(m[6].text));
        QVERIFY(m[7].text.contains(QStringLiteral("2004/B/7")));
        QCOMPARE(m_f->count("BizonylatFej", "EV=2004 AND STORNO=1"), 4);   // B/2, V/2, V/3, B/5
        QCOMPARE(m_f->count("BizonylatFej", "EV=2004 AND NAPLOJEL='V' AND BIZONYSZAM='5'"), 0);
    }

    static TVSZAnalitikaParameter params2004(int account)
    {
        TVSZAnalitikaParameter p = params(account);
        p.EV = 2004;
        p.TDATUM1 = d("2004-01-01");
        p.TDATUM2 = d("2004-12-31");
        p.MORATORIUMDATUM = d("2004-12-31");
        return p;
    }

private slots:
    // The customers and suppliers of the year: reversed, deleted and outside vouchers' live
    // payments and the compensation each their own item; every partner's balance its ledger's.
    void yearAnalytics_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("customers 311") << 311
            << QStringList({"VEVO1:187000/147000/40000", "  V/1:127000/127000/0", "  V/6:60000/0/60000", "  B/3:0/20000/-20000",
                            "VEVO2:80000/65000/15000", "  V/7:80000/30000/50000", "  K/1:0/12000/-12000",
                            "  B/6:0/8000/-8000", "  B/4:0/15000/-15000"});
        QTest::newRow("suppliers 454") << 454
            << QStringList({"ALV1:300000/635000/335000", "  SZ/4:300000/635000/335000", "VEVO2:12000/12000/0",
                            "  SZ/3:12000/12000/0", "SZALL1:254000/294000/40000", "  SZ/1:254000/254000/0",
                            "  SZ/2:0/40000/40000"});
    }
    void yearAnalytics()
    {
        QFETCH(int, account);
        QFETCH(QStringList, rows);
        auto t = collect(KindPartnerAnalytics, params2004(account));
        QVERIFY(t);
        QCOMPARE(describe(*t), rows);
    }

    // Printed and exported, the same figures: the partner totals and the list total.
    void yearAnalyticsPrintedAndExported()
    {
        TVSZAnalitikaParameter p = params2004(311);
        const QList<Text> texts = print(KindPartnerAnalytics, p);
        QCOMPARE(lineOf(texts, QStringLiteral("Partner összesen:")), QStringList({"187.000,00", "147.000,00", "40.000,00"}));
        // 187 000 + 80 000; 147 000 + 65 000; 40 000 + 15 000.
        QCOMPARE(lineOf(texts, QStringLiteral("Összesen:")), QStringList({"267.000,00", "212.000,00", "55.000,00"}));

        p.TIPUS = 3;
        TListaData data;
        auto t = collect(KindPartnerAnalytics, p, 0, &data);
        QVERIFY(t);
        data.ListFormat = AnalyticsDefaultFormat(KindPartnerAnalytics, 3);
        auto exported = AnalyticsExportTable(*t, data);
        QVERIFY(exported);
        QStringList got;
        for (int r = 0; r < exported->RowCount(); ++r) {
            exported->SetRecNo(r);
            QStringList cells;
            for (const char *f : {"PARTNERKOD", "S_HUFT", "S_HUFK", "S_HUFE"})
                cells << exported->FieldDataByName(QString::fromLatin1(f))->GetAsString();
            got << cells.join(u' ');
        }
        QCOMPARE(got, QStringList({"VEVO1 187000 147000 40000", "VEVO2 80000 65000 15000"}));
    }

    // The subcontractor's invoice, listed on its own account (kind 8) or on the cost account
    // of the work: what it owes on the subcontractor account, what is paid of it. On the cost
    // account the net is the 500 000 debited there; on the subcontractor account the 635 000
    // owed less the 135 000 deductible VAT.
    void yearSubcontractor_data()
    {
        QTest::addColumn<int>("account");
        QTest::newRow("subcontractor account 4543") << 4543;
        QTest::newRow("cost account 529") << 529;
    }
    void yearSubcontractor()
    {
        QFETCH(int, account);
        auto t = collect(KindSubcontractorAnalytics, params2004(account));
        QVERIFY(t);
        QCOMPARE(t->RowCount(), 1);
        t->SetRecNo(0);
        QStringList amounts;
        for (const char *n : {"NETTO", "BRUTTO", "KIEGYENLITETT", "EGYENLEG"})
            amounts << t->FieldDataByName(QString::fromLatin1(n))->GetAsCurrency().toPlainString(0);
        QCOMPARE(t->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString(), QStringLiteral("ALV1"));
        QCOMPARE(amounts.join(u'/'), QStringLiteral("500000/635000/300000/335000"));
        QCOMPARE(lineOf(print(KindSubcontractorAnalytics, params2004(account)), QStringLiteral("Összesen:")),
                 QStringList({"500.000,00", "635.000,00", "300.000,00", "335.000,00"}));
    }

    // The letters of the year: the balance VEVO1 is asked to confirm is its ledger's 40 000
    // (V/6 60 000 open, B/3 paying 20 000 of the reversed V/3); the late interest of V/1.
    void yearLetters()
    {
        TVSZAnalitikaParameter p = params2004(311);
        p.CSAKKIEGYENLITETLEN = true;
        auto open = collect(KindPartnerAnalytics, p);
        QVERIFY(open);
        TLetterSource source;
        source.table = open.get();
        source.kind = LetterBalance;
        source.summaryLevel = 2;
        source.format = AnalyticsDefaultFormat(KindPartnerAnalytics, 2);
        TLetterBlock balance = LetterDataBlock(source, 0);
        QVERIFY(balance.lines.size() >= 2);
        QCOMPARE(balance.lines.constLast().cells.mid(balance.lines.constLast().cells.size() - 3),
                 QStringList({"60.000,00", "20.000,00", "40.000,00"}));

        // Late interest of V/1: 127 000 due 2004-01-25, paid 2004-02-10, charged from the due
        // date to the day before the payment, at 5% from January 1, 7% from February 1 and
        // 7.5% from February 5, over 365 days a year:
        //   01-25..01-31  7 days  127 000 x 7 x 5% / 365   = 121,7808 -> 121,78
        //   02-01..02-04  4 days  127 000 x 4 x 7% / 365   =  97,4247 ->  97,42
        //   02-05..02-09  5 days  127 000 x 5 x 7,5% / 365 = 130,4795 -> 130,48 (cut: 130,47)
        //   total 349,6850 -> 349,69 (the printed lines add up to 349,68).
        p.CSAKKIEGYENLITETLEN = false;
        auto all = collect(KindPartnerAnalytics, p);
        QVERIFY(all);
        source.table = all.get();
        source.kind = LetterLateInterest;
        source.rates.Add(d("2004-01-01"), Money::fromInt(5));
        source.rates.Add(d("2004-02-01"), Money::fromInt(7));
        source.rates.Add(d("2004-02-05"), Money::fromUnits(75000));
        source.settings.minDaysLate = 5;
        source.settings.letterDate = d("2005-01-15");
        QCOMPARE(LetterPartnerRows(source), QVector<int>{0});
        const TLetterBlock interest = LetterDataBlock(source, 0);
        QStringList lines;
        for (const TLetterLine &l : interest.lines) lines << l.cells.join(u'|');
        QCOMPARE(lines.mid(1), QStringList({"1|127.000,00|2004.01.25. - 2004.01.31.|7 nap|5%|121,78|",
                                            "|127.000,00|2004.02.01. - 2004.02.04.|4 nap|7%|97,42|",
                                            "|127.000,00|2004.02.05. - 2004.02.09.|5 nap|7,5%|130,48|", "",
                                            "||||Összesen:|349,69"}));
        QCOMPARE(interest.totalInterest, Money::fromUnits(3496850));
    }

    // Random books of 2003: invoices, payments and compensations (each settling an invoice of
    // its partner, in any state), reversals, their taking back and deletions, done without the
    // browser's guard as older books may hold them. After every few steps each partner's
    // balance in the analytics equals the model's ledger: the live lines on 311 of its vouchers.
    void openBalanceFollowsLedger_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {7u, 62u, 2027u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void openBalanceFollowsLedger()
    {
        QFETCH(quint32, seed);
        mvdata::CompanyDatabase &db = m_f->db();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE EV=2003")));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.BizonylatFej WHERE EV=2003")));
        struct Model {
            QString journal, number, partner;
            qint64 onAccount = 0;   // debit minus credit on 311
            bool live = true, stored = true;
        };
        QVector<Model> books;
        QVector<int> invoices;
        const QStringList partners{"VEVO1", "VEVO2", "SZALL1"};
        QRandomGenerator rnd(seed);
        auto someDay = [&] { return QDate(2003, 1, 1).addDays(rnd.bounded(365)); };
        auto stored = [&](bool wantLive) {
            QVector<int> out;
            for (int i = 0; i < books.size(); ++i)
                if (books[i].stored && books[i].live == wantLive) out << i;
            return out;
        };
        auto key = [](const Model &m) {
            return QStringLiteral("EV=2003 AND NAPLOJEL='%1' AND BIZONYSZAM='%2'").arg(m.journal, m.number);
        };
        for (int step = 1; step <= 60; ++step) {
            const int op = invoices.isEmpty() ? 0 : int(rnd.bounded(6));
            if (op == 0) {
                Model m{QStringLiteral("V"), QStringLiteral("P%1").arg(step), partners[rnd.bounded(partners.size())],
                        qint64(rnd.bounded(1, 100)) * 1000};
                QVERIFY(store(*m_f, {m.journal, m.number, someDay(), someDay(), m.partner,
                                     {line("311", "911", m.onAccount)}, 2003}));
                invoices << books.size();
                books << m;
            } else if (op <= 2) {
                // A bank payment or a compensation of an invoice, whatever became of it.
                const Model &inv = books[invoices[rnd.bounded(invoices.size())]];
                const bool bank = op == 1;
                const qint64 amount = qint64(rnd.bounded(1, 60)) * 1000;
                Model m{bank ? QStringLiteral("B") : QStringLiteral("K"), QStringLiteral("P%1").arg(step), inv.partner, -amount};
                // The store refuses a new payment of a reversed invoice, but books kept before that
                // rule may hold one: the invoice is live while the payment is stored, then reversed
                // again as it was.
                const bool reversed = inv.stored && !inv.live;
                if (reversed) QVERIFY(db.exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=0 WHERE ") + key(inv)));
                QVERIFY(store(*m_f, {m.journal, m.number, someDay(), {}, {},
                                     {settles(bank ? "384" : "366", "311", amount, 2003, inv.journal, inv.number, inv.partner)},
                                     2003}));
                if (reversed) QVERIFY(db.exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=1 WHERE ") + key(inv)));
                books << m;
            } else if (op == 3 || op == 4) {
                // A reversal, or one taken back.
                const QVector<int> candidates = stored(op == 3);
                if (candidates.isEmpty()) continue;
                Model &m = books[candidates[rnd.bounded(candidates.size())]];
                m.live = !m.live;
                QVERIFY(db.exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=%1 WHERE ").arg(m.live ? 0 : 1) + key(m)));
            } else {
                const QVector<int> candidates = stored(rnd.bounded(2) == 0);
                if (candidates.isEmpty()) continue;
                Model &m = books[candidates[rnd.bounded(candidates.size())]];
                m.stored = false;
                QVERIFY(db.exec(QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE ") + key(m)));
                QVERIFY(db.exec(QStringLiteral("DELETE FROM main.BizonylatFej WHERE ") + key(m)));
            }
            if (step % 5 != 0) continue;
            QMap<QString, qint64> ledger;
            for (const Model &m : books)
                if (m.stored && m.live) ledger[m.partner] += m.onAccount;
            TVSZAnalitikaParameter p = params2004(311);
            p.EV = 2003;
            p.TDATUM1 = d("2003-01-01");
            p.TDATUM2 = d("2003-12-31");
            auto t = collect(KindPartnerAnalytics, p);
            QVERIFY(t);
            QMap<QString, qint64> listed;
            for (int r = 0; r < t->RowCount(); ++r) {
                t->SetRecNo(r);
                listed[t->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString()] +=
                    t->FieldDataByName(QStringLiteral("HUFE"))->GetAsCurrency().wholePart();
            }
            for (const QString &partner : partners)
                QVERIFY2(listed.value(partner) == ledger.value(partner),
                         qPrintable(QStringLiteral("step %1, %2: listed %3, ledger %4")
                                        .arg(step).arg(partner).arg(listed.value(partner)).arg(ledger.value(partner))));
        }
    }

    // Voucher balances: each invoice with its linked payments, a payment of an invoice outside
    // the selection as its own row, the items without partner under an empty code.
    void customerBalances()
    {
        auto t = collect(KindPartnerAnalytics, params(311));
        QVERIFY(t);
        QCOMPARE(describe(*t), QStringList({":5000/0/5000", "  VE/1:5000/0/5000",
                                            "ALFA:177000/147000/30000", "  V/1:127000/127000/0", "  V/2:50000/20000/30000",
                                            "BETA:80000/15000/65000", "  V/3:80000/0/80000", "  B/3:0/15000/-15000"}));
        QCOMPARE(t->DisplayableCount, 3);
        // V/1 is settled by its payment: the payment's date is its settlement date.
        t->SetRecNo(1);
        TTolvarMemoryDataTable *v = t->DetailTableByName(QStringLiteral("BIZONYLATOK"));
        v->SetRecNo(0);
        QCOMPARE(v->FieldDataByName(QStringLiteral("KIEGYDATUM"))->GetAsDate(), d("2025-02-15"));
        QCOMPARE(v->DetailTableByName(QStringLiteral("KIEGYENLITESEK"))->RowCount(), 1);
        v->SetRecNo(1);
        QCOMPARE(v->FieldDataByName(QStringLiteral("KIEGYDATUM"))->GetAsDateTime(), 0.0);   // no settlement date
    }

    // A euro invoice paid in forints: V/E1 of 1 300 000 Ft = 3 366,21 EUR, paid by 400 000 Ft.
    // Its forint balance is 1 300 000 - 400 000 = 900 000; a currency balance would add the
    // 400 000 forints to the euros, so the invoice's currency totals are left out, and so are
    // the partner's, which would otherwise stand for E2 alone. A euro invoice of the same partner paid in
    // euros (V/E2, 390 000 Ft = 1 000 EUR, 100 EUR paid = 39 000 Ft) keeps its own: 900 EUR open.
    void forintPaymentOfACurrencyInvoice()
    {
        VoucherFixture g;
        QVERIFY(g.opened);
        QVERIFY(addRow(g.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "DEVI"}, {"NEV", "Deviza Kft"}}));
        auto euro = [](TBizonylatTetelRecord l, const char *units) {
            l.DEVIZANEM = l.DEVIZANEM2 = QStringLiteral("EUR");
            Money m;
            Money::parse(QString::fromLatin1(units), &m);
            l.DEVIZAOSSZ = l.DEVIZAOSZ2 = m;
            return l;
        };
        const QList<Voucher> vouchers = {
            {"V", "E1", d("2025-03-01"), d("2025-03-31"), "DEVI", {euro(line("311", "911", 1300000), "3366.21")}},
            {"B", "E1", d("2025-03-20"), {}, {}, {payment("384", "311", 400000, "V", "E1", "DEVI")}},
            {"V", "E2", d("2025-04-01"), d("2025-04-30"), "DEVI", {euro(line("311", "911", 390000), "1000")}},
            {"B", "E2", d("2025-04-20"), {}, {}, {euro(payment("384", "311", 39000, "V", "E2", "DEVI"), "100")}},
        };
        for (const Voucher &v : vouchers) QVERIFY2(store(g, v), qPrintable(v.journal + u'/' + v.number));
        TListaData data;
        data.ListKind = KindPartnerAnalytics;
        data.VSZAnalitika = params(311);
        TListQueryResult result;
        QVERIFY2(RunListQuery(data, g.db(), result), qPrintable(result.error));
        auto t = CollectCustomerSupplierAnalytics(data, result, g.db());
        QVERIFY(t);
        auto text = [](TTolvarMemoryDataTable *x, const char *n) { return x->FieldDataByName(QString::fromLatin1(n))->GetAsString(); };
        auto money = [](TTolvarMemoryDataTable *x, const char *n) {
            return x->FieldDataByName(QString::fromLatin1(n))->GetAsCurrency().toPlainString(2);
        };
        QCOMPARE(t->RowCount(), 1);
        t->SetRecNo(0);
        TTolvarMemoryDataTable *v = t->DetailTableByName(QStringLiteral("BIZONYLATOK"));
        QVERIFY(v);
        QCOMPARE(v->RowCount(), 2);
        v->SetRecNo(0);
        QCOMPARE(text(v, "BIZONYSZAM"), QStringLiteral("E1"));
        QCOMPARE(money(v, "SUMHUFE"), QStringLiteral("900000.00"));
        for (const char *n : {"S_SUMDEVT", "S_SUMDEVK", "S_SUMDEVE"}) QCOMPARE(text(v, n), QString());
        QCOMPARE(money(v, "SUMDEVE"), QStringLiteral("0.00"));
        v->SetRecNo(1);
        QCOMPARE(text(v, "BIZONYSZAM"), QStringLiteral("E2"));
        QCOMPARE(money(v, "SUMDEVE"), QStringLiteral("900.00"));
        QVERIFY2(text(v, "S_SUMDEVE").endsWith(QStringLiteral(" EUR")), qPrintable(text(v, "S_SUMDEVE")));
        // The partner: forints 1 690 000 - 439 000 = 1 251 000; no currency total.
        QCOMPARE(money(t.get(), "HUFE"), QStringLiteral("1251000.00"));
        for (const char *n : {"S_DEVT", "S_DEVK", "S_DEVE"}) QCOMPARE(text(t.get(), n), QString());

        // Exported in the currency layout, E1's currency cells are empty as in print, not
        // zeros; E2's carry 1 000 invoiced, 100 paid and 900 open.
        TListDesign design;
        design.LoadDefinition(AnalyticsColumnDefinition(KindPartnerAnalytics, 2));
        QVERIFY(SwapCurrencyColumns(design, KindPartnerAnalytics, 2, true));
        data.ListFormat = design.ListFormat();
        QTemporaryDir dir;
        for (const int format : {int(ekCSV), int(ekHTML)}) {
            const QString file = dir.filePath(format == ekCSV ? QStringLiteral("a.csv") : QStringLiteral("a.htm"));
            TExportOptions o;
            o.Kind = format;
            QString error;
            QVERIFY2(ExportList(data, g.db(), o, file, &error), qPrintable(error));
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QString body = QString::fromUtf8(in.readAll());
            QList<QStringList> rows;
            if (format == ekCSV) {
                for (const QString &l : body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) rows << l.split(u';');
            } else {
                static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"), QRegularExpression::DotMatchesEverythingOption);
                static const QRegularExpression cell(QStringLiteral("<TD>(.*?)</TD>"), QRegularExpression::DotMatchesEverythingOption);
                for (auto r = row.globalMatch(body); r.hasNext();) {
                    QStringList cells;
                    for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) cells << c.next().captured(1);
                    rows << cells;
                }
            }
            QCOMPARE(rows.size(), 3);
            for (const QString &title : rows[0].mid(rows[0].size() - 3))
                QVERIFY2(title.endsWith(QStringLiteral("dev.össz.")), qPrintable(rows[0].join(u'|')));
            QVERIFY2(rows[1].contains(QStringLiteral("E1")), qPrintable(rows[1].join(u'|')));
            QCOMPARE(rows[1].mid(rows[1].size() - 3), QStringList({"", "", ""}));
            QVERIFY2(rows[2].contains(QStringLiteral("E2")), qPrintable(rows[2].join(u'|')));
            QCOMPARE(rows[2].mid(rows[2].size() - 3), QStringList({"1000.00", "100.00", "900.00"}));
        }
    }

    // Only the open items: the settled invoice is hidden and the partner totals leave it out.
    void onlyOpenItems()
    {
        TVSZAnalitikaParameter p = params(311);
        p.CSAKKIEGYENLITETLEN = true;
        auto t = collect(KindPartnerAnalytics, p);
        QVERIFY(t);
        QCOMPARE(describe(*t), QStringList({":5000/0/5000", "  VE/1:5000/0/5000", "ALFA:50000/20000/30000",
                                            "  V/2:50000/20000/30000", "BETA:80000/15000/65000", "  V/3:80000/0/80000",
                                            "  B/3:0/15000/-15000"}));
    }

    // Aging at 2025-12-31 with 90/180/365 days: V/2 (due 03-15, 291 days) is group 2, V/3
    // (due 09-01, 121 days) group 1; each pass shows only its group's vouchers and partners.
    void agingPasses_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("groups");   // ALFA's bits: its vouchers shown in the pass
        QTest::newRow("over 90") << 1 << QStringList{"BETA:80000/0/80000", "  V/3:80000/0/80000"} << 0;
        QTest::newRow("over 180") << 2 << QStringList{"ALFA:50000/20000/30000", "  V/2:50000/20000/30000"} << 2;
        QTest::newRow("over 365") << 3 << QStringList{} << 0;
    }
    void agingPasses()
    {
        QFETCH(int, pass); QFETCH(QStringList, shown); QFETCH(int, groups);
        TVSZAnalitikaParameter p = params(311);
        p.CSAKKIEGYENLITETLEN = true;
        p.MORATORIUMOS = true;
        auto t = collect(KindPartnerAnalytics, p, pass);
        QVERIFY(t);
        QCOMPARE(describe(*t), shown);
        QCOMPARE(t->DisplayableCount, int(shown.size() / 2));
        t->SetRecNo(1);
        QCOMPARE(t->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString(), QStringLiteral("ALFA"));
        QCOMPARE(t->FieldDataByName(QStringLiteral("MORATORIUMCSOPORT"))->GetAsInteger(), groups);
    }

    // Debt bounds in forints: only the open balances from 30 000 to 70 000.
    void amountBounds()
    {
        TVSZAnalitikaParameter p = params(311);
        p.CSAKKIEGYENLITETLEN = true;
        p.OSSZEG1 = Money::fromInt(30000);
        p.OSSZEG2 = Money::fromInt(70000);
        auto t = collect(KindPartnerAnalytics, p);
        QVERIFY(t);
        QCOMPARE(describe(*t), QStringList({"ALFA:50000/20000/30000", "  V/2:50000/20000/30000"}));
    }

    // A supplier account counts credit minus debit; the payment after the settlement range
    // still completes the settlement, and the invoice's settlement date is the last payment
    // inside the range.
    void supplierPaidAcrossTheRange()
    {
        TVSZAnalitikaParameter p = params(454);
        p.KiEDATUM1 = d("2025-01-01");
        p.KiEDATUM2 = d("2025-03-31");
        TListaData data;
        auto t = collect(KindPartnerAnalytics, p, 0, &data);
        QVERIFY(t);
        QCOMPARE(data.VSZAnalitika.SZAMLAJELLEG, 2);
        QStringList shown = describe(*t);
        QVERIFY2(shown.contains(QStringLiteral("  SZ/1:60000/100000/40000")), qPrintable(shown.join(u'|')));
        for (int row = 0; row < t->RowCount(); ++row) {
            t->SetRecNo(row);
            if (t->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString() != u"ALFA") continue;
            TTolvarMemoryDataTable *v = t->DetailTableByName(QStringLiteral("BIZONYLATOK"));
            v->SetRecNo(0);
            QCOMPARE(v->FieldDataByName(QStringLiteral("KIEGYDATUM"))->GetAsDate(), d("2025-03-01"));
            QCOMPARE(v->FieldDataByName(QStringLiteral("TULIKIEGYDATUM"))->GetAsDate(), d("2025-05-01"));
            QCOMPARE(v->DetailTableByName(QStringLiteral("KIEGYENLITESEK"))->RowCount(), 1);
        }
    }

    // Subcontracted work: the linked bank payment and the cash line of the invoice itself
    // both settle the gross amount.
    void subcontractorVouchers()
    {
        auto t = collect(KindSubcontractorAnalytics, params(52));
        QVERIFY(t);
        QCOMPARE(t->RowCount(), 1);
        t->SetRecNo(0);
        auto amounts = [](TTolvarMemoryDataTable *x) {
            QStringList out;
            for (const char *n : {"NETTO", "BRUTTO", "KIEGYENLITETT", "EGYENLEG"})
                out << x->FieldDataByName(QString::fromLatin1(n))->GetAsCurrency().toPlainString(0);
            return out.join(u'/');
        };
        QCOMPARE(t->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString(), QStringLiteral("GAMMA"));
        QCOMPARE(amounts(t.get()), QStringLiteral("3000/3250/3250/0"));
        TTolvarMemoryDataTable *v = t->DetailTableByName(QStringLiteral("BIZONYLATOK"));
        QCOMPARE(v->RowCount(), 2);
        v->SetRecNo(0);
        QCOMPARE(amounts(v), QStringLiteral("1000/1250/1250/0"));
        QCOMPARE(v->FieldDataByName(QStringLiteral("KIEGYDATUM"))->GetAsDate(), d("2025-04-20"));
        v->SetRecNo(1);
        QCOMPARE(amounts(v), QStringLiteral("2000/2000/2000/0"));
        QCOMPARE(v->FieldDataByName(QStringLiteral("KIEGYDATUM"))->GetAsDate(), d("2025-06-10"));
        QCOMPARE(t->DisplayableCount, 1);
    }

    // Voucher balances printed: a heading per partner with its address, the partner totals,
    // the items without partner under their own heading and in the list total.
    void printedVoucherBalances()
    {
        TListaData data;
        const QList<Text> texts = print(KindPartnerAnalytics, params(311), &data);
        QStringList all;
        for (const Text &t : texts) all << t.text;
        QVERIFY2(all.contains(QStringLiteral("Partner nélküli tételek")), qPrintable(all.join(u'|')));
        QVERIFY(all.contains(QStringLiteral("1111. Budapest, Fő u. 1.")));
        QCOMPARE(all.count(QStringLiteral("Partner összesen:")), 3);
        QCOMPARE(lineOf(texts, QStringLiteral("Összesen:")),
                 QStringList({"262.000,00", "162.000,00", "100.000,00"}));
        QCOMPARE(lineOf(texts, QStringLiteral("Ebből partner nélküli bizonylatok:")),
                 QStringList({"5.000,00", "0,00", "5.000,00"}));
        QVERIFY(all.indexOf(QStringLiteral("ALFA")) < all.indexOf(QStringLiteral("BETA")));
    }

    // Items of a supplier: the open invoice's balance stands under the credit column; a
    // customer's under the debit column.
    void printedInvoiceBalanceSide_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("side");
        QTest::newRow("supplier") << 454 << "1" << "S_HUFK";
        QTest::newRow("customer") << 311 << "3" << "S_HUFT";
    }
    void printedInvoiceBalanceSide()
    {
        QFETCH(int, account); QFETCH(QString, voucher); QFETCH(QString, side);
        TVSZAnalitikaParameter p = params(account);
        p.TIPUS = 1;
        p.CSAKKIEGYENLITETLEN = true;
        // The supplier's payments fall after the range: the invoice stays open in it.
        p.KiEDATUM1 = d("2025-01-01");
        p.KiEDATUM2 = d("2025-02-28");
        p.PARTNERKOD = account == 454 ? QStringLiteral("ALFA") : QStringLiteral("BETA");
        p.PARTNERNEV = p.PARTNERKOD;
        TListaData data;
        const QList<Text> texts = print(KindPartnerAnalytics, p, &data);
        QList<Text> balance;
        const QStringList values = lineOf(texts, QStringLiteral("Számla egyenlege:"), &balance);
        QVERIFY2(!balance.isEmpty(), qPrintable(values.join(u'|')));
        QCOMPARE(balance.first().x, x(data, side.toLatin1().constData()));
        QCOMPARE(balance.first().text, account == 454 ? QStringLiteral("100.000,00") : QStringLiteral("80.000,00"));
    }

    // Aging: one centred heading per overdue group, each followed only by its partners.
    void printedOverdueSections()
    {
        TVSZAnalitikaParameter p = params(311);
        p.CSAKKIEGYENLITETLEN = true;
        p.MORATORIUMOS = true;
        const QList<Text> texts = print(KindPartnerAnalytics, p);
        QStringList all;
        for (const Text &t : texts) all << t.text;
        const QString date = QStringLiteral("Viszonyítási dátum: 2025. 12. 31.");
        const int g1 = all.indexOf(QStringLiteral("90 napon túli esedékességű, kiegyenlítetlen bizonylatok. ") + date);
        const int g2 = all.indexOf(QStringLiteral("180 napon túli esedékességű, kiegyenlítetlen bizonylatok. ") + date);
        const int g3 = all.indexOf(QStringLiteral("365 napon túli esedékességű, kiegyenlítetlen bizonylatok. ") + date);
        QVERIFY2(g1 >= 0 && g2 > g1 && g3 > g2, qPrintable(all.join(u'|')));
        QCOMPARE(all.mid(g1, g2 - g1).count(QStringLiteral("BETA")), 1);
        QCOMPARE(all.mid(g1, g2 - g1).count(QStringLiteral("ALFA")), 0);
        QCOMPARE(all.mid(g2, g3 - g2).count(QStringLiteral("ALFA")), 1);
        QCOMPARE(all.mid(g2).count(QStringLiteral("BETA")), 0);
    }

    // The subcontractor list: the partner heading with its tax number and the totals.
    void printedSubcontractor()
    {
        const QList<Text> texts = print(KindSubcontractorAnalytics, params(52));
        QCOMPARE(lineOf(texts, QStringLiteral("Partner összesen:")),
                 QStringList({"3.000,00", "3.250,00", "3.250,00", "0,00"}));
        QCOMPARE(lineOf(texts, QStringLiteral("Összesen:")), QStringList({"3.000,00", "3.250,00", "3.250,00", "0,00"}));
    }

    // The whole run from the list template: the header names the analysed account's kind, the
    // body prints its partners; in aging mode each overdue section is collected as it prints.
    void runFromTemplate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("account");
        QTest::addColumn<bool>("aging");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accountText");   // the template chart's name of the account
        QTest::newRow("customers") << int(KindPartnerAnalytics) << 311 << false << "Vevő analitika"
                                   << "311 - Belföldi követelések (vevők)";
        QTest::newRow("customers by overdue group") << int(KindPartnerAnalytics) << 311 << true << "Vevő analitika"
                                                    << "311 - Belföldi követelések (vevők)";
        QTest::newRow("subcontractors") << int(KindSubcontractorAnalytics) << 52 << false << "Alvállalkozó analitika"
                                        << "52 - Igénybe vett szolgáltatások költségei";
    }
    void runFromTemplate()
    {
        QFETCH(int, kind); QFETCH(int, account); QFETCH(bool, aging); QFETCH(QString, title);
        QFETCH(QString, accountText);
        TListaData data;
        data.ListKind = kind;
        data.CompanyName = QStringLiteral("Minta Kft.");
        data.VSZAnalitika = params(account);
        data.VSZAnalitika.CSAKKIEGYENLITETLEN = true;
        data.VSZAnalitika.MORATORIUMOS = aging;
        TListRun run(data, m_f->db());
        run.ShowProgressWindow = false;
        QCOMPARE(run.Run(), TListRunOutcome::Printed);
        QString text;
        for (int i = 0; i < run.Printer.Document.PageCount(); ++i) text += run.Printer.Document.Page(i).join(u'\n');
        QVERIFY2(text.contains(title), qPrintable(run.ErrorText));
        QVERIFY(text.contains(accountText));
        QVERIFY(text.contains(QStringLiteral("Partner összesen:")));
        QCOMPARE(text.contains(QStringLiteral("napon túli esedékességű")), aging);
        QVERIFY(data.ListFormat.ColumnIndex(kind == KindSubcontractorAnalytics ? QStringLiteral("S_EGYENLEG")
                                                                               : QStringLiteral("S_SUMHUFE")) >= 0);
    }

    // The subcontractor account: missing from the year's chart is refused, another kind of
    // account is listed only when the user says yes; an empty account is refused first.
    void subcontractorDialogAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("answer");     // to message 7022 (0: not asked)
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty") << "" << 0 << QList<int>{1503} << false;
        QTest::newRow("not in the chart") << "5299" << 0 << QList<int>{7021} << false;
        QTest::newRow("other kind, no") << "52" << 7 << QList<int>{7022} << false;
        QTest::newRow("other kind, yes") << "52" << 6 << QList<int>{7022} << true;
    }
    void subcontractorDialogAccount()
    {
        QFETCH(QString, account); QFETCH(int, answer); QFETCH(QList<int>, messages); QFETCH(bool, stored);
        m_f->seam.clear();
        if (answer) m_f->seam.messageAnswers.enqueue(answer);
        TListaData data;
        TVSZAnalitikaSzuresFM dlg(KindSubcontractorAnalytics, data);
        QVERIFY(showActive(dlg));
        dlg.EvszamEdit->SetAsInteger(2025);
        enter(dlg.SzamlaszamEdit, account);
        dlg.Confirm();
        QCOMPARE(m_f->seam.messageNumbers(), messages);
        QCOMPARE(dlg.isVisible(), !stored);
        QCOMPARE(data.VSZAnalitika.SZAMLASZAM_A, stored ? 52 : -1);
        if (stored) {
            QCOMPARE(data.VSZAnalitika.EV, 2025);
            QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("S_EGYENLEG")) >= 0);
        } else {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.SzamlaszamEdit));
        }
    }

    // The customer/supplier analytics takes only customer or supplier accounts of the year
    // (the template chart: 311 customers, 454 suppliers, 52 material costs).
    void customerOrSupplierAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("taken");
        QTest::newRow("customers") << "311" << true;
        QTest::newRow("suppliers") << "454" << true;
        QTest::newRow("costs") << "52" << false;
        QTest::newRow("not in the chart") << "5299" << false;
    }
    void customerOrSupplierAccount()
    {
        QFETCH(QString, account); QFETCH(bool, taken);
        QCOMPARE(IsCustomerOrSupplierAccount(m_f->db(), 2025, account), taken);
        QVERIFY(!IsCustomerOrSupplierAccount(m_f->db(), 1999, account));
    }

    // Late interest from the menu: the form goes on, the rates are written, and the letters
    // dialog of late-interest letters offers the partners with a late item.
    void lateInterestRunOpensTheLetters()
    {
        m_f->seam.clear();
        ModalAnswer answer = answerModal<TKesKamatForm>([](TKesKamatForm *form) {
            form->EditKamatDatum->SetAsDate(d("2026-01-01"));
            form->EditKamat->SetAsCurrency(Money::fromUnits(65000));
            form->BtnUj->click();
            form->BtnTovabb->click();
        });
        QString caption;
        ModalAnswer letters = answerModal<TMailsForm>([&caption](TMailsForm *form) {
            caption = form->windowTitle();
            form->ExitButton->click();
        });
        RunLateInterest(nullptr);
        QVERIFY(answer.seen());
        QVERIFY(letters.seen());
        QCOMPARE(caption, QStringLiteral("Késedelmi kamat"));
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
        lateinterest::TBaseRateList stored;
        QVERIFY(stored.Load(m_f->db()));
        // The rate typed in holds until the decision of 2026-02-25 (6.25 %).
        QCOMPARE(stored.RateOn(d("2026-02-01")), Money::fromUnits(65000));
        QCOMPARE(stored.RateOn(d("2026-06-01")), Money::fromUnits(62500));
    }

    // A saved group comes back as it was stored: a debt limit of one million forints is kept
    // as ten thousand times the amount, the dates as day numbers, the overdue settings.
    void savedGroupReadBack()
    {
        QTemporaryDir dir;
        TParametersINIClass ini(dir.filePath(QStringLiteral("ParamVSZAnalitika.ini")));
        TVSZAnalitikaParameter p;
        ResetAnalyticsParameters(p, KindPartnerAnalytics, 2025, d("2025-12-31"));
        p.SZAMLASZAM_A = 454;
        p.PARTNERKOD = QStringLiteral("ALFA");
        p.PARTNERNEV = QStringLiteral("Alfa Kft");
        p.TIPUS = 1;
        p.MORATORIUMOS = true;
        p.MORATORIUM2 = 200;
        p.KiEDATUM2 = d("2025-06-30");
        p.OSSZEG1 = Money::fromInt(1000000);
        p.RENDEZETTSEG = 4;
        p.HONAP1 = 2;
        ini.OnBeforeSave = [&] { WriteAnalyticsParameters(ini, KindPartnerAnalytics, p); };
        QVERIFY(ini.SaveGroup(QStringLiteral("Szállítók"), true));
        QCOMPARE(ini.ReadValue(QStringLiteral("OSSZEG1"), QString(), QString()), QStringLiteral("10000000000"));

        TVSZAnalitikaParameter back;
        ini.OnAfterLoad = [&] { ReadAnalyticsParameters(ini, KindPartnerAnalytics, back); };
        QVERIFY(ini.LoadDefaultGroup());
        auto key = [](const TVSZAnalitikaParameter &r) {
            return QStringList{QString::number(r.EV), QString::number(r.SZAMLASZAM_A), r.PARTNERKOD, r.PARTNERNEV,
                               QString::number(r.TIPUS), QString::number(r.MORATORIUMOS), QString::number(r.MORATORIUM2),
                               r.KiEDATUM2.toString(Qt::ISODate), r.TDATUM1.toString(Qt::ISODate),
                               r.MORATORIUMDATUM.toString(Qt::ISODate), r.OSSZEG1.toPlainString(), QString::number(r.RENDEZETTSEG),
                               QString::number(r.HONAP1), QString::number(r.HONAP2), QString::number(r.NYITONAPLO)};
        };
        QCOMPARE(key(back), key(p));
    }

    // The currency layout: each forint column of the list type gives its place and width to
    // its currency column, and back; the chain stops at the first forint column the layout
    // does not show, and only a whole chain counts.
    void currencyColumns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("amounts");
        QTest::newRow("voucher balances") << int(KindPartnerAnalytics) << 2 << QString() << true
                                          << "S_SUMDEVT S_SUMDEVK S_SUMDEVE";
        QTest::newRow("items, credit hidden") << int(KindPartnerAnalytics) << 1 << "S_HUFK" << false << "S_DEVT";
        QTest::newRow("partner balances") << int(KindPartnerAnalytics) << 3 << QString() << true << "S_DEVT S_DEVK S_DEVE";
        QTest::newRow("subcontractor, net hidden") << int(KindSubcontractorAnalytics) << 1 << "S_NETTO" << false
                                                   << "S_DEVBRUTTO S_KIEGYENLITETT S_EGYENLEG";
    }
    void currencyColumns()
    {
        QFETCH(int, kind); QFETCH(int, type); QFETCH(QString, hidden); QFETCH(bool, whole); QFETCH(QString, amounts);
        TListDesign design;
        design.LoadDefinition(AnalyticsColumnDefinition(kind, type));
        if (!hidden.isEmpty()) QVERIFY(design.HideField(hidden));
        const TListaFormatum &f = design.ListFormat();
        const TListaFormatum forint = f;
        const int right = f.Columns.size() - amounts.split(u' ').size();
        QCOMPARE(SwapCurrencyColumns(design, kind, type, true), whole);
        QCOMPARE(f.Columns.size(), forint.Columns.size());
        QStringList shown;
        for (int i = right; i < f.Columns.size(); ++i) {
            shown << f.Columns[i].FieldName;
            QCOMPARE(f.Columns[i].Width, forint.Columns[i].Width);
        }
        QCOMPARE(shown.join(u' '), amounts);
        if (!whole) return;
        QVERIFY(IsCurrencyLayout(f));
        QCOMPARE(f.Columns[right].Caption, QStringLiteral("Tartozik dev.össz."));
        QVERIFY(SwapCurrencyColumns(design, kind, type, false));
        for (int i = 0; i < f.Columns.size(); ++i) {
            QCOMPARE(f.Columns[i].FieldName, forint.Columns[i].FieldName);
            QCOMPARE(f.Columns[i].Caption, forint.Columns[i].Caption);
        }
    }

    // F7 in the dialog puts the currency columns into the list it runs: the totals print as
    // currency amounts with their code, under the currency columns; F7 again brings the forint
    // columns back, and a new list type starts in forints.
    void currencyLayoutByF7()
    {
        m_f->seam.clear();
        TListaData data;
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        QVERIFY(!dlg.DevizasSB->isChecked());
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        QTest::keyClick(dlg.SzamlaszamEdit, Qt::Key_F7);
        QVERIFY(dlg.DevizasSB->isChecked());
        dlg.Confirm();
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
        QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMHUFT")), -1);
        QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMDEVT")), 5);

        TListaData printed;
        const QList<Text> texts = print(KindPartnerAnalytics, params(311), &printed, &data.ListFormat);
        QList<Text> totals;
        const QStringList values = lineOf(texts, QStringLiteral("Összesen:"), &totals);
        QCOMPARE(values, QStringList({"262.000,00 HUF", "162.000,00 HUF", "100.000,00 HUF"}));
        QCOMPARE(totals[0].x, x(printed, "S_SUMDEVT"));
        QCOMPARE(totals[2].x, x(printed, "S_SUMDEVE"));

        QVERIFY(showActive(dlg));
        QTest::keyClick(dlg.SzamlaszamEdit, Qt::Key_F7);
        QVERIFY(!dlg.DevizasSB->isChecked());
        QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMHUFT")), 5);
        QTest::keyClick(dlg.SzamlaszamEdit, Qt::Key_F7);
        dlg.TipusRB[0]->setChecked(true);
        QVERIFY(!dlg.DevizasSB->isChecked());
        dlg.Confirm();
        QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("S_HUFT")) >= 0);
        QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMDEVT")), -1);
    }

    // Kind 14: unticking "only open items" ends the overdue collection; the record takes the
    // list type, the limits and the layout of the type.
    void customerDialogStoresTypeAndOverdueRule()
    {
        m_f->seam.clear();
        TListaData data;
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        dlg.MoratoriumCB->setChecked(true);
        QVERIFY(dlg.Moratorium2Edit->isEnabled());
        dlg.CsakKiegyenlitetlenCB->setChecked(false);
        QVERIFY(!dlg.MoratoriumCB->isChecked());
        QVERIFY(!dlg.Moratorium2Edit->isEnabled());
        dlg.TipusRB[0]->setChecked(true);
        dlg.Osszeg1Edit->SetAsCurrency(Money::fromInt(1000000));
        dlg.Confirm();
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
        const TVSZAnalitikaParameter &p = data.VSZAnalitika;
        QCOMPARE(p.SZAMLASZAM_A, 311);
        QCOMPARE(p.TIPUS, 1);
        QVERIFY(!p.CSAKKIEGYENLITETLEN);
        QVERIFY(!p.MORATORIUMOS);
        QCOMPARE(p.OSSZEG1, Money::fromInt(1000000));
        QCOMPARE(std::make_tuple(p.MORATORIUM1, p.MORATORIUM2, p.MORATORIUM3), std::make_tuple(90, 180, 365));
        QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("S_HUFT")) >= 0);
        QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMHUFE")), -1);
    }

    // Kind 14: F2 on the payment method takes the method chosen in the list and shows its text;
    // the record filters on its code, and an empty field means no filter.
    void customerDialogPaymentMethod()
    {
        m_f->seam.clear();
        TListaData data;
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        QString chosen;
        auto answer = answerModal<TFizetesModFM>([&](TFizetesModFM *list) {
            QVERIFY(activate(list));
            chosen = list->cellText(list->currentRow(), 0).trimmed();
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        dlg.FizetesmodEdit->setFocus();
        QTest::keyClick(dlg.FizetesmodEdit, Qt::Key_F2);
        QVERIFY(answer.seen());
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(dlg.FizetesmodEdit->text(), chosen);
        QCOMPARE(dlg.FizetesmodSzovegEdit->text(), GetPaymentMethodText(chosen.toInt()));
        QVERIFY(!dlg.FizetesmodSzovegEdit->text().isEmpty());
        QCOMPARE(dlg.FillParameters().FIZETESMOD, chosen.toInt());
        dlg.FizetesmodEdit->clear();
        QCOMPARE(dlg.FillParameters().FIZETESMOD, -1);
        dlg.FizetesmodEdit->setText(chosen);
        dlg.Confirm();
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
        QCOMPARE(data.VSZAnalitika.FIZETESMOD, chosen.toInt());
    }

    // The "Formátum [F6]" page: each list type offers its own columns and keeps its own named
    // layouts (Form<word>.ini); a layout saved as default for voucher balances comes back when
    // the type is chosen again and in the next dialog, and the printed list follows it: V/2's
    // due date (2025-03-15) is printed by the default layout and not without its column.
    void layoutSavedReloadedAndApplied()
    {
        m_f->seam.clear();
        const QString layouts = m_f->root.path() + QStringLiteral("Parameterek/FormVSZAnalitika2.ini");
        TListaData data;
        {
            TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
            QVERIFY(showActive(dlg));
            QTabWidget *pages = dlg.Layout()->Pages();
            QCOMPARE(pages->count(), 3);
            QCOMPARE(pages->tabText(1), QStringLiteral("Móratórium+egyebek [F6]"));
            QCOMPARE(pages->tabText(2), QStringLiteral("Formátum [F6]"));
            enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(dlg.MoratoriumCB->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(pages->currentIndex(), 2);
            auto *frame = dlg.findChild<TListaKeszitoFrame *>(QStringLiteral("VSZListaKeszitoFrame"));
            QVERIFY(frame);
            // Voucher balances offer their 17 columns, 8 shown.
            QCOMPARE(frame->Design().Definition().size(), 17);
            QCOMPARE(data.ListFormat.Columns.size(), 8);
            QVERIFY(frame->HideField(QStringLiteral("S_FIZETHATAR")));
            QCOMPARE(frame->FormatMenu()->SaveAsNew(QStringLiteral("Határidő nélkül"), true), QStringLiteral("Határidő nélkül"));
            if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty())
                dlg.grab().save(dir + QStringLiteral("/analytics-format-page.png"));
            QVERIFY(QFile::exists(layouts));
            // Partner balances: their own columns, no saved layout of theirs.
            dlg.TipusRB[2]->setChecked(true);
            QCOMPARE(data.ListFormat.Columns.value(0).FieldName, QStringLiteral("PARTNERNEV"));
            QCOMPARE(frame->FormatMenu()->FileName(), m_f->root.path() + QStringLiteral("Parameterek/FormVSZAnalitika3.ini"));
            dlg.TipusRB[1]->setChecked(true);
            QCOMPARE(data.ListFormat.ColumnIndex(QStringLiteral("S_FIZETHATAR")), -1);
            QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("S_SUMHUFE")) >= 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
            QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        TListaData again;
        TVSZAnalitikaSzuresFM next(KindPartnerAnalytics, again);
        QCOMPARE(again.ListFormat.ColumnIndex(QStringLiteral("S_FIZETHATAR")), -1);
        QCOMPARE(again.ListFormat.Columns.size(), 7);

        // The list made with the layout: its exported header and V/2's row lose the due date.
        auto exported = [&](const TListaFormatum &f) {
            TListaData listed;
            listed.ListKind = KindPartnerAnalytics;
            listed.VSZAnalitika = params(311);
            listed.VSZAnalitika.CSAKKIEGYENLITETLEN = true;
            listed.ListFormat = f;
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("lista.csv"));
            TExportOptions o;
            QString error;
            if (!ExportList(listed, m_f->db(), o, file, &error)) return error;
            QFile csv(file);
            return csv.open(QIODevice::ReadOnly) ? QString::fromUtf8(csv.readAll()) : QString();
        };
        const QString full = exported(AnalyticsDefaultFormat(KindPartnerAnalytics, 2));
        QVERIFY2(full.contains(QStringLiteral("Fiz.hat.idő")) && full.contains(QStringLiteral("2025.03.15.")), qPrintable(full));
        const QString saved = exported(again.ListFormat);
        QVERIFY2(!saved.contains(QStringLiteral("Fiz.hat.idő")) && !saved.contains(QStringLiteral("2025.03.15.")), qPrintable(saved));
        QVERIFY2(saved.contains(QStringLiteral("2025.03.01.")), qPrintable(saved));
        QVERIFY(QFile::remove(layouts));
    }

    // Export [F11]: the export dialog, the file asked for, the list's rows as the list shows them
    // (voucher balances of the open items on 311: see onlyOpenItems) under its captions, the
    // dialog closed without a list.
    void exportByF11()
    {
        m_f->seam.clear();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("analitika.csv"));
        m_f->seam.fileAnswers << file;
        TListaData data;
        PrepareListData(data, KindPartnerAnalytics, CompanyData());
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        typeYear(dlg, 2025);
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        ModalAnswer exporting = answerModal<TExportFM>([](TExportFM *e) {
            // PgDn is the dialog's own key: it must be the active window first (a loaded
            // machine activates it late).
            QVERIFY(activate(e));
            e->CSVRB->setChecked(true);
            e->CSVElvalasztoEdit->setText(QStringLiteral(";"));
            QTest::keyClick(e, Qt::Key_PageDown);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QVERIFY(exporting.seen());
        QCOMPARE(m_f->seam.files.size(), 1);
        QCOMPARE(m_f->seam.messages.size(), 1);
        QCOMPARE(m_f->seam.messages[0].text, QStringLiteral("Az exportálás befejeződött."));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (QString &r : rows) r = r.trimmed().remove(u'"');
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].split(u';'), QStringList({"Partnerkód", "Név", "Év", "Napló", "Bizonylatszám", "Teljesítés",
                                                   "Fiz.hat.idő", "Tartozik összeg (Ft.)", "Követel összeg (Ft.)",
                                                   "Egyenleg összeg (Ft.)"}));
        // Partner, voucher and its three sums, the amounts read back as numbers.
        auto row = [](const QString &line) {
            const QStringList c = line.split(u';');
            QStringList out{c.value(0), c.value(3) + u'/' + c.value(4)};
            for (int i = 7; i < 10; ++i) {
                QString n = c.value(i).remove(u' ');
                if (n.contains(u',')) n.remove(u'.').replace(u',', u'.');
                out << QString::number(n.toDouble(), 'f', 0);
            }
            return out.join(u' ');
        };
        QStringList got;
        for (int i = 1; i < rows.size(); ++i) got << row(rows[i]);
        QCOMPARE(got, QStringList({" VE/1 5000 0 5000", "ALFA V/2 50000 20000 30000", "BETA V/3 80000 0 80000",
                                   "BETA B/3 0 15000 -15000"}));
    }

    // The balance letters' mode: their caption, voucher or partner balances only, no overdue
    // page, no export, the letters' own columns; a layout wider than the letter (185) is
    // refused with 6011; the partner balances have no layout page. The letter of Alfa then
    // carries its open invoice V/2 (50 000 invoiced, 20 000 paid: 30 000) and Béta's its
    // invoice and the payment of an invoice outside the range (80 000 - 15 000 = 65 000).
    void lettersMode()
    {
        m_f->seam.clear();
        TListaData data;
        PrepareListData(data, KindPartnerAnalytics, CompanyData());
        data.ListMode = 1;
        TVSZAnalitikaSzuresFM dlg(KindPartnerAnalytics, data);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Egyenlegközlő | felszólító levelek készítése"));
        QVERIFY(!dlg.TipusRB[0]->isEnabled());
        QVERIFY(!dlg.CsakKiegyenlitetlenCB->isEnabled());
        QVERIFY(!dlg.BTN_Export->isVisible());
        QVERIFY(!dlg.DevizasSB->isVisible());
        QVERIFY(!dlg.HonapEdit1->isVisible());
        QTabWidget *pages = dlg.Layout()->Pages();
        QCOMPARE(pages->count(), 2);
        QStringList shown;
        for (const TListaOszlop &c : data.ListFormat.Columns) shown << c.FieldName + u'=' + c.Caption;
        QCOMPARE(shown, QStringList({"SZAMLASZAM=Bizonylatszám", "S_FIZETHATAR=Fiz.hat.idő", "S_SUMHUFT=Tartozás",
                                     "S_SUMHUFK=Kiegyenlítés", "S_SUMHUFE=Egyenleg"}));
        typeYear(dlg, 2025);
        enter(dlg.SzamlaszamEdit, QStringLiteral("311"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QVERIFY(m_f->seam.files.isEmpty());

        // 25+15+25+25+25 = 115; with the voucher number (25), the performance date (25) and
        // its date (19): 184 fits; with the journal (9) 193 does not.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        auto *frame = dlg.findChild<TListaKeszitoFrame *>(QStringLiteral("VSZListaKeszitoFrame"));
        QVERIFY(frame);
        QVERIFY(!frame->LaphelyzetCB()->isEnabled());
        QVERIFY(!frame->PreviewButton()->isVisible());
        if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty()) {
            pages->setCurrentIndex(0);
            dlg.grab().save(dir + QStringLiteral("/letters-parameters.png"));
            pages->setCurrentIndex(1);
            dlg.grab().save(dir + QStringLiteral("/letters-format-page.png"));
        }
        for (const char *f : {"BIZONYSZAM", "S_TELJESKELT", "TELJESKELT", "NAPLOJEL"}) QVERIFY(frame->ShowField(QLatin1String(f)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(m_f->seam.messageNumbers(), QList<int>{6011});
        QVERIFY(dlg.isVisible());
        QVERIFY(frame->HideField(QStringLiteral("NAPLOJEL")));
        QVERIFY(frame->HideField(QStringLiteral("BIZONYSZAM")));
        QVERIFY(frame->HideField(QStringLiteral("S_TELJESKELT")));
        QVERIFY(frame->HideField(QStringLiteral("TELJESKELT")));

        dlg.TipusRB[2]->setChecked(true);
        QVERIFY(!pages->isTabVisible(1));
        dlg.TipusRB[1]->setChecked(true);
        QVERIFY(pages->isTabVisible(1));
        dlg.Confirm();
        QCOMPARE(m_f->seam.messageNumbers(), QList<int>{6011});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(data.VSZAnalitika.CSAKKIEGYENLITETLEN);
        QCOMPARE(data.VSZAnalitika.TIPUS, 2);

        TLetterSource source;
        std::unique_ptr<TTolvarMemoryDataTable> table;
        QString error;
        QVERIFY2(CollectLetterSource(data, source, table, &error), qPrintable(error));
        QTextDocument templ;
        templ.setPlainText(QStringLiteral("#adatok#"));
        auto letterOf = [&](const QString &code) {
            for (int r = 0; r < table->RowCount(); ++r) {
                table->SetRecNo(r);
                if (table->FieldDataByName(QStringLiteral("PARTNERKOD"))->GetAsString() == code)
                    return BuildLetter(source, templ, r).document->toPlainText().split(u'\n');
            }
            return QStringList();
        };
        const QStringList alfa = letterOf(QStringLiteral("ALFA"));
        QVERIFY2(alfa.contains(QStringLiteral("\tBizonylatszám\tFiz.hat.idő\tTartozás\tKiegyenlítés\tEgyenleg")),
                 qPrintable(alfa.join(u'|')));
        QVERIFY2(alfa.contains(QStringLiteral("\t\t25. 03. 15.\t50.000,00\t20.000,00\t30.000,00")), qPrintable(alfa.join(u'|')));
        QVERIFY2(alfa.contains(QStringLiteral("\t\tÖsszesen:\t50.000,00\t20.000,00\t30.000,00")), qPrintable(alfa.join(u'|')));
        const QStringList beta = letterOf(QStringLiteral("BETA"));
        QVERIFY2(beta.contains(QStringLiteral("\t\tÖsszesen:\t80.000,00\t15.000,00\t65.000,00")), qPrintable(beta.join(u'|')));
    }

    // The account is asked for on the page that shows it: PgDn on the format page with no
    // account brings the parameters page back before message 1503 and puts the caret in the
    // account; a layout with no column lists nothing and asks nothing.
    void accountAskedWhereItIsShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("customers") << int(KindPartnerAnalytics);
        QTest::newRow("subcontractors") << int(KindSubcontractorAnalytics);
    }
    void accountAskedWhereItIsShown()
    {
        QFETCH(int, kind);
        m_f->seam.clear();
        TListaData data;
        TVSZAnalitikaSzuresFM dlg(kind, data);
        QVERIFY(showActive(dlg));
        QTabWidget *pages = dlg.Layout()->Pages();
        pages->setCurrentIndex(pages->count() - 1);
        QVERIFY(!dlg.SzamlaszamEdit->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1503});
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(dlg.SzamlaszamEdit->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.SzamlaszamEdit));

        m_f->seam.clear();
        TListaKeszitoFrame *frame = dlg.Layout()->Frame();
        const QList<TListaOszlop> columns = data.ListFormat.Columns;
        for (const TListaOszlop &c : columns) QVERIFY(frame->HideField(c.FieldName));
        dlg.Confirm();
        QVERIFY(m_f->seam.messages.isEmpty());
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestAnalytics)
#include "tst_analytics.moc"
