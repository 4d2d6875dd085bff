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
#include "companyfixture.h"
#include "reportfixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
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

// The text of a PDF, its blanks made single; empty without the tool.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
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

} // namespace

class TestLetters : public QObject {
    Q_OBJECT

    std::unique_ptr<VoucherFixture> m_f;
    std::unique_ptr<TTolvarMemoryDataTable> m_table;
    TLetterSource m_source;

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

        TListaData data;
        data.ListKind = KindPartnerAnalytics;
        TVSZAnalitikaParameter &p = data.VSZAnalitika;
        p.EV = 2025;
        p.SZAMLASZAM_A = 311;
        p.TDATUM1 = d("2025-01-01");
        p.TDATUM2 = d("2025-12-31");
        p.NYITONAPLO = p.ZARONAPLO = true;
        p.HONAP1 = 0;
        p.HONAP2 = 13;
        p.TIPUS = 2;
        p.MORATORIUMDATUM = d("2025-12-31");
        TListQueryResult result;
        QVERIFY2(RunListQuery(data, db, result), qPrintable(result.error));
        m_table = CollectCustomerSupplierAnalytics(data, result, db);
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

        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) QSKIP("pdftotext is not installed");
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
