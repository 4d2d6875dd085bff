// Partner letters from the customer analytics of a small year: the balance confirmation of three
// partners with their items and totals (worked out by hand from the vouchers below) found in
// the letters and in their PDF; a template with an unknown mark; a partner without an address;
// a letter that cannot be written while the others are; the letters dialog and the preview.
#include "reports/letters.h"
#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/listkinds.h"
#include "reports/mailpreviewform.h"
#include "reports/mailsform.h"
#include "printing/documentprinter.h"
#include "printing/memtable.h"
#include "printing/pagedocument.h"
#include "printing/richtextpages.h"
#include "shell/progress.h"
#include "companyfixture.h"
#include "pdftext.h"
#include "reportfixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QComboBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QPrinterInfo>
#include <QtTest>

using namespace reports;

namespace {

QDate d(const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

TBizonylatTetelRecord line(const QString &debit, const QString &credit, qint64 forint, const QString &partner = {},
                           const QString &paysJournal = {}, const QString &paysNumber = {})
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.PARTNER = partner;
    if (!paysNumber.isEmpty()) {
        l.KAPCSEV = 2025;
        l.KAPCSNAPLO = paysJournal;
        l.KAPCSBIZSZ = paysNumber;
    }
    return l;
}

bool store(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date, const QDate &due,
           const QString &partner, const QList<TBizonylatTetelRecord> &lines)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    if (due.isValid()) h.FIZETHATAR = due;
    h.PARTNER = partner;
    h.SOROK_KONT = int16_t(lines.size());
    v.SetHeader(h);
    TKontirBuffer items;
    for (const auto &l : lines) items.Add(l);
    v.SetPostingLines(items);
    return v.Save(TPeriodLocks::Override);
}

