// The reading of an exchange file, decided once before anything of it is stored, the same for
// the cash-desk, invoice and native imports: every stored text is the file's text as its writer
// meant it, or the file is refused (or, in a run a user watches, asked about) before anything is
// stored, the log naming the line. A file refused stores nothing, also when its damage lies past
// the first groups of records or after a record that would ask for a rate; account and registry
// numbers keep every digit whatever separates them; the log says why a run stopped.
#include "filedreturn.h"
#include "importfixture.h"
#include "data/cegadatok.h"
#include "service/cashdeskimport.h"
#include "service/invoiceimport.h"
#include "service/nativeimport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace service;

namespace {

enum Kind { Cash, Invoice, Native };
const char *const KindNames[] = {"cash", "invoice", "native"};

// How the file's text is written down.
enum Writing { Windows1250, Utf8, Utf8WithMark, MarkBeforeWindows1250 };

// Windows-1250 by hand for the letters these files use (the code page's table): the test does
// not lean on the program's converter to say what the writer meant.
QByteArray windows1250(const QString &text)
{
    static const QHash<char16_t, char> table = {
        {u'á', '\xE1'}, {u'é', '\xE9'}, {u'í', '\xED'}, {u'ó', '\xF3'}, {u'ö', '\xF6'}, {u'ő', '\xF5'},
        {u'ú', '\xFA'}, {u'ü', '\xFC'}, {u'ű', '\xFB'}, {u'Á', '\xC1'}, {u'É', '\xC9'}, {u'Ő', '\xD5'},
        {u'…', '\x85'}, {u'€', '\x80'}, {u'–', '\x96'}, {u'\u00A0', '\xA0'}, {u'„', '\x84'}, {u'”', '\x94'}};
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) out += char(c.unicode());
        else if (table.contains(c.unicode())) out += table.value(c.unicode());
        else out += '?';
    }
    return out;
}

QByteArray written(const QString &text, Writing writing)
{
    switch (writing) {
    case Windows1250: return windows1250(text);
    case Utf8: return text.toUtf8();
    case Utf8WithMark: return "\xEF\xBB\xBF" + text.toUtf8();
    case MarkBeforeWindows1250: return "\xEF\xBB\xBF" + windows1250(text);
    }
    return {};
}

QString fields(const ExchangeFields &list, const QString &indent = QStringLiteral("    "))
{
    QString out;
    for (const auto &[name, value] : list) out += QStringLiteral("%1%2=\"%3\"\r\n").arg(indent, name, value);
    return out;
}

// One record of the kind carrying `text` where the kind stores a text: the cash voucher's first
// line text, the invoice's text, the cost bearer's name.
QString recordOf(Kind kind, int n, const QString &text)
{
    switch (kind) {
    case Cash:
        return QStringLiteral("  <PENZTARBIZONYLAT>\r\n")
               + fields({{"BIZSZAM", QStringLiteral("PT-%1").arg(n)}, {"NAPLOJEL", "P"}, {"VALUTA", "HUF"},
                         {"DATUM", "03.04.2025"}, {"BEVET", "IGEN"}, {"OSSZEG1", "1270"}, {"SZOVEG1", text}})
               + QStringLiteral("  </PENZTARBIZONYLAT>\r\n");
    case Invoice:
        return QStringLiteral("  <SZAMLA>\r\n")
               + fields({{"SZAMLASZAM", QStringLiteral("SZ-%1").arg(n)}, {"KELTE", "2025.03.04"}, {"TELJESITES", "2025.03.03"},
                         {"DEVIZA", "FT"}, {"KNAPLO", "V"}, {"SZOVEG", text}})
               + QStringLiteral("    <PARTNER>\r\n") + fields({{"NEV", "Vevo Kft."}}, QStringLiteral("      "))
               + QStringLiteral("    </PARTNER>\r\n    <SZTETEL>\r\n")
               + fields({{"TARTOZIK", "3111"}, {"KOVETEL", "911"}, {"HUF", "100"}}, QStringLiteral("      "))
               + QStringLiteral("    </SZTETEL>\r\n  </SZAMLA>\r\n");
    case Native:
        return QStringLiteral("  <KOLTSEGVISELO>\r\n") + fields({{"KTSGVISELO", QStringLiteral("K%1").arg(n)}, {"SZOVEG", text}})
               + QStringLiteral("  </KOLTSEGVISELO>\r\n");
    }
    return {};
}

