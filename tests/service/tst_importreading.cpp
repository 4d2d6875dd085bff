// The reading of an exchange file, decided once before anything of it is stored, the same for
// the cash-desk, invoice and native imports: every stored text is the file's text as its writer
// meant it, or the file is refused (or, in a run a user watches, asked about) before anything is
// stored, the log naming the line. A file refused stores nothing, also when its damage lies past
// the first groups of records or after a record that would ask for a rate; account and registry
// numbers keep every digit whatever separates them, and one that could be kept only by changing
// it (a letter, a digit more than its field holds) refuses its record, naming its line, field and
// value; the log says why a run stopped. Only a plain file is read or moved: a link, a pipe or a
// folder in the exchange file's place is refused by name, nothing stored, nothing moved.
#include "filedreturn.h"
#include "importfixture.h"
#include "data/cegadatok.h"
#include "plantedentries.h"
#include "platform/userfile.h"
#include "service/cashdeskimport.h"
#include "service/importdialog.h"
#include "service/invoiceimport.h"
#include "service/nativeimport.h"
#include "service/yearopening.h"
#include "platform/codepage.h"
#include "scripttexts.h"
#include "modaldialog.h"
#include "interposedinteraction.h"
#include "reports/selectionframe.h"

#include <QRegularExpression>
#include <cstdio>
#include <optional>
#include <utility>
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

// In front of the fixture's seam, `onQuestion` run (once) as the reading question comes up: what
// a sibling program does while the box stands.
class WhileAsked final : public InterposedInteraction {
public:
    WhileAsked(mv::Interaction &inner, std::function<void()> onQuestion) : InterposedInteraction(inner), m_onQuestion(std::move(onQuestion)) {}
    int showMessage(const mv::MessageRequest &request) override
    {
        if (isReadingQuestion(request) && m_onQuestion) std::exchange(m_onQuestion, {})();
        return InterposedInteraction::showMessage(request);
    }

private:
    std::function<void()> m_onQuestion;
};