// The lines of a letter, paragraph by paragraph.
QStringList lines(const QTextDocument &doc)
{
    return doc.toPlainText().split(u'\n');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Presses Esc in the progress window when its text first reads `when` (the run's title and
// "n / count"), as a user would while that letter is on its way.
struct EscAtStep : mv::ProgressViewFactory {
    QString when;
    QStringList shown;
    struct View : mv::ProgressView {
        EscAtStep &owner;
        TProgressForm &form;
        View(EscAtStep &o, TProgressForm &f) : owner(o), form(f) {}
        void refresh() override
        {
            const QString text = form.ProgressLabel.text();
            if (!form.isVisible() || (!owner.shown.isEmpty() && owner.shown.last() == text)) return;
            owner.shown << text;
            if (text == owner.when) form.keyPressed(Qt::Key_Escape);
        }
    };
    std::unique_ptr<mv::ProgressView> createProgressView(TProgressForm &form) override { return std::make_unique<View>(*this, form); }
    std::unique_ptr<mv::ProgressView> createWaitView() override { return nullptr; }
};

} // namespace

class TestLetters : public QObject {
    Q_OBJECT

    std::unique_ptr<VoucherFixture> m_f;
    std::unique_ptr<TTolvarMemoryDataTable> m_table;
    TLetterSource m_source;
    // The analytics with two more partners: Éta Kft with 3 items, Zéta Kft with 180.
    std::unique_ptr<TTolvarMemoryDataTable> m_long;

    // The table row of partner `name`.
    int rowOf(const QString &name)
    {
        for (int r = 0; r < m_table->RowCount(); ++r) {
            m_table->SetRecNo(r);
            if (m_table->FieldDataByName(QStringLiteral("PARTNERNEV"))->GetAsString() == name) return r;
        }
        return -1;
    }
    QVector<int> rowsOf(const QStringList &names)
    {
        QVector<int> rows;
        for (const QString &n : names) rows << rowOf(n);
        return rows;
    }
    // The customer analytics of account 311 over the year, one line per voucher.
    std::unique_ptr<TTolvarMemoryDataTable> collect()
    {
        TListaData data;
        data.ListKind = KindPartnerAnalytics;
        data.VSZAnalitika = partnerAnalyticsOfYear(311);
        TListQueryResult result;
        if (!RunListQuery(data, m_f->db(), result)) return nullptr;
        return CollectCustomerSupplierAnalytics(data, result, m_f->db());
    }
    // The preview of the balance letters of `rows`, the messages of its making cleared.
    bool previewOf(TMailPreviewForm &preview, const QVector<int> &rows)
    {
        m_table->SetRowSelection(true);
        for (int r = 0; r < m_table->RowCount(); ++r) m_table->SetRowSelected(r, rows.contains(r));
        const bool made = preview.Setup(m_source, balanceTemplate()) && preview.LetterCount() == rows.size();
        m_f->seam.messages.clear();
        return made;
    }
    QString balanceTemplate() const
    {
        return LetterTemplatePath(LetterTemplatesFolder(), QStringLiteral("ekfelsz_egyenlegkozlo.rtf"));
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<VoucherFixture>();
        QVERIFY(m_f->opened);
        mvdata::CompanyDatabase &db = m_f->db();
        struct P { const char *code, *name, *zip, *city, *street; };
        for (const P &p : {P{"ALFA", "Alfa Kft", "1111", "Budapest", "Fő u. 1."}, P{"BETA", "Béta Bt", "6720", "Szeged", "Kárász u. 5."},
                           P{"GAMMA", "Gamma Zrt", "9021", "Győr", "Baross út 12."}, P{"DELTA", "Delta Kft", "", "", ""}})
            QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", QString::fromLatin1(p.code)}, {"NEV", QString::fromUtf8(p.name)},
                            {"SZEKIRSZ", QString::fromUtf8(p.zip)}, {"SZEKVAROS", QString::fromUtf8(p.city)},
                            {"SZEKCIM", QString::fromUtf8(p.street)}}));
        // Alfa: 100 000 invoiced, 40 000 paid; 25 000 open. Béta: 80 000 open. Gamma: 12 345
        // invoiced and paid. Delta (no address): 5 000 open.
        QVERIFY(store(*m_f, "V", "1", d("2025-01-10"), d("2025-01-20"), "ALFA", {line("311", "911", 100000)}));
        QVERIFY(store(*m_f, "V", "2", d("2025-03-01"), d("2025-03-15"), "ALFA", {line("311", "911", 25000)}));
        QVERIFY(store(*m_f, "V", "3", d("2025-04-01"), d("2025-04-30"), "BETA", {line("311", "911", 80000)}));
        QVERIFY(store(*m_f, "V", "4", d("2025-05-05"), d("2025-05-20"), "GAMMA", {line("311", "911", 12345)}));
        QVERIFY(store(*m_f, "V", "5", d("2025-06-10"), d("2025-06-25"), "DELTA", {line("311", "911", 5000)}));
        QVERIFY(store(*m_f, "B", "1", d("2025-02-15"), {}, {}, {line("384", "311", 40000, "ALFA", "V", "1")}));
        QVERIFY(store(*m_f, "B", "2", d("2025-06-01"), {}, {}, {line("384", "311", 12345, "GAMMA", "V", "4")}));

        m_table = collect();
        QVERIFY(m_table);
        m_source.table = m_table.get();
        m_source.kind = LetterBalance;
        m_source.summaryLevel = 2;
        m_source.format = AnalyticsDefaultFormat(KindPartnerAnalytics, 2);
        m_source.today = d("2026-01-15");
        QVERIFY(QFileInfo::exists(balanceTemplate()));
    }
    void cleanupTestCase()
    {
        m_table.reset();
        m_f.reset();
    }

    // Three partners' balance confirmations: address, date, each item with its amounts under
    // the list's columns and the partner's totals; the same figures in the letters' PDF.
    void balanceConfirmationForThreePartners()
    {
        QVector<TLetter> letters;
        QString error;
        QVERIFY2(BuildLetters(m_source, balanceTemplate(), rowsOf({"Alfa Kft", "Béta Bt", "Gamma Zrt"}), letters, &error),
                 qPrintable(error));
        QCOMPARE(letters.size(), 3);
        for (const TLetter &l : letters) QVERIFY2(l.document, qPrintable(l.error));

        const QStringList alfa = lines(*letters[0].document);
        QCOMPARE(alfa.mid(0, 3), QStringList({"Alfa Kft", "1111 Budapest", "Fő u. 1."}));
        QVERIFY(alfa.contains(QStringLiteral("Kelt: 2026.01.15.")));
        const int title = alfa.indexOf(QStringLiteral("\tÉv\tNapló\tBizonylatszám\tTeljesítés\tFiz.hat.idő\tTartozik összeg (Ft.)"
                                                      "\tKövetel összeg (Ft.)\tEgyenleg összeg (Ft.)"));
        QVERIFY(title > 0);
        QCOMPARE(alfa.mid(title + 1, 4),
                 QStringList({"\t2025\tV\t1\t25. 01. 10.\t25. 01. 20.\t100.000,00\t40.000,00\t60.000,00",
                              "\t2025\tV\t2\t25. 03. 01.\t25. 03. 15.\t25.000,00\t0,00\t25.000,00", "",
                              "\t\t\t\t\tÖsszesen:\t125.000,00\t40.000,00\t85.000,00"}));
        const QStringList beta = lines(*letters[1].document);
        QVERIFY(beta.contains(QStringLiteral("\t\t\t\t\tÖsszesen:\t80.000,00\t0,00\t80.000,00")));
        QCOMPARE(beta.mid(0, 3), QStringList({"Béta Bt", "6720 Szeged", "Kárász u. 5."}));
        const QStringList gamma = lines(*letters[2].document);
        QVERIFY(gamma.contains(QStringLiteral("\t2025\tV\t4\t25. 05. 05.\t25. 05. 20.\t12.345,00\t12.345,00\t0,00")));
        // No mark is left behind.
        for (const TLetter &l : letters) QVERIFY(!l.document->toPlainText().contains(u'#'));

        if (!pdfToolsPresent()) QSKIP("poppler-utils are not installed");
        TDocumentPages pages;
        AppendLetterPages(pages, letters);
        QCOMPARE(pages.PageCount(), 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("levelek.pdf"));
        QCOMPARE(WriteDocumentPdf(pages, pdf), TPrintOutcome::Printed);
        const QString text = pdfText(pdf);
        for (const char *expected : {"Alfa Kft 1111 Budapest Fő u. 1.", "100.000,00 40.000,00 60.000,00",
                                     "Összesen: 125.000,00 40.000,00 85.000,00", "Béta Bt 6720 Szeged",
                                     "Összesen: 80.000,00 0,00 80.000,00", "Gamma Zrt 9021 Győr", "12.345,00 12.345,00 0,00",
                                     "Kelt: 2026.01.15."})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(text.indexOf(QStringLiteral("Alfa Kft")) < text.indexOf(QStringLiteral("Béta Bt")));
        QVERIFY(text.indexOf(QStringLiteral("Béta Bt")) < text.indexOf(QStringLiteral("Gamma Zrt")));
    }

    // A letter of one page and one of three, as the preview's "PDF mentés" saves it and as
    // its printing sends it: every item in order, the totals on the last page.
    // Éta Kft's items Y001-Y003 are 2 001, 2 002 and 2 003 Ft: 6 006 in all. Zéta Kft's Z001-Z180
    // are 1 000 + n Ft: 180 000 + 180 x 181 / 2 = 196 290 in all. The pages (A4, 2 cm margins
    // top and bottom): 257 mm of body. The template's head is about ten 11-point lines of
    // 4.3 mm (43 mm), its data block 8-point lines of 3.1 mm: about 67 items on page 1 and 82
    // on page 2, so the last 31 items, the totals and the closing lines (about 50 mm) fall on
    // page 3, with room to spare either way for lines a tenth taller or shorter.
    void letterKeepsAllItsPages_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("printed");
        for (const bool printed : {false, true}) {
            const char *how = printed ? "print" : "PDF";
            QTest::addRow("one page, %s", how) << "Éta Kft" << "Y" << 3 << 2000 << "6.006,00" << 1 << printed;
            QTest::addRow("three pages, %s", how) << "Zéta Kft" << "Z" << 180 << 1000 << "196.290,00" << 3 << printed;
        }
    }
    void letterKeepsAllItsPages()
    {
        QFETCH(QString, partner);
        QFETCH(QString, prefix);
        QFETCH(int, items);
        QFETCH(int, base);
        QFETCH(QString, total);
        QFETCH(int, pages);
        QFETCH(bool, printed);
        if (!pdfToolsPresent()) QSKIP("poppler-utils are not installed");
        if (!m_long) {
            QVERIFY(addRow(m_f->db(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", "ETA"}, {"NEV", "Éta Kft"}, {"SZEKIRSZ", "7621"}, {"SZEKVAROS", "Pécs"}, {"SZEKCIM", "Király u. 2."}}));
            QVERIFY(addRow(m_f->db(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", "ZETA"}, {"NEV", "Zéta Kft"}, {"SZEKIRSZ", "4025"}, {"SZEKVAROS", "Debrecen"}, {"SZEKCIM", "Piac u. 9."}}));
            for (int n = 1; n <= 3; ++n)
                QVERIFY(store(*m_f, "V", QStringLiteral("Y%1").arg(n, 3, 10, QLatin1Char('0')), d("2025-02-01"), d("2025-03-03"), "ETA",
                              {line("311", "911", 2000 + n)}));
            for (int n = 1; n <= 180; ++n)
                QVERIFY(store(*m_f, "V", QStringLiteral("Z%1").arg(n, 3, 10, QLatin1Char('0')), d("2025-02-01"), d("2025-03-03"), "ZETA",
                              {line("311", "911", 1000 + n)}));
            m_long = collect();
            QVERIFY(m_long);
        }
        TLetterSource source = m_source;
        source.table = m_long.get();
        m_long->SetRowSelection(true);
        int row = -1;
        for (int r = 0; r < m_long->RowCount(); ++r) {
            m_long->SetRecNo(r);
            const bool chosen = m_long->FieldDataByName(QStringLiteral("PARTNERNEV"))->GetAsString() == partner;
            m_long->SetRowSelected(r, chosen);
            if (chosen) row = r;
        }
        QVERIFY(row >= 0);

        QTemporaryDir dir;
        TMailPreviewForm preview;
        QVERIFY(preview.Setup(source, balanceTemplate()));
        QCOMPARE(preview.LetterCount(), 1);
        QString pdf;
        if (printed) {
            // The print job as the printer gets it, drawn into a PDF.
            int jobs = 0;
            preview.PrintJob = [&](TDocumentPages &job) {
                ++jobs;
                pdf = dir.filePath(QStringLiteral("nyomtatas.pdf"));
                return WriteDocumentPdf(job, pdf);
            };
            QVERIFY(preview.PrintLetters());
            QCOMPARE(jobs, 1);
        } else {
            const QStringList written = preview.SaveLetterPdfs(dir.path());
            QCOMPARE(written.size(), 1);
            pdf = written[0];
        }
        QCOMPARE(pdfPageCount(pdf), pages);
        const QString text = pdfText(pdf);
        QVERIFY2(text.startsWith(partner), qPrintable(text.left(200)));
        int at = 0;
        for (int n = 1; n <= items; ++n) {
            // Four-digit forints: a dot after the thousands, ",00" for the fillér.
            const int forint = base + n;
            const QString amount = QStringLiteral("%1.%2,00").arg(forint / 1000).arg(forint % 1000, 3, 10, QLatin1Char('0'));
            const QString expected = QStringLiteral("2025 V %1%2 25. 02. 01. 25. 03. 03. %3 0,00 %3")
                                         .arg(prefix).arg(n, 3, 10, QLatin1Char('0')).arg(amount);
            const int found = int(text.indexOf(expected, at));
            QVERIFY2(found >= 0, qPrintable(expected));
            at = found + 1;
        }
        const QString last = pdfText(pdf, pages, pages);
        QVERIFY2(last.contains(QStringLiteral("Összesen: %1 0,00 %1").arg(total)), qPrintable(last.right(600)));
        QVERIFY(last.contains(QStringLiteral("cégszerű aláírás")));
    }

    // Late-interest letters go only to partners with a late item; Gamma paid its 12 345 on
    // 1 June, 12 days after the due date of 20 May: 12 345 x 12 x 10% / 365 = 40,5863, which
    // the letter shows rounded to the fillér, 40,59 (cut, it would read 40,58).
    void lateInterestLetter()
    {
        TLetterSource source = m_source;
        source.kind = LetterLateInterest;
        source.rates.Add(d("2025-01-01"), Money::fromInt(10));
        source.settings.minDaysLate = 5;
        source.settings.letterDate = d("2026-01-15");
        QCOMPARE(LetterPartnerRows(source), rowsOf({"Gamma Zrt"}));
        source.settings.includeOutstanding = true;
        QCOMPARE(LetterPartnerRows(source).size(), 4);
        source.settings.includeOutstanding = false;

        QVector<TLetter> letters;
        QString error;
        const QString templ = LetterTemplatePath(LetterTemplatesFolder(), QStringLiteral("keskam_kesedelmi.rtf"));
        QVERIFY2(BuildLetters(source, templ, rowsOf({"Gamma Zrt"}), letters, &error), qPrintable(error));
        QVERIFY(letters[0].document);
        const QStringList text = lines(*letters[0].document);
        const int title = text.indexOf(QStringLiteral("\tBizonylat\tÖsszeg\tKésés\t\tKamat%\tKamat összeg\t"));
        QVERIFY(title > 0);
        QCOMPARE(text.mid(title + 1, 3), QStringList({"\t4\t12.345,00\t2025.05.20. - 2025.05.31.\t12 nap\t10%\t40,59\t", "",
                                                      "\t\t\t\t\tÖsszesen:\t40,59"}));
        QCOMPARE(LetterDataBlock(source, rowOf(QStringLiteral("Gamma Zrt"))).totalInterest, Money::fromUnits(405863));
    }

    // A rate with decimals is written the Hungarian way. Gamma's 12 345 from its due date, 20
    // May, to the day before its payment, 31 May: 10% to 24 May, 6,5% from 25 May.
    // 12 345 x 5 x 10% / 365 = 16,9110; 12 345 x 7 x 6,5% / 365 = 15,3890; 32,30 in all.
    void lateInterestRateWithDecimals()
    {
        TLetterSource source = m_source;
        source.kind = LetterLateInterest;
        source.rates.Add(d("2025-01-01"), Money::fromInt(10));
        Money rate;
        QVERIFY(Money::parse(QStringLiteral("6.5"), &rate));
        source.rates.Add(d("2025-05-25"), rate);
        source.settings.minDaysLate = 5;
        source.settings.letterDate = d("2026-01-15");
        QTextDocument templ;
        templ.setPlainText(QStringLiteral("#adatok#"));
        const TLetter letter = BuildLetter(source, templ, rowOf(QStringLiteral("Gamma Zrt")));
        QVERIFY(letter.document);
        const QStringList text = lines(*letter.document);
        QCOMPARE(text.mid(1, 4), QStringList({"\t4\t12.345,00\t2025.05.20. - 2025.05.24.\t5 nap\t10%\t16,91\t",
                                              "\t\t12.345,00\t2025.05.25. - 2025.05.31.\t7 nap\t6,5%\t15,39\t", "",
                                              "\t\t\t\t\tÖsszesen:\t32,30"}));
    }

    // A layout whose first column is an amount: "Összesen:" stands before the first total in
    // its column, the line is one line on the page (label and total one text at one height),
    // and no line of "Összesen:" alone comes before it. Alfa: 125 000 invoiced, 85 000 open.
    void totalsLineWhenTheFirstColumnIsAnAmount()
    {
        TLetterSource source = m_source;
        source.format = TListaFormatum();
        const std::tuple<const char *, const char *, int> columns[] = {
            {"S_SUMHUFT", "Tartozik", TListaOszlop::AlignRight}, {"BIZONYSZAM", "Bizonylat", TListaOszlop::AlignLeft},
            {"S_SUMHUFE", "Egyenleg", TListaOszlop::AlignRight}};
        for (const auto &[field, caption, align] : columns) {
            TListaOszlop c;
            c.FieldName = QString::fromLatin1(field);
            c.Caption = QString::fromUtf8(caption);
            c.Width = 30;
            c.Align = align;
            source.format.Columns << c;
        }
        QTextDocument templ;
        QVERIFY(LoadLetterTemplate(balanceTemplate(), templ, nullptr));
        const TLetter letter = BuildLetter(source, templ, rowOf(QStringLiteral("Alfa Kft")));
        QVERIFY(letter.document);
        const QStringList text = lines(*letter.document);
        QVERIFY2(text.contains(QStringLiteral("\tÖsszesen: 125.000,00\t\t85.000,00")), qPrintable(text.join(u'\n')));
        QVERIFY(!text.contains(QStringLiteral("\tÖsszesen:")));

        TDocumentPages pages;
        AppendLetterPages(pages, {letter});
        QCOMPARE(pages.PageCount(), 1);
        QString label, total;
        for (const QString &item : pages.Page(0)) {
            if (item.endsWith(QStringLiteral(";LEFT;Összesen: 125.000,00"))) label = item;
            if (item.endsWith(QStringLiteral(";LEFT;85.000,00"))) total = item;
        }
        QVERIFY2(!label.isEmpty() && !total.isEmpty(), qPrintable(pages.Page(0).join(u'\n')));
        QCOMPARE(label.section(u';', 1, 1), total.section(u';', 1, 1));
    }

    // The partners that get no letter are named: by name, by code when the row has no name,
    // and the items booked without a partner as such; never a line starting with ":".
    void partnersWithoutLetterNamed()
    {
        TTolvarMemoryDataTable table;
        for (const char *name : {"PARTNERKOD", "PARTNERNEV", "SZEKIRSZ", "SZEKVAROS", "SZEKCIM", "S_HUFE"})
            table.AddField(QLatin1String(name), QString(), MemoryFieldType::String);
        table.AddField(QStringLiteral("MEGJELENITHETO"), QString(), MemoryFieldType::Boolean);
        table.Prepare();
        struct R { const char *code, *name, *city; };
        for (const R &r : {R{"", "", ""}, R{"K9", "", ""}, R{"K7", "Hét Kft", ""}, R{"K8", "", "Eger"}}) {
            table.Append();
            table.FieldDataByName(QStringLiteral("PARTNERKOD"))->SetAsString(QString::fromUtf8(r.code));
            table.FieldDataByName(QStringLiteral("PARTNERNEV"))->SetAsString(QString::fromUtf8(r.name));
            table.FieldDataByName(QStringLiteral("SZEKVAROS"))->SetAsString(QString::fromUtf8(r.city));
            table.FieldDataByName(QStringLiteral("SZEKCIM"))->SetAsString(QStringLiteral("Fő u. 1."));
            table.FieldDataByName(QStringLiteral("S_HUFE"))->SetAsString(QStringLiteral("1.000,00"));
            table.FieldDataByName(QStringLiteral("MEGJELENITHETO"))->SetAsBoolean(true);
        }
        table.SetRowSelection(true);
        for (int r = 0; r < table.RowCount(); ++r) table.SetRowSelected(r, true);
        TLetterSource source = m_source;
        source.table = &table;
        source.summaryLevel = 3;
        m_f->seam.clear();
        TMailPreviewForm preview;
        QVERIFY(preview.Setup(source, balanceTemplate()));
        QCOMPARE(preview.LetterCount(), 1);   // K8 has a city and a street
        QCOMPARE(preview.Letters()[0].partner, QStringLiteral("K8"));
        QCOMPARE(m_f->seam.messages.size(), 1);
        const QStringList note = m_f->seam.messages[0].text.split(u'\n');
        QCOMPARE(note.mid(1), QStringList({"Partner nélküli tételek: a tételeknek nincs partnere, levél nem készült",
                                           "K9: a partnernek nincs megadva a székhelye címe, levél nem készült",
                                           "Hét Kft: a partnernek nincs megadva a székhelye címe, levél nem készült"}));
    }

    // A summary list type other than per voucher: the data block is the partner's balance.
    void otherListTypeGivesTheBalance()
    {
        TLetterSource source = m_source;
        source.summaryLevel = 3;
        QTextDocument templ;
        templ.setPlainText(QStringLiteral("#NEV# tartozása: #adatok# Ft; #adatok#"));
        const TLetter letter = BuildLetter(source, templ, rowOf(QStringLiteral("Alfa Kft")));
        QVERIFY(letter.document);
        // Any letter case; the data block at the first mark only.
        QCOMPARE(letter.document->toPlainText(), QStringLiteral("Alfa Kft tartozása: 85.000,00 Ft; #adatok#"));
    }

    // A template with a mark the program does not know is refused before any letter is made and
    // is left as it was.
    void unknownPlaceholder_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown mark") << QByteArray("{\\rtf1 #nev#\\par Sz\\'e1mlasz\\'e1m: #szamla#\\par}") << "#szamla#";
        QTest::newRow("damaged file") << QByteArray("{\\rtf1 #nev# {\\b ") << "csonka";
    }
    void unknownPlaceholder()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ekfelsz_hibas.rtf"));
        writeFile(path, rtf);
        QVector<TLetter> letters;
        QString error;
        QVERIFY(!BuildLetters(m_source, path, rowsOf({"Alfa Kft"}), letters, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(letters.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), rtf);
    }

    // A letter template with the firm's logo: every letter prints it at its size, 900 × 600
    // twips = 60 × 40 pixels of 1/96 inch = 60 × 254 / 96 = 158.75 by 105.8 tenths of a
    // millimetre, above the partner's name.
    void templatePictureInEveryLetter()
    {
        QImage logo(30, 20, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 255));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ekfelsz_logo.rtf"));
        writeFile(path, "{\\rtf1\\ansi {\\pict\\pngblip\\picwgoal900\\pichgoal600 " + png.toHex() + "}\\par #nev#\\par}");
        QVector<TLetter> letters;
        QString error;
        QVERIFY2(BuildLetters(m_source, path, rowsOf({"Alfa Kft", "Béta Bt"}), letters, &error), qPrintable(error));
        QCOMPARE(letters.size(), 2);
        for (const TLetter &l : letters) {
            QVERIFY2(l.document, qPrintable(l.error));
            TDocumentPages pages;
            QCOMPARE(AppendRichTextPages(pages, *l.document), 1);
            int pictureBottom = -1, nameTop = -1;
            for (const QString &line : pages.Page(0)) {
                const QStringList n = line.section(u'=', 1).split(u';');
                if (line.startsWith(QStringLiteral("image="))) {
                    QVERIFY2(qAbs(n[2].toInt() - n[0].toInt() - 159) <= 1 && qAbs(n[3].toInt() - n[1].toInt() - 106) <= 1,
                             qPrintable(line.left(40)));
                    pictureBottom = n[3].toInt();
                }
                if (line.endsWith(QStringLiteral("Alfa Kft")) || line.endsWith(QStringLiteral("Béta Bt"))) nameTop = n[1].toInt();
            }
            QVERIFY(pictureBottom > 0);
            QVERIFY(nameTop >= pictureBottom);
        }
    }

    // A partner without a seat address gets no letter and is named; the others get theirs.
    void partnerWithoutAddress()
    {
        QVector<TLetter> letters;
        QString error;
        QVERIFY(BuildLetters(m_source, balanceTemplate(), rowsOf({"Alfa Kft", "Delta Kft", "Béta Bt"}), letters, &error));
        QCOMPARE(letters.size(), 3);
        QVERIFY(letters[0].document && letters[2].document);
        QVERIFY(!letters[1].document);
        QCOMPARE(letters[1].partner, QStringLiteral("Delta Kft"));
        QVERIFY(letters[1].error.contains(QStringLiteral("címe")));
    }

    // One letter's file cannot be written (a folder stands in its place): it is named and the
    // other letters are written.
    void failureForOnePartnerOthersWritten()
    {
        QVector<TLetter> letters;
        QVERIFY(BuildLetters(m_source, balanceTemplate(), rowsOf({"Alfa Kft", "Béta Bt", "Gamma Zrt"}), letters, nullptr));
        QTemporaryDir dir;
        const TLetter &beta = letters[1];
        QVERIFY(QDir(dir.path()).mkpath(LetterFileName(beta.partner, beta.row)));
        QStringList failures;
        const QStringList written = WriteLetterPdfs(letters, dir.path(), &failures);
        QCOMPARE(written.size(), 2);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures[0].startsWith(QStringLiteral("Béta Bt: ")));
        for (const QString &path : written) QVERIFY(QFileInfo(path).size() > 0);
        // A partner name cannot lead the file out of the folder.
        QCOMPARE(LetterFileName(QStringLiteral("../../etc/x"), 0), QStringLiteral("001_.._.._etc_x.pdf"));
    }

    // Three letters, Esc pressed while each phase of the run shows a letter: building them
    // (no letter kept, said), saving them (the letters before it saved, its file and the later
    // ones not, said with the number left) and printing them (no further job sent, said).
    void stoppedRunSaysSo_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("step");   // the letter (1-3) Esc is pressed at
        for (const char *phase : {"build", "save", "print"})
            for (int step : {1, 3}) QTest::addRow("%s, at letter %d", phase, step) << phase << step;
    }
    void stoppedRunSaysSo()
    {
        QFETCH(QString, phase);
        QFETCH(int, step);
        const QVector<int> rows = rowsOf({"Alfa Kft", "Béta Bt", "Gamma Zrt"});
        const char *title = phase == u"build" ? "Levelek összeállítása..." : phase == u"save" ? "Levelek mentése..." : "Levelek nyomtatása...";
        EscAtStep esc;
        esc.when = QStringLiteral("%1\n%2 / 3").arg(QString::fromUtf8(title)).arg(step);
        QTemporaryDir dir;
        if (phase == u"build") {
            mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&esc);
            QVector<TLetter> letters;
            QString error;
            const bool built = BuildLetters(m_source, balanceTemplate(), rows, letters, &error);
            mv::setProgressViewFactory(previous);
            QVERIFY(!built);
            QVERIFY(letters.isEmpty());
            QVERIFY2(error.contains(QStringLiteral("megszakítva")), qPrintable(error));
            QVERIFY(esc.shown.contains(esc.when));
            return;
        }
        TMailPreviewForm preview;
        QVERIFY(previewOf(preview, rows));
        QStringList jobs;
        preview.PrintJob = [&](TDocumentPages &pages) {
            jobs << pages.Pages(1).join(u'\n');
            return TPrintOutcome::Printed;
        };
        mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&esc);
        QStringList written;
        bool printed = false;
        if (phase == u"save") written = preview.SaveLetterPdfs(dir.path());
        else printed = preview.PrintLetters();
        mv::setProgressViewFactory(previous);
        QVERIFY(esc.shown.contains(esc.when));
        // The letters before the one Esc was pressed at went out, and only they.
        const int done = step - 1;
        const QString said = m_f->seam.messages.isEmpty() ? QString() : m_f->seam.messages.first().text;
        if (phase == u"save") {
            QCOMPARE(written.size(), done);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), done);
            QVERIFY2(said.contains(QStringLiteral("%1: a mentés megszakítva").arg(preview.Letters()[done].partner))
                         && said.contains(QStringLiteral("(%1 levél)").arg(3 - done)),
                     qPrintable(said));
        } else {
            QVERIFY(!printed);
            QCOMPARE(jobs.size(), done);
            QVERIFY2(said.startsWith(QStringLiteral("A nyomtatás megszakítva: %1 levél elküldve a nyomtatóra, %2 levél nem")
                                         .arg(done)
                                         .arg(3 - done)),
                     qPrintable(said));
        }
        QVERIFY(!ProgressForm());
    }

    // On a machine without a printer, printing three letters says so once and sends nothing,
    // instead of a message (and a 6009) for every letter.
    void noPrinterSaidOnce()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("a printer is installed here; nothing is printed on it");
        TMailPreviewForm preview;
        QVERIFY(previewOf(preview, rowsOf({"Alfa Kft", "Béta Bt", "Gamma Zrt"})));
        QVERIFY(!preview.PrintLetters());
        QCOMPARE(m_f->seam.messages.size(), 1);
        QCOMPARE(m_f->seam.messages[0].text, NoPrinterText());
    }

    void templatePathStaysInFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bare name") << "ekfelsz1.rtf" << true;
        QTest::newRow("parent folder") << "../MirovanConfig.cfg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x.rtf" << false;
        QTest::newRow("empty") << "" << false;
    }
    void templatePathStaysInFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(!LetterTemplatePath(QStringLiteral("/tmp/Levelek"), name).isEmpty(), accepted);
    }

    // The letters dialog: templates of the kind, no template or no partner refused with their
    // messages, the chosen partners marked in the table's row selection.
    void mailsFormChoosesPartners()
    {
        QTemporaryDir empty;
        TMailsForm form;
        form.SetLetterKind(LetterLateInterest, empty.path());
        QCOMPARE(form.CBoxRTFs->count(), 0);
        form.LoadPartnerList(m_source);
        m_f->seam.clear();
        form.ListButton->click();
        form.EditButton->click();
        QCOMPARE(m_f->seam.messages.size(), 2);
        QCOMPARE(m_f->seam.messages[0].number, 6010);
        QCOMPARE(m_f->seam.messages[1].number, 6010);

        form.SetLetterKind(LetterBalance);
        QCOMPARE(form.CBoxRTFs->count(), 2);   // the balance and the dunning letter
        QVERIFY(form.GetTemplateFile().endsWith(QStringLiteral("Levelek/ekfelsz_egyenlegkozlo.rtf")));
        // Every partner shown by the analytics is offered, the one without an address too.
        QCOMPARE(form.LBoxPartners->count(), 4);
        m_f->seam.clear();
        form.ListButton->click();
        QCOMPARE(m_f->seam.messages.size(), 1);
        QCOMPARE(m_f->seam.messages[0].number, 7008);
        form.InvertButton->click();
        form.LBoxPartners->item(0)->setSelected(false);
        const QVector<int> chosen = form.SelectedRows();
        QCOMPARE(chosen.size(), 3);
        form.ListButton->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        for (int r = 0; r < m_table->RowCount(); ++r) QCOMPARE(m_table->RowSelected(r), chosen.contains(r));
    }

    // The preview: the selected partners' letters, the one without an address named once; an
    // edit of letter 2 survives going to letter 3 and back.
    void previewKeepsEdits()
    {
        m_table->SetRowSelection(true);
        for (int r = 0; r < m_table->RowCount(); ++r) m_table->SetRowSelected(r, false);
        for (int r : rowsOf({"Alfa Kft", "Béta Bt", "Delta Kft", "Gamma Zrt"})) m_table->SetRowSelected(r, true);
        m_f->seam.clear();
        TMailPreviewForm preview;
        QVERIFY(preview.Setup(m_source, balanceTemplate()));
        QCOMPARE(preview.LetterCount(), 3);
        QCOMPARE(m_f->seam.messages.size(), 1);
        QVERIFY(m_f->seam.messages[0].text.contains(QStringLiteral("Delta Kft")));
        QCOMPARE(preview.EditMails->text(), QStringLiteral("1 / 3"));
        preview.NextButton->click();
        QTextCursor c(preview.REditText->document());
        c.insertText(QStringLiteral("Kézzel írt sor. "));
        preview.NextButton->click();
        QCOMPARE(preview.EditMails->text(), QStringLiteral("3 / 3"));
        QVERIFY(preview.REditText->toPlainText().startsWith(QStringLiteral("Gamma Zrt")));
        preview.PriorButton->click();
        QVERIFY(preview.REditText->toPlainText().startsWith(QStringLiteral("Kézzel írt sor. Béta Bt")));
        QVERIFY(preview.Letters()[1].document->toPlainText().startsWith(QStringLiteral("Kézzel írt sor.")));
    }
};

QTEST_MAIN(TestLetters)
#include "tst_letters.moc"