// A record of the kind in euros, in a journal of euros, without a stored rate: storing it asks
// for the day's rate.
QString euroRecordOf(Kind kind, int n, const QString &text)
{
    QString r = recordOf(kind, n, text);
    if (kind == Cash) return r.replace(QStringLiteral("\"P\""), QStringLiteral("\"PD\"")).replace(QStringLiteral("\"HUF\""), QStringLiteral("\"EUR\""));
    return r.replace(QStringLiteral("\"V\""), QStringLiteral("\"VD\""))
        .replace(QStringLiteral("\"FT\""), QStringLiteral("\"EUR\""))
        .replace(QStringLiteral("HUF=\"100\""), QStringLiteral("DEV=\"100\""));
}

QString fileText(Kind kind, const QStringList &texts)
{
    QString body;
    for (int i = 0; i < texts.size(); ++i) body += recordOf(kind, i + 1, texts[i]);
    if (kind == Native) body = QStringLiteral("<KOLTSEGVISELOK>\r\n") + body + QStringLiteral("</KOLTSEGVISELOK>\r\n");
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n") + body + QStringLiteral("</ADATCSERE>\r\n");
}

// The line (from 1) of the byte at `offset`.
int lineAt(const QByteArray &bytes, qsizetype offset) { return int(bytes.left(offset).count('\n')) + 1; }

// The line of the first byte above 127 past a byte-order mark.
int firstNonAsciiLine(const QByteArray &bytes)
{
    for (qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80) return lineAt(bytes, i);
    return 0;
}

bool namesLine(const QString &message, int line)
{
    return QRegularExpression(QStringLiteral("(^|\\D)%1\\. sor").arg(line)).match(message).hasMatch();
}

QStringList messagesOf(const TImportLog &log)
{
    QStringList out;
    for (const TImportLogLine &l : log.lines) out << l.message;
    return out;
}

bool isReadingQuestion(const mv::MessageRequest &m) { return m.caption == QStringLiteral("Az adatcsere-állomány kódolása"); }

} // namespace

class TestImportReading : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ImportFixture> f;

    // The run of the kind over the fixture's file; the native import always has a user.
    struct Outcome {
        bool read = false;
        int stored = 0;
    };
    Outcome run(Kind kind, TImportLog &log, bool unattended)
    {
        TImportOptions options;
        options.unattended = unattended;
        if (kind == Native) {
            const TNativeImportRun r = ImportNativeXmlFile(f->path, log);
            return {r.read, r.storedOf(TNativeKind::CostBearer)};
        }
        const TImportRun r = kind == Cash ? ImportCashDeskFile(f->path, log, options) : ImportInvoiceFile(f->path, log, options);
        AddRunCountLines(log, r, f->path);
        return {r.read, r.stored};
    }
    // The texts the run stored where the kind keeps them, sorted.
    QStringList storedTexts(Kind kind)
    {
        QStringList out;
        if (kind == Native) {
            mvdata::Query q(&f->db());
            q.setSql(QStringLiteral("SELECT SZOVEG FROM main.Koltsegviselok"), {});
            if (q.open())
                for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next()) out << q.value(0).toString();
        } else {
            for (const TBizonylatFejRecord &h : f->headers()) out << h.MEGJEGYZ[0];
        }
        out.sort();
        return out;
    }
    // The run (a user watching it) with the rate prompt counting its questions and giving none.
    Outcome runCountingRates(Kind kind, TImportLog &log, int &asked)
    {
        SetExchangeRatePrompt([&](TDevizaRecord &, int) {
            ++asked;
            return false;
        });
        const Outcome outcome = run(kind, log, false);
        SetExchangeRatePrompt({});
        return outcome;
    }
    // The cash journal of euros the euro records go to (the invoices' one is the company's).
    bool addEuroCashJournal()
    {
        return addRow(f->db(), QStringLiteral("Naplok"), {{"EV", 2025}, {"NAPLOJEL", "PD"}, {"KEPTIPUS", 3}, {"DEVIZANEM", "EUR"}});
    }
    int storedCount(Kind kind) { return f->count(kind == Native ? QStringLiteral("Koltsegviselok") : QStringLiteral("BizonylatFej")); }