// The text written as `writing` says; false in `lossless` when the code page lacks a character.
QByteArray writtenAs(const QString &text, scripttexts::Writing writing, bool *lossless)
{
    *lossless = true;
    switch (writing) {
    case scripttexts::Writing::Utf8: return text.toUtf8();
    case scripttexts::Writing::Utf8WithMark: return "\xEF\xBB\xBF" + text.toUtf8();
    case scripttexts::Writing::Windows1250: return mv::encodeText(text, mv::TextCodec::Windows1250, lossless);
    }
    return {};
}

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
    // One exchange folder for every import (cash desk, invoicing, native and the wizard).
    QString useOneExchangeFolder()
    {
        const QString folder = f->useCashDeskFolder();
        SetupData().TrennickDir = SetupData().ImportDir = folder;
        return folder;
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

private:
    // Each script and language (scripttexts.h: Hungarian, German, Czech, Slovak, Polish,
    // Romanian with capitals before signs, Greek, Cyrillic, Hebrew, Arabic, Armenian, CJK), in
    // UTF-8 with and without its mark and in the code page where it holds them, alone or beside
    // Hungarian text, through every import: the cash desk's unattended run (the one its macro
    // starts), its dialog, the invoice dialog, the native import and the year-opening wizard's
    // run. A file with one sure reading stores every text as written; any other is asked about
    // where a user watches (once, its first line above ASCII named, the text shown in the
    // reading it was written in; the default answer takes nothing over) and refused unattended,
    // the log naming the line; nothing of it is stored, nothing moved.
    void checkScripts()
    {
        namespace st = scripttexts;
        QFETCH(QString, run);
        QFETCH(QString, text);
        QFETCH(int, writing);
        QFETCH(bool, beside);
        QFETCH(bool, sure);
        const QString folder = useOneExchangeFolder();
        const QString path = folder + QStringLiteral("Feladas.xml");
        const Kind kind = run.startsWith(u"cash") ? Cash : run.startsWith(u"invoice") ? Invoice : Native;
        QStringList texts{text};
        if (beside) texts << st::hungarianText();
        bool lossless = false;
        const QByteArray bytes = writtenAs(fileText(kind, texts), st::Writing(writing), &lossless);
        QVERIFY(lossless);
        QVERIFY(writeFile(path, bytes));
        QStringList said;
        bool moved = false;
        if (run == u"cash unattended") {
            const TUnattendedImportSummary s = RunCashDeskImportUnattended();
            QVERIFY(s.ran);
            moved = !s.archivedTo.isEmpty();
            for (const TImportLogLine &l : s.lines) said << l.message;
        } else if (run == u"wizard") {
            TImportLog log;
            QString archived;
            RunNativeImportFile(path, false, log, &archived);
            moved = !archived.isEmpty();
            said = messagesOf(log);
        } else if (run == u"native") {
            TImportLog log;
            ImportNativeXmlFile(path, log);
            said = messagesOf(log);
        } else {
            // Two cash vouchers stored: the dialog offers the list of them to edit.
            std::optional<ModalAnswer> editList;
            if (kind == Cash && sure && beside) editList.emplace(rejectModal<reports::TTetelSelectFM>());
            TImportDlg dialog(kind == Cash ? TImportSource::CashDesk : TImportSource::Invoicing, false);
            dialog.Start();
            moved = !dialog.archivedTo().isEmpty();
            said = messagesOf(dialog.log());
        }
        const QString all = said.join(u'\n');
        QList<mv::MessageRequest> asked;
        for (const mv::MessageRequest &m : std::as_const(f->seam.messages))
            if (isReadingQuestion(m)) asked << m;
        if (sure) {
            QVERIFY(asked.isEmpty());
            texts.sort();
            QCOMPARE(storedTexts(kind), texts);
            QVERIFY2(run == u"native" || moved, qPrintable(all));
            return;
        }
        const int line = firstNonAsciiLine(bytes);
        QCOMPARE(asked.size(), run == u"cash unattended" ? 0 : 1);
        if (!asked.isEmpty())
            QVERIFY2(asked[0].text.contains(QStringLiteral("%1. sor").arg(line)) && asked[0].text.contains(text), qPrintable(asked[0].text));
        QCOMPARE(storedCount(kind), 0);
        QVERIFY(!moved);
        QVERIFY2(namesLine(all, line), qPrintable(QStringLiteral("line %1:\n").arg(line) + all));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }
    static void scriptRows(const char *run)
    {
        namespace st = scripttexts;
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("writing");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("sure");
        for (const st::Script &script : st::scripts())
            for (const st::Writing writing : st::writingsOf(script))
                for (const bool beside : {false, true})
                    QTest::addRow("%s, %s, %s%s", run, script.name, st::writingName(writing), beside ? ", beside Hungarian" : "")
                        << QString::fromLatin1(run) << script.text << int(writing) << beside << st::sure(script, writing, beside);
    }

private slots:
    void scriptsOnTheCashDeskUnattendedRun_data() { scriptRows("cash unattended"); }
    void scriptsOnTheCashDeskUnattendedRun() { checkScripts(); }
    void scriptsOnTheCashDeskDialog_data() { scriptRows("cash dialog"); }
    void scriptsOnTheCashDeskDialog() { checkScripts(); }
    void scriptsOnTheInvoiceDialog_data() { scriptRows("invoice dialog"); }
    void scriptsOnTheInvoiceDialog() { checkScripts(); }
    void scriptsOnTheNativeImport_data() { scriptRows("native"); }
    void scriptsOnTheNativeImport() { checkScripts(); }
    void scriptsOnTheYearOpeningWizard_data() { scriptRows("wizard"); }
    void scriptsOnTheYearOpeningWizard() { checkScripts(); }

    // The cash-desk program writes the exchange file anew while the reading question about it
    // stands: the answer is for the file asked about. A new file that reads two ways is asked
    // about afresh and stored as that answer says (UTF-8 "Caf頖" is "Café – " in the code page:
    // E9 A0 96; "Ωmega" is "Î©mega": CE A9); one with a sure reading is read so, the log saying
    // the answer went unused. Never is the first answer applied to the new file.
    void answerIsForTheFileAsked_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("questions");
        const QByteArray greek = fileText(Cash, {QStringLiteral("Ωmega Hellas Kft.")}).toUtf8();
        const QByteArray cafe = mv::encodeText(fileText(Cash, {QStringLiteral("Café\u00A0– Bar Kft.")}), mv::TextCodec::Windows1250);
        const QByteArray plain = mv::encodeText(fileText(Cash, {QStringLiteral("Gyümölcs Kft.")}), mv::TextCodec::Windows1250);
        QTest::newRow("UTF-8 answered, a 1250 file asked again")
            << greek << cafe << QList<int>{mv::mrYes, mv::mrNo} << QStringList{QStringLiteral("Café\u00A0– Bar Kft.")} << 2;
        QTest::newRow("1250 answered, a UTF-8 file asked again")
            << cafe << greek << QList<int>{mv::mrNo, mv::mrYes} << QStringList{QStringLiteral("Ωmega Hellas Kft.")} << 2;
        QTest::newRow("asked again, cancelled") << greek << cafe << QList<int>{mv::mrYes, mv::mrCancel} << QStringList() << 2;
        QTest::newRow("a new file with one sure reading")
            << greek << plain << QList<int>{mv::mrYes} << QStringList{QStringLiteral("Gyümölcs Kft.")} << 1;
    }
    void answerIsForTheFileAsked()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, next);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, stored);
        QFETCH(int, questions);
        const QString folder = f->useCashDeskFolder();
        const QString path = folder + QStringLiteral("Feladas.xml");
        QVERIFY(writeFile(path, first));
        for (int answer : answers) f->seam.messageAnswers << answer;
        WhileAsked swap(f->seam, [&] {
            // Written as a sibling program writes: a new file put in the old one's place.
            const QString work = folder + QStringLiteral("Feladas.tmp");
            QVERIFY(writeFile(work, next));
            QVERIFY(std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) == 0);
        });
        TImportDlg dialog(TImportSource::CashDesk, false);
        dialog.Start();
        const QString all = messagesOf(dialog.log()).join(u'\n');
        int asked = 0;
        for (const mv::MessageRequest &m : std::as_const(f->seam.messages)) asked += isReadingQuestion(m);
        QCOMPARE(asked, questions);
        QCOMPARE(storedTexts(Cash), stored);
        QVERIFY2(all.contains(QStringLiteral("kérdés óta megváltozott")), qPrintable(all));
        if (stored.isEmpty()) {
            QVERIFY(dialog.archivedTo().isEmpty());
            return;
        }
        // The new file was read whole, as it is: it is the one archived.
        QVERIFY2(!dialog.archivedTo().isEmpty(), qPrintable(all));
        if (questions == 1) QVERIFY2(!all.contains(QStringLiteral("a felhasználó választása szerint")), qPrintable(all));
    }

    // The unattended run refuses a file that reads two ways, and the company's import log, read
    // back from its file, names the line in both readings: "Ω" (U+03A9, which the code page
    // lacks) spelled by its code, "Î©" (CE A9) as the code page has it.
    void twoWayRefusalReadsBackFromTheLog()
    {
        const QString folder = f->useCashDeskFolder();
        const QByteArray bytes = fileText(Cash, {QStringLiteral("Ωmega Hellas Kft.")}).toUtf8();
        QVERIFY(writeFile(folder + QStringLiteral("Feladas.xml"), bytes));
        QVERIFY(RunCashDeskImportUnattended().ran);
        QCOMPARE(storedCount(Cash), 0);
        QVector<TImportLogLine> lines;
        QVERIFY(LoadImportLog(ImportLogFileName(f->gear.CompanyPath()), lines));
        const int line = firstNonAsciiLine(bytes);
        bool named = false;
        QStringList all;
        for (const TImportLogLine &l : std::as_const(lines)) {
            all << l.message;
            named = named || (namesLine(l.message, line) && l.message.contains(QStringLiteral("SZOVEG1=\"U+03A9mega Hellas Kft.\""))
                              && l.message.contains(QStringLiteral("SZOVEG1=\"Î©mega Hellas Kft.\"")));
        }
        QVERIFY2(named, qPrintable(all.join(u'\n')));
    }

    // A byte neither reading allows in the first record past the run's first group, or
    // right after a record that would ask for the day's rate: the file is refused before any
    // record is stored or any rate asked, it stays as it was, and the log names its line.
    void badByteLateInTheFileStoresNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("badRecord");
        const int group = TImportOptions().groupSize;
        for (int kind : {Cash, Invoice}) {
            QTest::addRow("%s, the first record past the first group", KindNames[kind]) << kind << group + 50 << group + 1;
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

    // A number field of each import holding digits that fill its field exactly, a digit more,
    // a letter, or separators only. Kept values are stored as the digits the file gives (worked
    // by hand: 12 700 Ft is 127000000 ten-thousandths); a value that could be kept only by
    // changing it refuses its record: nothing of it stored, the log naming the line the record
    // begins on, the field and what stood there; the record after it is stored as ever.
    void numberFieldKeptOrRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");   // "refused": the record is refused
        const QString account24 = QStringLiteral("11111111-22222222-33333333");
        const QString account25 = QStringLiteral("11111111-22222222-333333334");
        const QString iban = QStringLiteral("HU42 1177 3016 1111 1018 0000 0000");
        const auto rows = [&](Kind kind, const char *field, const QStringList &values, const QStringList &stored) {
            const char *cases[] = {"fills the field", "a digit more", "a letter", "separators only"};
            for (int i = 0; i < values.size(); ++i)
                QTest::addRow("%s %s, %s", KindNames[kind], field, cases[i]) << int(kind) << QString::fromLatin1(field) << values[i] << stored[i];
        };
        const QString no = QStringLiteral("refused");
        rows(Cash, "OSSZEG1", {"922 337 203", "9223372036854776", "127O0", " - "}, {"9223372030000", no, no, "0"});
        rows(Cash, "KOD", {"2147483647", "21474836470", "12a", "--"}, {"1", no, no, "1"});
        rows(Invoice, "BANK", {account24, account25, iban, "- -"}, {"111111112222222233333333", no, no, ""});
        rows(Invoice, "ADOSZAM", {"12345678-2-42", "12345678-2-421", "1234567B-2-42", "-"}, {"12345678242", no, no, ""});
        rows(Invoice, "HUF", {"922337203", "9223372036854776", "12O0"}, {"9223372030000", no, no});
        rows(Invoice, "FIZMOD", {"255", "2555", "1x", " "}, {"255", no, no, "0"});
        rows(Native, "BANKSZLA", {account24, account25, iban, "- -"}, {"111111112222222233333333", no, no, ""});
        rows(Native, "ADOSZAM", {"12345678-2-42", "12345678-2-421", "1234567B-2-42", "-"}, {"12345678242", no, no, ""});
        rows(Native, "TELEPHELY", {"255", "2555", "1a", "-"}, {"255", no, no, "0"});
        // The largest amount an amount field holds: 922 337 203 685 477 forints (2^63 - 1
        // ten-thousandths, the fraction left out).
        rows(Native, "AFA_ALAPSZAZ", {"922337203685477", "9223372036854770", "2x7", "-"}, {"9223372036854770000", no, no, "0"});
        // A number or code a record is found by, filling its field or a character longer: cut,
        // two numbers sharing their first characters would be taken for one.
        const auto keyRows = [&](Kind kind, const char *field, const QString &fills, const QString &kept) {
            QTest::addRow("%s %s, fills the field", KindNames[kind], field) << int(kind) << QString::fromLatin1(field) << fills << kept;
            QTest::addRow("%s %s, a character more", KindNames[kind], field) << int(kind) << QString::fromLatin1(field) << fills + u'9' << no;
        };
        keyRows(Cash, "BIZSZAM", QStringLiteral("PT-123456789012"), QStringLiteral("1"));
        keyRows(Invoice, "SZAMLASZAM", QStringLiteral("SZ-1234567890123456789012"), QStringLiteral("1"));
        keyRows(Native, "PARTNER", QStringLiteral("P12345678901234"), QStringLiteral("P12345678901234"));
    }
    void numberFieldKeptOrRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        // The probe record carries the value, the record after it none; each is told apart by
        // its number or name. `read` is what the probe record stored in the field's column.
        QString probe, second, opening, read, secondRead;
        const ExchangeFields cash{{"NAPLOJEL", "P"}, {"VALUTA", "HUF"}, {"DATUM", "03.04.2025"}, {"BEVET", "IGEN"}, {"OSSZEG1", "1270"}};
        const auto with = [&](ExchangeFields list, const QString &name, const QString &v) {
            bool set = false;
            for (auto &[n, old] : list)
                if (n == name) old = v, set = true;
            if (!set) list.append({name, v});
            return list;
        };
        const auto invoiceOf = [&](const QString &number, const QString &partner, const QString &name, const QString &v) {
            ExchangeFields header{{"SZAMLASZAM", number}, {"KELTE", "2025.03.04"}, {"TELJESITES", "2025.03.03"}, {"DEVIZA", "FT"}, {"KNAPLO", "V"}};
            ExchangeFields partnerFields{{"NEV", partner}};
            ExchangeFields item{{"TARTOZIK", "3111"}, {"KOVETEL", "911"}, {"HUF", "100"}};
            if (name == u"FIZMOD" || name == u"SZAMLASZAM") header = with(header, name, v);
            if (name == u"BANK" || name == u"ADOSZAM") partnerFields = with(partnerFields, name, v);
            if (name == u"HUF") item = with(item, name, v);
            return QString::fromUtf8(::invoice(header, partnerFields, {item}, {}));
        };
        switch (Kind(kind)) {
        case Cash:
            probe = QString::fromUtf8(exchangeRecord("PENZTARBIZONYLAT", with(with(cash, "BIZSZAM", "PT-1"), field, value)));
            second = QString::fromUtf8(exchangeRecord("PENZTARBIZONYLAT", with(cash, "BIZSZAM", "PT-2")));
            opening = QStringLiteral("<PENZTARBIZONYLAT>");
            read = field == u"KOD"       ? QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM='PT-1'")
                   : field == u"BIZSZAM" ? QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM LIKE 'PT-1%'")
                                         : QStringLiteral("SELECT AFABRUTTO FROM main.BizonylatFej WHERE SZAMLASZAM='PT-1'");
            secondRead = QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM='PT-2'");
            break;
        case Invoice:
            probe = invoiceOf(QStringLiteral("SZ-1"), QStringLiteral("Probe Kft."), field, value);
            second = invoiceOf(QStringLiteral("SZ-2"), QStringLiteral("Second Kft."), QString(), QString());
            opening = QStringLiteral("<SZAMLA>");
            secondRead = QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM='SZ-2'");
            read = field == u"BANK"      ? QStringLiteral("SELECT BANKSZLA FROM main.PartnerTorzs WHERE NEV='Probe Kft.'")
                   : field == u"ADOSZAM" ? QStringLiteral("SELECT ADOSZAM FROM main.PartnerTorzs WHERE NEV='Probe Kft.'")
                   : field == u"FIZMOD"  ? QStringLiteral("SELECT FIZETESMOD FROM main.BizonylatFej WHERE SZAMLASZAM='SZ-1'")
                   : field == u"SZAMLASZAM" ? QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM LIKE 'SZ-1%'")
                                         : QStringLiteral("SELECT t.FORINTOSSZ FROM main.BizonylatTetelek t JOIN main.BizonylatFej h ON "
                                                          "h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM "
                                                          "WHERE h.SZAMLASZAM='SZ-1' AND t.TARTOZIK='3111'");
            break;
        case Native:
            if (field == u"AFA_ALAPSZAZ") {
                const auto journal = [&](const QString &code, const ExchangeFields &extra) {
                    return QStringLiteral("  <NAPLO>\r\n") + fields(ExchangeFields{{"EV", "2025"}, {"NAPLOJEL", code}, {"KEPTIPUS", "0"}} + extra)
                           + QStringLiteral("  </NAPLO>\r\n");
                };
                probe = QStringLiteral("<NAPLOK>\r\n") + journal(QStringLiteral("X1"), {{field, value}});
                second = journal(QStringLiteral("X2"), {}) + QStringLiteral("</NAPLOK>\r\n");
                opening = QStringLiteral("<NAPLO>\r");
                read = QStringLiteral("SELECT AFA_ALAPSZ FROM main.Naplok WHERE NAPLOJEL='X1'");
                secondRead = QStringLiteral("SELECT count(*) FROM main.Naplok WHERE NAPLOJEL='X2'");
            } else {
                const auto partner = [&](const QString &code, const QString &name, const ExchangeFields &extra) {
                    return QStringLiteral("  <PARTNER>\r\n") + fields(ExchangeFields{{"PARTNER", code}, {"NEV", name}} + extra)
                           + QStringLiteral("  </PARTNER>\r\n");
                };
                probe = QStringLiteral("<PARTNEREK>\r\n") + partner(QStringLiteral("P1"), QStringLiteral("Probe Kft."), {{field, value}});
                second = partner(QStringLiteral("P2"), QStringLiteral("Second Kft."), {}) + QStringLiteral("</PARTNEREK>\r\n");
                opening = QStringLiteral("<PARTNER>\r");
                read = QStringLiteral("SELECT %1 FROM main.PartnerTorzs WHERE NEV='Probe Kft.'").arg(field);
                secondRead = QStringLiteral("SELECT count(*) FROM main.PartnerTorzs WHERE NEV='Second Kft.'");
            }
            break;
        }
        const QByteArray bytes = (QStringLiteral("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n") + probe + second
                                  + QStringLiteral("</ADATCSERE>\r\n")).toUtf8();
        QVERIFY(writeFile(f->path, bytes));
        TImportLog log;
        int asked = 0;
        const Outcome outcome = runCountingRates(Kind(kind), log, asked);
        const QString all = messagesOf(log).join(u'\n');
        QVERIFY2(outcome.read, qPrintable(all));
        QCOMPARE(asked, 0);
        const QVariant got = f->db().scalar(read);
        QCOMPARE(f->db().scalar(secondRead).toInt(), 1);
        if (stored != u"refused") {
            QCOMPARE(got.toString(), stored);
            return;
        }
        // Refused: the record after it stored, nothing of the probe record (neither it nor its
        // partner), and the line names where it begins, the field and the value.
        QVERIFY2(!got.isValid() || got.toString() == u"0", qPrintable(got.toString()));
        if (kind == Invoice) QCOMPARE(f->count(QStringLiteral("PartnerTorzs"), QStringLiteral("NEV='Probe Kft.'")), 0);
        const int line = lineAt(bytes, bytes.indexOf(opening.toUtf8()));
        const QString expected = QStringLiteral("%1. sorában kezdődő").arg(line);
        bool named = false;
        for (const QString &m : messagesOf(log))
            named = named || (m.contains(expected) && m.contains(field + QStringLiteral(" mezőjében „") + value + u'”'));
        QVERIFY2(named, qPrintable(QStringLiteral("line %1, %2:\n").arg(line).arg(field) + all));
    }

    // A record refused for its number, then one in euros whose rate is missing, in a run a user
    // watches: the rate is asked once, for the record that is stored; the refused record
    // stores nothing and asks nothing. Worked by hand: 100 EUR at a selling rate of 400 is
    // 40 000 Ft on the invoice's item; 1 270 EUR of cash at 400 is 508 000 Ft gross.
    void rateAskedAfterARefusedRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("cash") << int(Cash);
        QTest::newRow("invoice") << int(Invoice);
    }
    void rateAskedAfterARefusedRecord()
    {
        QFETCH(int, kind);
        QVERIFY(addEuroCashJournal());
        QString bad = recordOf(Kind(kind), 1, QStringLiteral("Rossz"));
        if (kind == Cash) bad.replace(QStringLiteral("OSSZEG1=\"1270\""), QStringLiteral("OSSZEG1=\"12O0\""));
        else bad.replace(QStringLiteral("HUF=\"100\""), QStringLiteral("HUF=\"1OO\""));
        QVERIFY(bad.contains(u'O'));
        const QString body = bad + euroRecordOf(Kind(kind), 2, QStringLiteral("Euros"));
        QVERIFY(writeFile(f->path, fileText(Kind(kind), {}).replace(QStringLiteral("</ADATCSERE>"), body + QStringLiteral("</ADATCSERE>")).toUtf8()));
        int asked = 0;
        SetExchangeRatePrompt([&](TDevizaRecord &rate, int) {
            ++asked;
            rate.DEVIZANEM = QStringLiteral("EUR");
            rate.ELADASI = rate.VETELI = rate.MNB = rate.ERTEKELESI = Money::fromInt(400);
            rate.MENNYISEG = 1;
            return true;
        });
        TImportLog log;
        const Outcome outcome = run(Kind(kind), log, false);
        SetExchangeRatePrompt({});
        const QString all = messagesOf(log).join(u'\n');
        QCOMPARE(asked, 1);
        QCOMPARE(outcome.stored, 1);
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].MEGJEGYZ[0], QStringLiteral("Euros"));
        if (kind == Cash) QCOMPARE(heads[0].AFABRUTTO, money(508000));
        else QCOMPARE(f->postingLines(heads[0].NAPLOJEL, heads[0].BIZONYSZAM).value(0).FORINTOSSZ, money(40000));
        QVERIFY2(all.contains(kind == Cash ? QStringLiteral("OSSZEG1 mezőjében „12O0”") : QStringLiteral("HUF mezőjében „1OO”")), qPrintable(all));
    }

    // An exchange rate of any XML file: a rate holding a letter, a unit too large, or a currency
    // code longer than three is refused naming its line and field; the rate after it is stored.
    // Worked by hand: 400,5 Ft is 4005000 ten-thousandths.
    void rateFieldKeptOrRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");   // the selling rate, "refused" when refused
        QTest::newRow("rate kept") << "FT" << "400,5" << "4005000";
        QTest::newRow("rate with a letter") << "FT" << "4OO" << "refused";
        QTest::newRow("unit too large") << "MENNY" << "1000000000" << "refused";
        QTest::newRow("currency code too long") << "PENZNEM" << "EURO" << "refused";
    }
    void rateFieldKeptOrRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        const auto rate = [&](const QString &currency, const QString &name, const QString &v) {
            ExchangeFields list{{"PENZNEM", currency}, {"DATUM", "2025.03.04"}, {"MENNY", "1"}, {"FT", "400"}, {"FT_V", "390"}};
            for (auto &[n, old] : list)
                if (n == name) old = v;
            return QString::fromUtf8(exchangeRecord("ARFOLYAM", list));
        };
        const QByteArray bytes = (QStringLiteral("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n") + rate(QStringLiteral("GBP"), field, value)
                                  + rate(QStringLiteral("USD"), QString(), QString()) + QStringLiteral("</ADATCSERE>\r\n")).toUtf8();
        QVERIFY(writeFile(f->path, bytes));
        TImportLog log;
        ImportExchangeFile(TImportSource::AnyXml, f->path, log, TImportOptions());
        const QString all = messagesOf(log).join(u'\n');
        QCOMPARE(f->count(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM='USD' AND DATUM='2025-03-04'")), 1);
        const QVariant got = f->db().scalar(QStringLiteral("SELECT ELADASI FROM main.Devizak WHERE DEVIZANEM IN ('GBP','EUR') "
                                                           "AND DATUM='2025-03-04'"));
        if (stored != u"refused") {
            QCOMPARE(got.toString(), stored);
            return;
        }
        QVERIFY2(!got.isValid(), qPrintable(got.toString()));
        const QString expected = QStringLiteral("%1. sorában kezdődő árfolyamtétel %2 mezőjében „%3”")
                                     .arg(lineAt(bytes, bytes.indexOf("<ARFOLYAM>")))
                                     .arg(field, value);
        QVERIFY2(all.contains(expected), qPrintable(expected + u'\n' + all));
    }

    // A native file whose company tax number holds a letter or a digit too many cannot be told
    // the open company's or another's: refused whole, nothing stored, the field named.
    void unreadableCompanyTaxNumberRefusesTheFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("a digit more") << "12345678-2-421";
        QTest::newRow("a letter") << "HU12345678-2-42";
    }
    void unreadableCompanyTaxNumberRefusesTheFile()
    {
        QFETCH(QString, value);
        const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n<CEGADATOK>\r\n  <CEGADAT>\r\n")
                             + fields({{"CEGNEV", "Ceg Kft."}, {"ADOSZ", value}}) + QStringLiteral("  </CEGADAT>\r\n</CEGADATOK>\r\n")
                             + fileText(Native, {QStringLiteral("Egy")}).section(QStringLiteral("<ADATCSERE>\r\n"), 1);
        QVERIFY(writeFile(f->path, text.toUtf8()));
        TImportLog log;
        const TNativeImportRun r = ImportNativeXmlFile(f->path, log);
        QVERIFY(!r.read);
        QCOMPARE(f->count(QStringLiteral("Koltsegviselok")), 0);
        const QString all = messagesOf(log).join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("ADOSZ mezőjében „") + value + u'”'), qPrintable(all));
    }

    // A link (to a whole exchange file elsewhere), a pipe or a folder in the exchange file's
    // place, for each import and its run that moves a finished file: refused by name, nothing
    // stored, nothing moved or made beside it, and what the link leads to untouched.
    void onlyAPlainFileIsRead_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        for (const char *run : {"cash unattended", "cash dialog", "invoice dialog", "native", "rates"}) {
            QTest::addRow("%s, link to a file", run) << run << "link" << "hivatkozás";
            QTest::addRow("%s, pipe", run) << run << "fifo" << "csővezeték (FIFO)";
            QTest::addRow("%s, folder", run) << run << "folder" << "mappa";
        }
    }
    void onlyAPlainFileIsRead()
    {
        QFETCH(QString, run);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        const QString folder = useOneExchangeFolder();
        const QString path = folder + QStringLiteral("Feladas.xml");
        // What the link leads to: a file the run would take over whole.
        QTemporaryDir theirs;
        const Kind kind = run.startsWith(u"cash") ? Cash : run.startsWith(u"invoice") ? Invoice : Native;
        QByteArray bytes = fileText(kind, {QStringLiteral("Egy"), QStringLiteral("Ketto")}).toUtf8();
        if (run == u"rates")
            bytes.replace("</ADATCSERE>", "<ARFOLYAM>\r\nPENZNEM=\"EUR\"\r\nDATUM=\"2025.03.04\"\r\nFT=\"400\"\r\nFT_V=\"390\"\r\n</ARFOLYAM>\r\n</ADATCSERE>");
        const QString target = theirs.filePath(QStringLiteral("Feladas.xml"));
        QVERIFY(writeFile(target, bytes));
        if (planted == u"link") QVERIFY(QFile::link(target, path));
        else QVERIFY_PLANTED(path, planted);
        FifoWatchdog watchdog({path});
        const QMap<QString, QByteArray> before = plantedTree(folder);
        const int rates = f->count(QStringLiteral("Devizak"));
        QStringList said;
        if (run == u"cash unattended") {
            const TUnattendedImportSummary s = RunCashDeskImportUnattended();
            QVERIFY(s.ran);
            QVERIFY(s.archivedTo.isEmpty());
            for (const TImportLogLine &l : s.lines) said << l.message;
        } else if (run == u"native") {
            TImportLog log;
            QString archived;
            RunNativeImportFile(path, false, log, &archived);
            QVERIFY(archived.isEmpty());
            said = messagesOf(log);
        } else if (run == u"rates") {
            TImportLog log;
            TImportOptions options;
            ImportExchangeFile(TImportSource::AnyXml, path, log, options);
            said = messagesOf(log);
        } else {
            TImportDlg dialog(kind == Cash ? TImportSource::CashDesk : TImportSource::Invoicing, false);
            dialog.Start();
            QVERIFY(dialog.archivedTo().isEmpty());
            said = messagesOf(dialog.log());
        }
        QVERIFY(!watchdog.fired());
        const QString all = said.join(u'\n');
        QVERIFY2(all.contains(mv::notAFileText(path, planted == u"link" ? mv::EntryKind::Link
                                                   : planted == u"fifo" ? mv::EntryKind::Fifo
                                                                        : mv::EntryKind::Folder)),
                 qPrintable(all));
        QVERIFY2(all.contains(found), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("sérült")), qPrintable(all));
        QCOMPARE(f->count(QStringLiteral("BizonylatFej")), 0);
        QCOMPARE(f->count(QStringLiteral("Koltsegviselok")), 0);
        QCOMPARE(f->count(QStringLiteral("Devizak")), rates);
        // Nothing moved, nothing made beside it (the import log lives in the company folder).
        QCOMPARE(plantedTree(folder), before);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // The cash-desk program writes a new exchange file while a run waits for a rate: the run
    // stores what it read, and the new file, which no run has read, stays in the exchange folder
    // for the next run instead of being moved into the archive with its records unread. A file
    // left as it was read is archived.
    void fileWrittenAnewDuringTheRunStays_data()
    {
        QTest::addColumn<bool>("writtenAnew");
        QTest::newRow("written anew") << true;
        QTest::newRow("left as read") << false;
    }
    void fileWrittenAnewDuringTheRunStays()
    {
        QFETCH(bool, writtenAnew);
        QVERIFY(addEuroCashJournal());
        const QString folder = f->useCashDeskFolder();
        const QString path = folder + QStringLiteral("Feladas.xml");
        QVERIFY(writeFile(path, fileText(Cash, {}).replace(QStringLiteral("</ADATCSERE>"), euroRecordOf(Cash, 1, QStringLiteral("Euros"))
                                                                                                  + QStringLiteral("</ADATCSERE>")).toUtf8()));
        const QByteArray next = fileText(Cash, {QStringLiteral("Uj")}).replace(QStringLiteral("PT-1"), QStringLiteral("PT-9")).toUtf8();
        SetExchangeRatePrompt([&](TDevizaRecord &rate, int) {
            if (writtenAnew) {
                // Written as a sibling program writes: a new file put in the old one's place.
                const QString work = folder + QStringLiteral("Feladas.tmp");
                if (writeFile(work, next)) QFile::rename(work, path) || (QFile::remove(path) && QFile::rename(work, path));
            }
            rate.ELADASI = rate.VETELI = rate.MNB = rate.ERTEKELESI = Money::fromInt(400);
            rate.MENNYISEG = 1;
            return true;
        });
        TImportDlg dialog(TImportSource::CashDesk, false);
        dialog.Start();
        SetExchangeRatePrompt({});
        const QString all = messagesOf(dialog.log()).join(u'\n');
        QCOMPARE(dialog.lastRun().stored, 1);
        QCOMPARE(f->count(QStringLiteral("BizonylatFej")), 1);
        if (!writtenAnew) {
            QVERIFY2(!dialog.archivedTo().isEmpty(), qPrintable(all));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QVERIFY2(dialog.archivedTo().isEmpty(), qPrintable(all));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), next);
        QVERIFY2(all.contains(QStringLiteral("az átvétel óta megváltozott")), qPrintable(all));
    }

    // The move of a finished file: a link, a pipe or a folder put in its place after the run is
    // refused by name, stays where it stands, and no archive folder is made for it.
    void archiveMovesOnlyAPlainFile_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("entry");
        QTest::newRow("link") << "link" << int(mv::EntryKind::Link);
        QTest::newRow("pipe") << "fifo" << int(mv::EntryKind::Fifo);
        QTest::newRow("folder") << "folder" << int(mv::EntryKind::Folder);
    }
    void archiveMovesOnlyAPlainFile()
    {
        QFETCH(QString, planted);
        QFETCH(int, entry);
        const QString folder = f->useCashDeskFolder();
        const QString path = folder + QStringLiteral("Feladas.xml");
        QTemporaryDir theirs;
        const QString target = theirs.filePath(QStringLiteral("x.xml"));
        QVERIFY(writeFile(target, "x"));
        if (planted == u"link") QVERIFY(QFile::link(target, path));
        else QVERIFY_PLANTED(path, planted);
        const QMap<QString, QByteArray> before = plantedTree(folder);
        QString why;
        QVERIFY(ArchiveExchangeFile(path, &why).isEmpty());
        QVERIFY2(why.contains(mv::notAFileText(path, mv::EntryKind(entry))), qPrintable(why));
        QCOMPARE(plantedTree(folder), before);
        QCOMPARE(QDir(theirs.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.xml")});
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

QTEST_MAIN(TestImportReading)
#include "tst_importreading.moc"