private slots:
    void init()
    {
        f = std::make_unique<ImportFixture>();
        QVERIFY(f->opened);
        UserRightsLevel() = 2;
    }
    void cleanup() { f.reset(); }

private:
    // Each import over files written each way. `bad` is a byte put into record `badRecord`'s
    // text (1-3); `refusedAt` the byte whose line the refusal names (empty: the file's first
    // line above ASCII). A refused file stores nothing and the log names its line; a file read
    // one sure way stores the texts as written. The native import is watched by a user, who
    // leaves a question about two readings unanswered (the default: not taken over).
    static void readingRows(int kind)
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("writing");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("badRecord");
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QByteArray>("refusedAt");
        const QStringList hungarian{QStringLiteral("Szőlő és bor Kft."), QStringLiteral("Gyümölcs Bt."),
                                    QStringLiteral("Ez tükör – 5 €")};
        const QStringList plain{QStringLiteral("Kovács és Társa"), QStringLiteral("Győri Őrző Bt."), QStringLiteral("Fa és kő")};
        {
            const auto row = [&](const char *name) { return &QTest::addRow("%s, %s", KindNames[kind], name); };
            // Windows-1250 whose every line is also UTF-8: É before "…" and "€" (C9 85, C9 80),
            // "ó" before a no-break space, a dash and a no-break space (F3 A0 96 A0).
            *row("1250, every line also UTF-8")
                << kind << int(Windows1250)
                << QStringList{QStringLiteral("FELÉ… Bt."), QStringLiteral("ELÉ€ Kft."), QStringLiteral("Igazgató\u00A0–\u00A0Nagy")}
                << 0 << QByteArray() << false << QByteArray();
            *row("1250, Hungarian letters") << kind << int(Windows1250) << plain << 0 << QByteArray() << false << QByteArray();
            *row("UTF-8, Hungarian letters only") << kind << int(Utf8) << hungarian << 0 << QByteArray() << false << QByteArray();
            *row("UTF-8, a Greek letter")
                << kind << int(Utf8) << QStringList{QStringLiteral("Szőlő és bor Kft."), QStringLiteral("β-karotin Bt."), QStringLiteral("Gyümölcs")}
                << 0 << QByteArray() << false << QByteArray();
            *row("UTF-8, Á and a Greek letter")
                << kind << int(Utf8) << QStringList{QStringLiteral("ÁRPÁD Kft."), QStringLiteral("Ωmega Bt."), QStringLiteral("Alfa")}
                << 0 << QByteArray() << false << QByteArray();
            *row("UTF-8 with its mark") << kind << int(Utf8WithMark)
                                        << QStringList{QStringLiteral("Szőlő Kft."), QStringLiteral("Ωmega Bt."), QStringLiteral("ELɀ")}
                                        << 0 << QByteArray() << false << QByteArray();
            *row("a byte-order mark before 1250 text") << kind << int(MarkBeforeWindows1250) << plain << 0 << QByteArray() << true
                                                       << QByteArray();
            // Greek alone: UTF-8 "Ω" (CE A9) is "Î©" in the code page; neither is plainly the text.
            *row("UTF-8, a Greek letter alone")
                << kind << int(Utf8) << QStringList{QStringLiteral("Alfa"), QStringLiteral("Ωmega Bt."), QStringLiteral("Beta")}
                << 0 << QByteArray() << true << QByteArray();
            // UTF-8 text with one code page "ő" (F5) in it: one reading or the other garbles a line.
            *row("UTF-8 text with a 1250 byte") << kind << int(Utf8) << hungarian << 3 << QByteArray("\xF5") << true
                                                << QByteArray("\xF5");
            for (int record = 1; record <= 3; ++record) {
                const QByteArray name1250 = QStringLiteral("1250, 81h in record %1").arg(record).toUtf8();
                *row(name1250.constData()) << kind << int(Windows1250) << plain << record << QByteArray("\x81") << true
                                           << QByteArray("\x81");
                const QByteArray nameUtf8 = QStringLiteral("UTF-8, 81h in record %1").arg(record).toUtf8();
                *row(nameUtf8.constData()) << kind << int(Utf8) << hungarian << record << QByteArray("\x81") << true
                                           << QByteArray("\x81");
            }
        }
    }
    void checkReading()
    {
        QFETCH(int, kind);
        QFETCH(int, writing);
        QFETCH(QStringList, texts);
        QFETCH(int, badRecord);
        QFETCH(QByteArray, bad);
        QFETCH(bool, refused);
        QFETCH(QByteArray, refusedAt);
        QByteArray bytes = written(fileText(Kind(kind), texts), Writing(writing));
        if (badRecord > 0) {
            // Into the record's text, after its first two letters (ASCII in every text here).
            const QByteArray anchor = '"' + texts[badRecord - 1].left(2).toLatin1();
            const qsizetype at = bytes.indexOf(anchor);
            QVERIFY(at > 0 && bytes.indexOf(anchor, at + 1) < 0);
            bytes.insert(at + anchor.size(), bad);
        }
        QVERIFY(writeFile(f->path, bytes));
        TImportLog log;
        const Outcome outcome = run(Kind(kind), log, true);
        const QString all = messagesOf(log).join(u'\n');
        if (!refused) {
            QVERIFY2(outcome.read, qPrintable(all));
            QStringList expected = texts;
            expected.sort();
            QCOMPARE(storedTexts(Kind(kind)), expected);
            QCOMPARE(outcome.stored, 3);
            return;
        }
        QVERIFY(!outcome.read);
        QCOMPARE(storedCount(Kind(kind)), 0);
        const int line = refusedAt.isEmpty() ? firstNonAsciiLine(bytes) : lineAt(bytes, bytes.indexOf(refusedAt));
        QVERIFY(line > 2);
        QVERIFY2(!log.lines.isEmpty() && namesLine(log.lines[0].message, line), qPrintable(QStringLiteral("line %1:\n").arg(line) + all));
        QFile kept(f->path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

private slots:
    void cashFileReadOneSureWay_data() { readingRows(Cash); }
    void cashFileReadOneSureWay() { checkReading(); }
    void invoiceFileReadOneSureWay_data() { readingRows(Invoice); }
    void invoiceFileReadOneSureWay() { checkReading(); }
    void nativeFileReadOneSureWay_data() { readingRows(Native); }
    void nativeFileReadOneSureWay() { checkReading(); }

    // A file that reads two ways, neither plainly its text, in a run a user watches: asked once,
    // before anything is stored, showing its first line that differs in both readings (worked
    // by hand: "Ω" is CE A9 in UTF-8, "Î©" in the code page); the answer is the reading every
    // record is stored in, and the log says which was chosen. Cancel takes nothing over.
    void twoWayFileAskedWhenWatched_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        for (int kind : {Cash, Invoice, Native}) {
            QTest::addRow("%s, UTF-8 chosen", KindNames[kind]) << kind << int(mv::mrYes) << QStringLiteral("Ωmega Bt.");
            QTest::addRow("%s, 1250 chosen", KindNames[kind]) << kind << int(mv::mrNo) << QStringLiteral("Î©mega Bt.");
            QTest::addRow("%s, cancelled", KindNames[kind]) << kind << int(mv::mrCancel) << QString();
        }
    }
    void twoWayFileAskedWhenWatched()
    {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        const QByteArray bytes = fileText(Kind(kind), {QStringLiteral("Alfa"), QStringLiteral("Ωmega Bt."), QStringLiteral("Beta")}).toUtf8();
        QVERIFY(writeFile(f->path, bytes));
        f->seam.messageAnswers << answer;
        TImportLog log;
        const Outcome outcome = run(Kind(kind), log, false);
        QList<mv::MessageRequest> asked;
        for (const mv::MessageRequest &m : std::as_const(f->seam.messages))
            if (isReadingQuestion(m)) asked << m;
        QCOMPARE(asked.size(), 1);
        const int line = firstNonAsciiLine(bytes);
        QVERIFY2(asked[0].text.contains(QStringLiteral("%1. sor").arg(line)) && asked[0].text.contains(QStringLiteral("Ωmega Bt."))
                     && asked[0].text.contains(QStringLiteral("Î©mega Bt.")),
                 qPrintable(asked[0].text));
        const QString all = messagesOf(log).join(u'\n');
        if (stored.isEmpty()) {
            QVERIFY(!outcome.read);
            QCOMPARE(storedCount(Kind(kind)), 0);
            QVERIFY2(namesLine(log.lines[0].message, line), qPrintable(all));
            return;
        }
        QVERIFY2(outcome.read, qPrintable(all));
        QCOMPARE(storedTexts(Kind(kind)), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), stored}));
        QVERIFY2(log.lines[0].message.contains(answer == mv::mrYes ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1250")), qPrintable(all));
    }

    // A byte neither reading allows in record 251 of 300 (past the first group of 250), or
    // right after a record that would ask for the day's rate: the file is refused before any
    // record is stored or any rate asked, it stays as it was, and the log names its line.
    void badByteLateInTheFileStoresNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("badRecord");
        for (int kind : {Cash, Invoice}) {
            QTest::addRow("%s, record 251 of 300", KindNames[kind]) << kind << 300 << 251;
            QTest::addRow("%s, after a record asking a rate", KindNames[kind]) << kind << 3 << 3;
        }
    }
    void badByteLateInTheFileStoresNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, records);
        QFETCH(int, badRecord);
        QVERIFY(addEuroCashJournal());
        QString body;
        for (int n = 1; n <= records; ++n) {
            // The second record asks for a rate when it is stored.
            const QString text = QStringLiteral("Tétel %1").arg(n);
            QString r = n == 2 ? euroRecordOf(Kind(kind), n, text) : recordOf(Kind(kind), n, text);
            if (n == badRecord) r.replace(QStringLiteral("Tétel"), QStringLiteral("Té\x81tel"));
            body += r;
        }
        QByteArray bytes = ("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n" + body + "</ADATCSERE>\r\n").toUtf8();
        // The stand-in character becomes the raw byte 81h.
        bytes.replace(QStringLiteral("\x81").toUtf8(), QByteArray("\x81"));
        QVERIFY(writeFile(f->path, bytes));
        const int rates = f->count(QStringLiteral("Devizak"));
        TImportLog log;
        int asked = 0;
        const Outcome outcome = runCountingRates(Kind(kind), log, asked);
        QVERIFY(!outcome.read);
        QCOMPARE(asked, 0);
        QCOMPARE(f->count(QStringLiteral("BizonylatFej")), 0);
        QCOMPARE(f->count(QStringLiteral("Devizak")), rates);
        const int line = lineAt(bytes, bytes.indexOf('\x81'));
        const QString all = messagesOf(log).join(u'\n');
        QVERIFY2(namesLine(log.lines[0].message, line), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("tárolása nem sikerült")) && !all.contains(QStringLiteral("importálása volt sikeres")),
                 qPrintable(all));
        QFile kept(f->path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // Account, tax and registry numbers written with dashes, blanks or both: every digit is
    // stored, in the company data, a native partner and an invoice's partner.
    void everyDigitOfANumberKept_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("taxNumber");
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("statistical");
        QTest::newRow("dashed") << "11111111-22222222-33333333" << "12345678-2-42" << "123-456-789" << "12345678-1234-123-12";
        QTest::newRow("spaced") << "11111111 22222222 33333333" << "12345678 2 42" << "123 456 789" << "12345678 1234 123 12";
        QTest::newRow("mixed") << "11111111-22222222 33333333" << "12345678-2 42" << "123-456 789" << "12345678 1234-123-12";
    }
    void everyDigitOfANumberKept()
    {
        QFETCH(QString, account);
        QFETCH(QString, taxNumber);
        QFETCH(QString, registry);
        QFETCH(QString, statistical);
        const QString allAccount = QStringLiteral("111111112222222233333333");
        const QString allTax = QStringLiteral("12345678242");
        const QString native =
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n<PARTNEREK>\r\n  <PARTNER>\r\n")
            + fields({{"PARTNER", "P1"}, {"NEV", "Szamlas Kft."}, {"ADOSZAM", taxNumber}, {"BANKSZLA", account}})
            + QStringLiteral("  </PARTNER>\r\n</PARTNEREK>\r\n<CEGADATOK>\r\n  <CEGADAT>\r\n")
            + fields({{"CEGNEV", "Szamlas Ceg Kft."}, {"ADOSZAM", taxNumber}, {"BANK1_SZAMLA", account}, {"BANK2_SZAMLA", account},
                      {"BANK3_SZAMLA", account}, {"TBTORZSSZAM", registry}, {"KSHSZAM", statistical}, {"ONKORM_SZAMLA", registry}})
            + QStringLiteral("  </CEGADAT>\r\n</CEGADATOK>\r\n</ADATCSERE>\r\n");
        QVERIFY(writeFile(f->path, native.toUtf8()));
        f->seam.messageAnswers << mv::mrYes;   // the company data overwritten
        TImportLog log;
        QVERIFY(ImportNativeXmlFile(f->path, log).read);
        const TPartnerRecord partner = f->partnerNamed(QStringLiteral("Szamlas Kft."));
        QCOMPARE(partner.BANKSZLA, allAccount);
        QCOMPARE(partner.ADOSZAM, allTax);
        TCegAdatok saved(f->gear.CompanyPath());
        QVERIFY(saved.Load());
        for (int bank = 0; bank < 3; ++bank) QCOMPARE(saved.Rec.BankSzla[bank], allAccount);
        QCOMPARE(saved.Rec.AdoSzam, allTax);
        QCOMPARE(saved.Rec.TBTorzs, QStringLiteral("123456789"));
        QCOMPARE(saved.Rec.OnkormSzla, QStringLiteral("123456789"));
        QCOMPARE(saved.Rec.KSHSzam, QStringLiteral("12345678123412312"));

        QString invoice = recordOf(Invoice, 1, QStringLiteral("Szamla"));
        // Another tax number, or the invoice's partner would be the one the native file made.
        const QString otherTax = QString(taxNumber).replace(QStringLiteral("12345678"), QStringLiteral("87654321"));
        invoice.replace(QStringLiteral("NEV=\"Vevo Kft.\""), QStringLiteral("NEV=\"Bankos Kft.\" BANK=\"%1\" ADOSZAM=\"%2\"").arg(account, otherTax));
        QVERIFY(writeFile(f->path, fileText(Invoice, {}).replace(QStringLiteral("</ADATCSERE>"), invoice + QStringLiteral("</ADATCSERE>")).toUtf8()));
        TImportOptions options;
        options.unattended = true;
        QCOMPARE(ImportInvoiceFile(f->path, log, options).stored, 1);
        const TPartnerRecord invoicePartner = f->partnerNamed(QStringLiteral("Bankos Kft."));
        QCOMPARE(invoicePartner.BANKSZLA, allAccount);
        QCOMPARE(invoicePartner.ADOSZAM, QStringLiteral("87654321242"));
    }

    // After the filed-period question is answered No, a record in the filed period is refused
    // without its exchange rate being asked: no rate is typed for a record that is not stored.
    void declinedFiledPeriodAsksNoRate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("cash") << int(Cash);
        QTest::newRow("invoice") << int(Invoice);
    }
    void declinedFiledPeriodAsksNoRate()
    {
        QFETCH(int, kind);
        QVERIFY(addEuroCashJournal());
        const QString r = euroRecordOf(Kind(kind), 1, QStringLiteral("Euros"));
        QVERIFY(writeFile(f->path, fileText(Kind(kind), {}).replace(QStringLiteral("</ADATCSERE>"), r + QStringLiteral("</ADATCSERE>")).toUtf8()));
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        const int rates = f->count(QStringLiteral("Devizak"));
        TImportLog log;
        int asked = 0;
        const Outcome outcome = runCountingRates(Kind(kind), log, asked);   // the filed-period question: No, the default
        QCOMPARE(FiledPeriodQuestions(f->seam).size(), 1);
        QVERIFY(outcome.read);
        QCOMPARE(outcome.stored, 0);
        QCOMPARE(asked, 0);
        QCOMPARE(f->count(QStringLiteral("Devizak")), rates);
        QVERIFY2(messagesOf(log).join(u'\n').contains(QStringLiteral("benyújtva")), qPrintable(messagesOf(log).join(u'\n')));
    }

    // The file changed while the run read it (a later line turned into one no reading allows,
    // while the user typed a rate): the records not yet committed are taken back, and the log
    // says why, and that the file could not be read to its end, instead of an empty reason and
    // a count of success.
    void fileChangedDuringTheRunSaysWhy()
    {
        QVERIFY(addEuroCashJournal());
        const QString euro = euroRecordOf(Cash, 2, QStringLiteral("Euros"));
        // A long third record puts the fourth past the reader's first block of the file.
        const QString text = fileText(Cash, {}).replace(
            QStringLiteral("</ADATCSERE>"), recordOf(Cash, 1, QStringLiteral("Elso")) + euro
                                                + recordOf(Cash, 3, QString(100000, u'x')) + recordOf(Cash, 4, QStringLiteral("Negyedik"))
                                                + QStringLiteral("</ADATCSERE>"));
        const QByteArray bytes = text.toUtf8();
        QVERIFY(writeFile(f->path, bytes));
        const qsizetype fourth = bytes.indexOf("Negyedik");
        SetExchangeRatePrompt([&](TDevizaRecord &rate, int) {
            QFile file(f->path);
            if (file.open(QIODevice::ReadWrite) && file.seek(fourth)) file.write("\x81");
            rate.DEVIZANEM = QStringLiteral("EUR");
            rate.ELADASI = rate.VETELI = rate.MNB = rate.ERTEKELESI = Money::fromInt(400);
            rate.MENNYISEG = 1;
            return true;
        });
        TImportLog log;
        TImportOptions options;
        options.unattended = false;
        const TImportRun r = ImportCashDeskFile(f->path, log, options);
        AddRunCountLines(log, r, f->path);
        SetExchangeRatePrompt({});
        const QString all = messagesOf(log).join(u'\n');
        // The first record was committed before the rate was asked; the second and third,
        // stored after it, are taken back with the reason.
        QCOMPARE(r.stored, 1);
        QCOMPARE(f->count(QStringLiteral("BizonylatFej")), 1);
        QVERIFY(!r.clean());
        QVERIFY2(namesLine(log.lines[0].message, lineAt(bytes, fourth)), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("2 tétel tárolása nem sikerült: az adatcsere-állomány nem olvasható végig")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("olvasása megszakadt: a beolvasott 3 bizonylatból 1 bizonylat")), qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestImportReading)
#include "tst_importreading.moc"
