// The import of the program's own exchange layout: a file of every record kind written from
// the kinds' field tables, the stored rows checked field by field, the same file a second time
// storing nothing, refused records logged while the others are stored, the take-over replacing
// templates and chart record by record, vouchers referring to what the books lack refused whole,
// and a file of another company refused whole.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "nativefile.h"
#include "service/nativeimport.h"
#include "service/yearopening.h"

#include <QDir>

#include <QtTest>

using namespace service;

namespace {

Money amount(int whole) { return Money::fromInt(whole); }

const QString Journals = QStringLiteral("NAPLOK");
const QString Templates = QStringLiteral("GAZDASAGIESEMENYEK");
const QString Vouchers = QStringLiteral("BIZONYLATOK");
const QString Partners = QStringLiteral("PARTNEREK");
const QString CostBearers = QStringLiteral("KOLTSEGVISELOK");
const QString Companies = QStringLiteral("CEGADATOK");
const QString Chart = QStringLiteral("SZAMLATUKOR");

QString journal(const Fields &f) { return xmlRecord(QStringLiteral("NAPLO"), f); }
QString costBearer(const QString &code, const QString &text)
{
    return xmlRecord(QStringLiteral("KOLTSEGVISELO"), {{"KTSGVISELO", code}, {"SZOVEG", text}});
}
QString account(const QString &number, const QString &name, const QString &kind = QStringLiteral("0"))
{
    return xmlRecord(QStringLiteral("FOKSZAMLA"), {{"EV", "2025"}, {"SZAMLASZAM", number}, {"SZAMLANEV", name}, {"KONTIRJELLEG", kind}});
}
QString posting(const Fields &f) { return xmlRecord(QStringLiteral("TETEL"), f); }
QString vatLine(const Fields &f) { return xmlRecord(QStringLiteral("AFASOR"), f); }
QString voucher(const Fields &f, const QString &lines = QString()) { return xmlRecord(QStringLiteral("BIZONYLAT"), f, lines); }

// A file holding every record kind, with one refused record of most kinds.
QString everyKind()
{
    const QString journals = journal({{"EV", "2025"},
                                      {"NAPLOJEL", "IMP"},
                                      {"KEPTIPUS", "5"},
                                      {"NAPLONEV", "  Átvett nyitó  "},
                                      {"SORSZ_AUTO", "igen"},
                                      {"SORSZ_JEL", "IM"},
                                      {"SORSZAM", "0"},
                                      {"DEVIZANEM", "ft"},
                                      {"DEVIZAMOD", "1"},
                                      {"AFA_ALAPSZAZ", "27,00"},
                                      {"AFA_TIPUS", "5"},
                                      {"AFA_OROKOL", "nem"},
                                      {"PARTNERKELL", "IGEN"},
                                      {"AFAOSSZESIT", "NEM"},
                                      {"AFA_TARTOZIK", "466"},
                                      {"AFA_KOVETEL", "454"},
                                      {"AFA_SZOVEG", "ÁFA"},
                                      {"T2_TARTOZIK", "5"},
                                      {"X2_KOVETEL", "454"},
                                      {"T2_SZOVEG", "Anyag"}})
                             + journal({{"EV", "2025"}, {"NAPLOJEL", "V"}, {"KEPTIPUS", "0"}, {"NAPLONEV", "Vevő"}});
    const QString templates = xmlRecord(QStringLiteral("GAZDESEMENY"),
                                        {{"GKOD", " IMP1 "}, {"SZOVEG", "Átvett esemény"}, {"EREDETI", "IGEN"}},
                                        xmlRecord(QStringLiteral("GSOROK"),
                                                  {{"TARTOZIK", "*5*11"}, {"KOVETEL", "454"}, {"SZOVEG", "Anyag"}, {"KTSGVISELO", "K1"}})
                                            + xmlRecord(QStringLiteral("GSOROK"), {{"TARTOZIK", "466"}, {"KOVETEL", "454"}}));
    const QString vouchers =
        voucher({{"EV", "2025"},
                 {"NAPLOJEL", "IMP"},
                 {"BIZONYSZAM", "NY-1"},
                 {"SZAMLASZAM", "SZ-1"},
                 {"BIZONYKELT", "2025.01.01"},
                 {"PARTNER", "P9"},
                 {"DEVIZANEM", ""},
                 {"MEGJEGYZES1", "Nyitás"},
                 {"FIZETENDO", "999"},
                 {"AUTOMATA", "0"}},
                posting({{"EV", "2025"}, {"NAPLOJEL", "IMP"}, {"TARTOZIK", "3111"}, {"KOVETEL", "491"},
                         {"FORINTOSSZEG", "12700"}, {"SZOVEG", "Vevő nyitás"}, {"PARTNER", "P9"}})
                    + posting({{"EV", "2025"}, {"NAPLOJEL", "IMP"}, {"BIZONYSZAM", "NY-1"}, {"TARTOZIK", "491"},
                               {"KOVETEL", "4541"}, {"FORINTOSSZEG", "5000"}})
                    + posting({{"EV", "2024"}, {"NAPLOJEL", "IMP"}, {"TARTOZIK", "3111"}, {"KOVETEL", "491"},
                               {"FORINTOSSZEG", "1"}})
                    + vatLine({{"EV", "2025"}, {"NAPLOJEL", "IMP"}, {"TELJESKELT", "2025.01.01"}, {"AFATIPUS", "501"},
                               {"AFASOROK", "02"}, {"AFA_SZAZALEK", "27"}, {"BRUTTO", "12700"}, {"NETTO", "10000"},
                               {"AFAOSSZEG", "2700"}}))
        + voucher({{"EV", "2025"}, {"NAPLOJEL", "IMP"}, {"BIZONYKELT", "2025.01.02"}},
                  posting({{"EV", "2025"}, {"NAPLOJEL", "IMP"}, {"TARTOZIK", "3111"}, {"KOVETEL", "491"}, {"FORINTOSSZEG", "300"}}))
        + voucher({{"EV", "2025"}, {"BIZONYSZAM", "X"}});
    const QString partners =
        xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", "P9"},
                                              {"TELEPHELY", "0"},
                                              {"NEV", " Kilenc Kft "},
                                              {"HOSSZUNEV", "Kilenc Korlátolt Felelősségű Társaság"},
                                              {"ORSZAGKOD", "hun"},
                                              {"SZEKIRSZ", "1111"},
                                              {"SZEKVAROS", "Budapest"},
                                              {"SZEKCIM", "Fő utca 9."},
                                              {"ADOSZAM", "12345678-2-42"},
                                              {"EUADOSZAM", "HU-12345678"},
                                              {"BANKSZLA", "11111111-22222222"},
                                              {"FIZETESMOD", "2"},
                                              {"FIZETESIDO", "150"},
                                              {"JELLEG", "1"},
                                              {"DEVIZANEM", "FT"},
                                              {"EMAIL", "iroda@kilenc.hu"}})
        + xmlRecord(QStringLiteral("PARTNER"), {{"NEV", "Kódnélküli Bt"}, {"ADOSZAM", "87654321-1-13"}})
        + xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", "P10"}});
    const QString companies = xmlRecord(QStringLiteral("CEGADAT"), {{"CEGNEV", "Átvett Cég Kft"},
                                                                   {"CEGVAROS", "Győr"},
                                                                   {"ADOSZAM", "11223344-2-08"},
                                                                   {"TEAOR2", "6920"},
                                                                   {"BANK2_NEV", "Második Bank"},
                                                                   {"BANK1_SZAMLA", "11111111-22222222-33333333"},
                                                                   {"BANK2_SZAMLA", "12345678-12345678"},
                                                                   {"EVAKEZDET", "2025.01.01"},
                                                                   {"PARTNER_AUTO", "NEM"},
                                                                   {"FIZETESIIDO", "15"}});
    return exchangeFile(xmlBlock(Journals, journals) + xmlBlock(Templates, templates) + xmlBlock(Vouchers, vouchers)
                        + xmlBlock(Partners, partners)
                        + xmlBlock(CostBearers, costBearer("K1", " Első ") + costBearer("K2", ""))
                        + xmlBlock(Companies, companies)
                        + xmlBlock(Chart, account("9991", "Átvett gyűjtő", "3") + account("99911", "Átvett alszámla")
                                              + account("311", "Vevők")));
}

// A valid file of every kind, one record each, written line by line so that the test knows
// where each record begins and ends: cutting it after any line (or inside a field) tells which
// records are whole (their closing line read), which one the file ends in, and which are missing.
struct CutFixture {
    struct Record {
        TNativeKind kind;
        int first = 0, last = 0;   // the lines of its opening and closing tags
        int taxLine = -1;          // the company record's ADOSZ line
    };
    QStringList lines;
    QVector<Record> records;
    // Lines cut inside a field's value: the line and the characters of it kept.
    QVector<std::pair<int, int>> fieldCuts;

    void block(const QString &outer, TNativeKind kind, const QString &inner, const Fields &fields,
               const QString &sub = QString(), const Fields &subFields = {}, const QString &cutField = QString())
    {
        lines << QStringLiteral("<%1>").arg(outer);
        Record r{kind, int(lines.size()), 0};
        lines << QStringLiteral("  <%1>").arg(inner);
        const auto field = [&](const QString &name, const QString &value) {
            if (name == u"ADOSZ") r.taxLine = int(lines.size());
            // A cut three characters into the value (the value keeps at least one more).
            if (name == cutField) fieldCuts.append({int(lines.size()), int(name.size()) + 6 + 3});
            lines << QStringLiteral("    %1=\"%2\"").arg(name, value);
        };
        for (const auto &[name, value] : fields) field(name, value);
        if (!sub.isEmpty()) {
            lines << QStringLiteral("    <%1>").arg(sub);
            for (const auto &[name, value] : subFields) field(name, value);
            lines << QStringLiteral("    </%1>").arg(sub);
        }
        r.last = int(lines.size());
        lines << QStringLiteral("  </%1>").arg(inner) << QStringLiteral("</%1>").arg(outer);
        records.append(r);
    }

    CutFixture()
    {
        lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") << QStringLiteral("<ADATCSERE>");
        block(Journals, TNativeKind::Journal, "NAPLO", {{"EV", "2025"}, {"NAPLOJEL", "NYI"}, {"KEPTIPUS", "5"}, {"NAPLONEV", "Nyitó napló"}},
              {}, {}, "NAPLONEV");
        block(Templates, TNativeKind::Template, "GAZDESEMENY", {{"GKOD", "CUT1"}, {"SZOVEG", "Vágott esemény"}}, "GSOROK",
              {{"TARTOZIK", "5"}, {"KOVETEL", "454"}}, "SZOVEG");
        block(Vouchers, TNativeKind::Voucher, "BIZONYLAT",
              {{"EV", "2025"}, {"NAPLOJEL", "NYI"}, {"BIZONYSZAM", "N1"}, {"BIZONYKELT", "2025.01.02"}}, "TETEL",
              {{"EV", "2025"}, {"NAPLOJEL", "NYI"}, {"TARTOZIK", "384"}, {"KOVETEL", "491"}, {"FORINTOSSZEG", "12700"}},
              "FORINTOSSZEG");
        block(Partners, TNativeKind::Partner, "PARTNER", {{"PARTNER", "P7"}, {"NEV", "Hetes Kft"}}, {}, {}, "NEV");
        block(CostBearers, TNativeKind::CostBearer, "KOLTSEGVISELO", {{"KTSGVISELO", "K7"}, {"SZOVEG", "Ideiglenes"}}, {}, {},
              "SZOVEG");
        block(Companies, TNativeKind::CompanyData, "CEGADAT",
              {{"CEGNEV", "Vágott Kft"}, {"ADOSZ", "12345678-2-42"}, {"ADOSZAM", "12345678-2-42"}}, {}, {}, "ADOSZAM");
        block(Chart, TNativeKind::Account, "FOKSZAMLA", {{"EV", "2025"}, {"SZAMLASZAM", "99971"}, {"SZAMLANEV", "Vágott számla"}},
              {}, {}, "SZAMLANEV");
        lines << QStringLiteral("</ADATCSERE>");
    }

    // The first `whole` lines, then `part` characters of the next one.
    QString text(int whole, int part) const
    {
        QString out;
        for (int i = 0; i < whole; ++i) out += lines[i] + QStringLiteral("\r\n");
        if (part > 0) out += lines[whole].left(part);
        return out;
    }
};

// A take-over file: the journal NYT, the chart (362, 389 and 491 as the company has them, leaves
// in both charts, 3869 new) and vouchers posting N1 362/491, N2 389/491, N3 3869/491 and, with
// `onlyCompanys`, N4 384/491 (384 is in the company's chart alone). The chart's block comes
// first or last; `accounts` replaces the chart, `entries` the vouchers ("number:debit").
QString takeOverFile(bool chartFirst, bool onlyCompanys, const QStringList &accounts = {}, const QStringList &entries = {})
{
    const auto entry = [](const QString &number, const QString &debit) {
        return voucher({{"EV", "2025"}, {"NAPLOJEL", "NYT"}, {"BIZONYSZAM", number}, {"BIZONYKELT", "2025.01.01"}},
                       posting({{"EV", "2025"}, {"NAPLOJEL", "NYT"}, {"TARTOZIK", debit}, {"KOVETEL", "491"}, {"FORINTOSSZEG", "1000"}}));
    };
    const QString journals = xmlBlock(Journals, journal({{"EV", "2025"}, {"NAPLOJEL", "NYT"}, {"KEPTIPUS", "5"}, {"NAPLONEV", "Átvett nyitás"}}));
    QString chartRecords = account("362", "Követelések") + account("389", "Átvezetés") + account("3869", "Átvett devizabetét")
                           + account("491", "Nyitómérleg");
    if (!accounts.isEmpty()) {
        chartRecords.clear();
        for (const QString &a : accounts) chartRecords += account(a, QStringLiteral("Számla ") + a);
    }
    QString voucherRecords = entry("N1", "362") + entry("N2", "389") + entry("N3", "3869") + (onlyCompanys ? entry("N4", "384") : QString());
    if (!entries.isEmpty()) {
        voucherRecords.clear();
        for (const QString &e : entries) voucherRecords += entry(e.section(u':', 0, 0), e.section(u':', 1));
    }
    const QString chart = xmlBlock(Chart, chartRecords);
    const QString vouchers = xmlBlock(Vouchers, voucherRecords);
    return exchangeFile(chartFirst ? journals + chart + vouchers : journals + vouchers + chart);
}

// The text up to and with the line holding the n-th (1-based) occurrence of `marker`.
QString cutAfterLineOf(const QString &text, const QString &marker, int n = 1)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) at = text.indexOf(marker, at + 1);
    return text.left(text.indexOf(QStringLiteral("\r\n"), at) + 2);
}

const QString FileEndMissing =
    QStringLiteral("Az adatcsere-állomány csonka, a vége hiányzik: csak a lezárt tételei vehetők át, az állomány a helyén marad.");
const QString NoRecord = QStringLiteral("Az adatcsere-állomány üres, egyetlen tételt sem tartalmaz; az állomány a helyén marad.");

// The count line of a kind as a user reads it.
QString countLine(const QString &word, int found, int stored)
{
    return QStringLiteral("%1 importálható %2%3 importálása volt sikeres!").arg(found).arg(word).arg(stored);
}

QStringList messages(const TImportLog &log)
{
    QStringList out;
    for (const TImportLogLine &l : log.lines) out << l.message;
    return out;
}

} // namespace

class TestNativeImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_world;
    QString m_path;

    mvdata::CompanyDatabase &db() { return m_world->gear.database(); }

private slots:
    void init()
    {
        m_world = std::make_unique<CompanyFixture>();
        QVERIFY2(m_world->ready(), qPrintable(m_world->error));
        QVERIFY(m_world->open());
        m_path = m_world->root.path() + QStringLiteral("Feladas.xml");
    }
    void cleanup() { m_world.reset(); }

    void everyKindStoredFieldByField()
    {
        QVERIFY(writeFile(m_path, everyKind()));
        const int templatesBefore = rowCount(QStringLiteral("GKodFejek"));
        m_world->seam.messageAnswers.enqueue(mv::mrYes);   // overwrite the company data
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log);
        QVERIFY(run.read);
        QVERIFY(!run.complete());
        const QList<int> found{2, 1, 3, 3, 2, 1, 3};
        const QList<int> stored{1, 1, 2, 2, 1, 1, 2};
        for (int k = 0; k < NativeKindCount; ++k) {
            QCOMPARE(run.found[size_t(k)], found[k]);
            QCOMPARE(run.stored[size_t(k)], stored[k]);
        }

        // Journal: trimmed texts, the forint for "ft", the counter starting at 1, templates.
        const auto journals = storedRows<TNaplok, TNaploRecord>(QStringLiteral("Naplok"), QStringLiteral("NAPLOJEL='IMP'"));
        QCOMPARE(journals.size(), 1);
        const TNaploRecord &j = journals[0];
        QCOMPARE(j.EV, int16_t(2025));
        QCOMPARE(j.KEPTIPUS, uint8_t(5));
        QCOMPARE(j.NAPLONEV, QStringLiteral("Átvett nyitó"));
        QVERIFY(j.SORSZ_AUTO);
        QCOMPARE(j.SORSZ_JEL, QStringLiteral("IM"));
        QCOMPARE(j.SORSZAM, 2);   // 1, then taken by the numberless voucher
        QCOMPARE(j.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(j.DEVIZAMOD, 1);
        QCOMPARE(j.AFA_ALAPSZ, amount(27));
        QCOMPARE(j.AFA_TIPUS, int16_t(5));
        QVERIFY(!j.AFA_OROKOL);
        QVERIFY(j.PART_KELL);
        QVERIFY(!j.AFAOSSZES);
        QCOMPARE(j.SABLON[0].T, QStringLiteral("466"));
        QCOMPARE(j.SABLON[0].K, QStringLiteral("454"));
        QCOMPARE(j.SABLON[0].TEX, QStringLiteral("ÁFA"));
        QCOMPARE(j.SABLON[2].T, QStringLiteral("5"));
        QCOMPARE(j.SABLON[2].K, QStringLiteral("454"));
        QCOMPARE(j.SABLON[2].TEX, QStringLiteral("Anyag"));

        // Template: "*" removed from accounts, lines numbered in file order.
        QCOMPARE(rowCount(QStringLiteral("GKodFejek")), templatesBefore + 1);
        const auto heads = storedRows<TGKodFejek, TGKodFejRecord>(QStringLiteral("GKodFejek"), QStringLiteral("GKOD='IMP1'"));
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].SZOVEG, QStringLiteral("Átvett esemény"));
        QVERIFY(heads[0].EREDETI);
        QVERIFY(!heads[0].CSOMOPONT);
        const auto tlines = storedRows<TGKodSorok, TGKodSorRecord>(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='IMP1'"),
                                                                   {}, QStringLiteral("TETELSORSZ"));
        QCOMPARE(tlines.size(), 2);
        QCOMPARE(tlines[0].TETELSORSZ, int16_t(1));
        QCOMPARE(tlines[0].TARTOZIK, QStringLiteral("511"));
        QCOMPARE(tlines[0].KOVETEL, QStringLiteral("454"));
        QCOMPARE(tlines[0].SZOVEG, QStringLiteral("Anyag"));
        QCOMPARE(tlines[0].KTSGVISELO, QStringLiteral("K1"));
        QCOMPARE(tlines[1].TETELSORSZ, int16_t(2));
        QCOMPARE(tlines[1].TARTOZIK, QStringLiteral("466"));

        // Numbered voucher: opening mark, dates from the voucher date, payable from the lines,
        // the line of another year dropped, the VAT line totalled.
        const auto vh = storedRows<TBizonylatFejek, TBizonylatFejRecord>(QStringLiteral("BizonylatFej"),
                                                                         QStringLiteral("NAPLOJEL='IMP'"), {},
                                                                         QStringLiteral("BIZONYKELT"));
        QCOMPARE(vh.size(), 2);
        const TBizonylatFejRecord &h = vh[0];
        QCOMPARE(h.BIZONYSZAM, QStringLiteral("NY-1"));
        QCOMPARE(h.SZAMLASZAM, QStringLiteral("SZ-1"));
        QCOMPARE(h.AUTOMATA, NativeImportAutomata);
        QCOMPARE(h.BIZONYKELT, QDate(2025, 1, 1));
        QCOMPARE(h.TELJESKELT, QDate(2025, 1, 1));
        QCOMPARE(h.AFADATUM, QDate(2025, 1, 1));
        QCOMPARE(h.FIZETHATAR, QDate(2025, 1, 1));
        QCOMPARE(h.PARTNER, QStringLiteral("P9"));
        QCOMPARE(h.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(h.MEGJEGYZ[0], QStringLiteral("Nyitás"));
        QCOMPARE(h.FIZETENDO, amount(12700 + 5000));   // customer debit and supplier credit
        QCOMPARE(h.AFABRUTTO, amount(12700));
        QCOMPARE(h.AFAOSSZEG, amount(2700));
        QCOMPARE(h.SOROK_KONT, int16_t(2));
        QCOMPARE(h.SOROK_AFA, int16_t(1));
        const auto pl = storedRows<TBizonylatTetelek, TBizonylatTetelRecord>(
            QStringLiteral("BizonylatTetelek"), QStringLiteral("NAPLOJEL='IMP' AND BIZONYSZAM='NY-1'"), {},
            QStringLiteral("TETELSORSZ"));
        QCOMPARE(pl.size(), 2);
        QCOMPARE(pl[0].TARTOZIK, QStringLiteral("3111"));
        QCOMPARE(pl[0].KOVETEL, QStringLiteral("491"));
        QCOMPARE(pl[0].FORINTOSSZ, amount(12700));
        QCOMPARE(pl[0].DEVIZAOSSZ, amount(12700));
        QCOMPARE(pl[0].DEVIZANEM2, QStringLiteral("HUF"));
        QCOMPARE(pl[0].SZOVEG, QStringLiteral("Vevő nyitás"));
        QCOMPARE(pl[0].PARTNER, QStringLiteral("P9"));
        QCOMPARE(pl[1].FORINTOSSZ, amount(5000));
        const auto vl = storedRows<TBizonylatAFAk, TBizonylatAFARecord>(
            QStringLiteral("BizonylatAFAK"), QStringLiteral("NAPLOJEL='IMP' AND BIZONYSZAM='NY-1'"));
        QCOMPARE(vl.size(), 1);
        QCOMPARE(vl[0].AFATIPUS, int16_t(501));
        QCOMPARE(vl[0].AFABEVSOR[0], QStringLiteral("02"));
        QCOMPARE(vl[0].AFA_SZAZ, amount(27));
        QCOMPARE(vl[0].NETTO, amount(10000));
        QCOMPARE(vl[0].AFADATUM, QDate(2025, 1, 1));

        // Numberless voucher: the journal's next number, its line under that number.
        const TBizonylatFejRecord &n = vh[1];
        QVERIFY(n.BIZONYSZAM.startsWith(QStringLiteral("IM")));
        QCOMPARE(n.AUTOMATA, NativeImportAutomata);
        QCOMPARE(n.FIZETENDO, amount(300));
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek"), QStringLiteral("NAPLOJEL='IMP' AND BIZONYSZAM=?"), {n.BIZONYSZAM}), 1);

        // Partners: dashes removed, country and currency normalised, payment days capped; the
        // partner without a code got the next automatic one.
        const auto p = storedRows<TPartner, TPartnerRecord>(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER='P9'"));
        QCOMPARE(p.size(), 1);
        QCOMPARE(p[0].NEV, QStringLiteral("Kilenc Kft"));
        QCOMPARE(p[0].HOSSZUNEV, QStringLiteral("Kilenc Korlátolt Felelősségű Társaság"));
        QCOMPARE(p[0].ORSZAGKOD, QStringLiteral("HU"));
        QCOMPARE(p[0].SZEKIRSZ, QStringLiteral("1111"));
        QCOMPARE(p[0].SZEKCIM, QStringLiteral("Fő utca 9."));
        QCOMPARE(p[0].ADOSZAM, QStringLiteral("12345678242"));
        QCOMPARE(p[0].EUADOSZAM, QStringLiteral("HU12345678"));
        QCOMPARE(p[0].BANKSZLA, QStringLiteral("1111111122222222"));
        QCOMPARE(p[0].FIZETESMOD, uint8_t(2));
        QCOMPARE(p[0].FIZETESIDO, uint8_t(99));
        QCOMPARE(p[0].JELLEG, uint8_t(1));
        QCOMPARE(p[0].DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(p[0].EMAIL, QStringLiteral("iroda@kilenc.hu"));
        const auto coded = storedRows<TPartner, TPartnerRecord>(QStringLiteral("PartnerTorzs"), QStringLiteral("NEV='Kódnélküli Bt'"));
        QCOMPARE(coded.size(), 1);
        QVERIFY(!coded[0].PARTNER.isEmpty());

        const auto kv = storedRows<TKoltsegViselok, TKoltsegViseloRecord>(QStringLiteral("Koltsegviselok"));
        QCOMPARE(kv.size(), 1);
        QCOMPARE(kv[0].KTSGVISELO, QStringLiteral("K1"));
        QCOMPARE(kv[0].SZOVEG, QStringLiteral("Első"));

        // Company data: asked, then the open company's and its file's.
        QVERIFY(m_world->seam.messageNumbers().contains(8006));
        QCOMPARE(CompanyData().Nev, QStringLiteral("Átvett Cég Kft"));
        TCegAdatok saved(m_world->gear.CompanyPath());
        QVERIFY(saved.Load());
        QCOMPARE(saved.Rec.Nev, QStringLiteral("Átvett Cég Kft"));
        QCOMPARE(saved.Rec.Varos, QStringLiteral("Győr"));
        QCOMPARE(saved.Rec.AdoSzam, QStringLiteral("11223344208"));
        QCOMPARE(saved.Rec.TEAOR[1], QStringLiteral("6920"));
        QCOMPARE(saved.Rec.Bank[1], QStringLiteral("Második Bank"));
        // The accounts as their digits: all 24 of a 3 x 8 account, which with its dashes would
        // not fit the field's 24 characters.
        QCOMPARE(saved.Rec.BankSzla[0], QStringLiteral("111111112222222233333333"));
        QCOMPARE(saved.Rec.BankSzla[1], QStringLiteral("1234567812345678"));
        QCOMPARE(saved.Rec.EVAKezdet, QDate(2025, 1, 1));
        QVERIFY(!saved.Rec.PartnerAutomata);
        QCOMPARE(saved.Rec.FizetesiIdo, 15);

        // Accounts: stored, then the node flags recomputed.
        const auto acc = storedRows<TSzamlaTukrok, TSzamlaTukorRecord>(QStringLiteral("SzlaTukor"),
                                                                       QStringLiteral("EV=2025 AND SZAMLASZAM LIKE '9991%'"),
                                                                       {}, QStringLiteral("SZAMLASZAM"));
        QCOMPARE(acc.size(), 2);
        QCOMPARE(acc[0].SZAMLANEV, QStringLiteral("Átvett gyűjtő"));
        QCOMPARE(acc[0].KONTJELLEG, uint8_t(3));
        QVERIFY(acc[0].CSOMOPONT);
        QVERIFY(!acc[1].CSOMOPONT);
        QVERIFY(m_world->seam.messageNumbers().contains(1512));

        const QStringList logged = messages(log);
        for (const QString &m : {QStringLiteral("A napló már szerepel az adatbázisban! (2025 év, V)"),
                                 QStringLiteral("2 importálható naplóból 1 importálása volt sikeres!"),
                                 QStringLiteral("( %1 )").arg(m_path),
                                 QStringLiteral("A bizonylattétel nem kapcsolható a bizonylatfejhez!"),
                                 QStringLiteral("A bizonylat nem tartalmaz azonosító adatokat!"),
                                 QStringLiteral("3 importálható bizonylatból 2 importálása volt sikeres!"),
                                 QStringLiteral("A partner neve hiányzik, ezért nem menthető az adatbázisba! (Partner azonosító :P10)"),
                                 QStringLiteral("A költségviselő szövege (megnevezése) hiányzik!"),
                                 QStringLiteral("A főkönyvi számla már szerepel az adatbázisban!"),
                                 QStringLiteral("3 importálható főkönyvi számlából 2 importálása volt sikeres!")})
            QVERIFY2(logged.contains(m), qPrintable(m + u'\n' + logged.join(u'\n')));
        QCOMPARE(log.lines[logged.indexOf(QStringLiteral("A költségviselő szövege (megnevezése) hiányzik!"))].key,
                 QStringLiteral("(K2)"));

        // The same file again stores nothing: every record is recognised as present.
        const int vouchers = rowCount(QStringLiteral("BizonylatFej"));
        const int lines = rowCount(QStringLiteral("BizonylatTetelek"));
        const int partners = rowCount(QStringLiteral("PartnerTorzs"));
        TImportLog again;
        const TNativeImportRun second = ImportNativeXmlFile(m_path, again);   // the company data: No
        for (int k = 0; k < NativeKindCount; ++k) QVERIFY2(second.stored[size_t(k)] == 0, qPrintable(QString::number(k)));
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej")), vouchers);
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek")), lines);
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs")), partners);
        QCOMPARE(rowCount(QStringLiteral("GKodFejek")), templatesBefore + 1);
        QVERIFY(messages(again).contains(QStringLiteral("A bizonylat már szerepel az állományban! (2025_IMP_%1)").arg(n.BIZONYSZAM)));
    }

    void refusedRecordLoggedOthersStored_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("closedMonth");
        QTest::addColumn<QString>("logged");
        QTest::newRow("journal kind missing")
            << xmlBlock(Journals, journal({{"EV", "2025"}, {"NAPLOJEL", "Q"}})) << 0
            << "A napló típusa hiányzik, nem menthető!";
        QTest::newRow("journal code missing")
            << xmlBlock(Journals, journal({{"EV", "2025"}, {"KEPTIPUS", "3"}})) << 0
            << "A naplójel nincs megadva, nem menthető!";
        QTest::newRow("template code empty")
            << xmlBlock(Templates, xmlRecord(QStringLiteral("GAZDESEMENY"), {{"SZOVEG", "Kód nélkül"}})) << 0
            << "A gazdasági esemény azonosítója üres!";
        QTest::newRow("unknown journal")
            << xmlBlock(Vouchers, voucher({{"EV", "2025"}, {"NAPLOJEL", "QQ"}, {"BIZONYSZAM", "1"}, {"BIZONYKELT", "2025.02.01"}},
                                          posting({{"EV", "2025"}, {"NAPLOJEL", "QQ"}, {"TARTOZIK", "3111"}, {"FORINTOSSZEG", "1"}})))
            << 0 << "A bizonylat nem létező naplóra hivatkozik! (2025 év, QQ napló)";
        QTest::newRow("closed month")
            << xmlBlock(Vouchers, voucher({{"EV", "2025"}, {"NAPLOJEL", "V"}, {"BIZONYSZAM", "Z1"}, {"BIZONYKELT", "2025.03.10"}},
                                          posting({{"EV", "2025"}, {"NAPLOJEL", "V"}, {"TARTOZIK", "3111"}, {"KOVETEL", "911"},
                                                   {"FORINTOSSZEG", "100"}})))
            << 3 << "3. hónap";
        QTest::newRow("posting without accounts")
            << xmlBlock(Vouchers, voucher({{"EV", "2025"}, {"NAPLOJEL", "B"}, {"BIZONYSZAM", "B9"}, {"BIZONYKELT", "2025.02.01"}},
                                          posting({{"EV", "2025"}, {"NAPLOJEL", "B"}, {"FORINTOSSZEG", "100"}})))
            << 0 << "A bizonylattétel nem tartalmaz kontírozást! (2025_B_B9)";
        QTest::newRow("VAT line without amount")
            << xmlBlock(Vouchers, voucher({{"EV", "2025"}, {"NAPLOJEL", "B"}, {"BIZONYSZAM", "B8"}, {"BIZONYKELT", "2025.02.01"}},
                                          vatLine({{"EV", "2025"}, {"NAPLOJEL", "B"}, {"AFATIPUS", "5"}})))
            << 0 << "A bizonylat ÁFA sora nem tartalmaz összeget!";
        QTest::newRow("partner code taken")
            << xmlBlock(Partners, xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", "P1"}, {"NEV", "Másik"}})) << 0
            << "A partner már szerepel az adatbázisban! (Azonosító :P1  Teleph.:0)";
        QTest::newRow("cost bearer code missing") << xmlBlock(CostBearers, costBearer("", "Szöveg")) << 0
                                                  << "A költségviselő azonosítója hiányzik!";
        QTest::newRow("company without name")
            << xmlBlock(Companies, xmlRecord(QStringLiteral("CEGADAT"), {{"CEGNEV", "  "}, {"ADOSZAM", "11111111-1-11"}})) << 0
            << "A cégadat nem tartalmazta a cég nevét!";
        QTest::newRow("account without name") << xmlBlock(Chart, account("9992", "")) << 0
                                              << "A főkönyvi számla neve nincs megadva!";
    }
    void refusedRecordLoggedOthersStored()
    {
        QFETCH(QString, block);
        QFETCH(int, closedMonth);
        QFETCH(QString, logged);
        QVERIFY(addRow(db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", QStringLiteral("P1")}, {"NEV", QStringLiteral("Első")}}));
        if (closedMonth) {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2025);
            locks.SetMonth(closedMonth, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        }
        const int vouchers = rowCount(QStringLiteral("BizonylatFej"));
        QVERIFY(writeFile(m_path, exchangeFile(block + xmlBlock(CostBearers, costBearer("KJO", "Jó")))));
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log);
        QVERIFY(run.read);
        QVERIFY(run.refused > 0);
        QVERIFY(!run.complete());
        const QString all = messages(log).join(u'\n');
        QVERIFY2(all.contains(logged), qPrintable(all));
        // The other record is stored all the same.
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO='KJO'")), 1);
        QCOMPARE(run.storedOf(TNativeKind::CostBearer), 1);
        // A voucher whose line was refused is stored without it; the refused vouchers are not.
        const bool lineOnly = logged.contains(QStringLiteral("kontírozást")) || logged.contains(QStringLiteral("összeget"));
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej")), vouchers + (lineOnly ? 1 : 0));
    }

    // The take-over replaces the templates and the chart record by record: a refused record is
    // logged and left out while the others are taken over; only a file cut short leaves the old
    // templates and chart.
    void takeOverReplacesRecordByRecord_data()
    {
        const auto templ = [](const QString &code, const QString &lines) {
            return xmlRecord(QStringLiteral("GAZDESEMENY"), {{"GKOD", code}, {"SZOVEG", "Új"}}, lines);
        };
        const QString line = xmlRecord(QStringLiteral("GSOROK"), {{"TARTOZIK", "5"}, {"KOVETEL", "454"}});
        const QString emptyLine = xmlRecord(QStringLiteral("GSOROK"), {{"SZOVEG", "  "}});
        const QString templates = xmlBlock(Templates, templ("UJ1", line));
        const QString chart = xmlBlock(Chart, account("1", "Befektetett eszközök") + account("11", "Immateriális javak"));
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("templateLines");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("logged");
        const QStringList both{"1", "11"};
        QTest::newRow("whole") << exchangeFile(templates + chart) << true << QStringList{"UJ1"} << 1 << both << "";
        QTest::newRow("account without name")
            << exchangeFile(templates + xmlBlock(Chart, account("1", "Befektetett eszközök") + account("12", "")))
            << true << QStringList{"UJ1"} << 1 << QStringList{"1"} << "A főkönyvi számla neve nincs megadva!";
        QTest::newRow("account without number")
            << exchangeFile(templates + xmlBlock(Chart, account("", "Névtelen") + account("1", "Befektetett eszközök")))
            << true << QStringList{"UJ1"} << 1 << QStringList{"1"} << "A gyűjtő főkönyvi számlaszáma nincs megadva!";
        QTest::newRow("account repeated")
            << exchangeFile(templates + xmlBlock(Chart, account("1", "Befektetett eszközök") + account("11", "Immateriális javak")
                                                            + account("11", "Másodszor")))
            << true << QStringList{"UJ1"} << 1 << both << "A főkönyvi számla már szerepel az adatbázisban!";
        QTest::newRow("template twice") << exchangeFile(templates + templates + chart) << true << QStringList{"UJ1"} << 1
                                        << both << "A gazdasági esemény azonosítója már szerepel az adatbázisban! (UJ1)";
        QTest::newRow("empty template line")
            << exchangeFile(xmlBlock(Templates, templ("UJ1", line + emptyLine) + templ("UJ2", line)) + chart) << true
            << QStringList{"UJ1", "UJ2"} << 2 << both << "A gazdasági esemény egy tételsora üres, így nem került mentésre!";
        QString cut = exchangeFile(templates + chart);
        cut.truncate(cut.indexOf(QStringLiteral("Immateriális")) + 5);
        QTest::newRow("file cut short") << cut << false << QStringList() << 0 << QStringList() << "csonka";
    }
    void takeOverReplacesRecordByRecord()
    {
        QFETCH(QString, contents);
        QFETCH(bool, replaced);
        QFETCH(QStringList, codes);
        QFETCH(int, templateLines);
        QFETCH(QStringList, accounts);
        QFETCH(QString, logged);
        const int templates = rowCount(QStringLiteral("GKodFejek"));
        const int oldLines = rowCount(QStringLiteral("GKodSorok"));
        const int oldAccounts = rowCount(QStringLiteral("SzlaTukor"));
        QVERIFY(templates > 0 && oldAccounts > 0);
        QVERIFY(writeFile(m_path, contents));
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log, {.takeOver = true});
        QCOMPARE(run.replaced, replaced);
        const QString all = messages(log).join(u'\n');
        if (!logged.isEmpty()) QVERIFY2(all.contains(logged), qPrintable(all));
        QCOMPARE(run.complete(), logged.isEmpty());
        if (replaced) {
            QStringList stored;
            for (const TGKodFejRecord &h : storedRows<TGKodFejek, TGKodFejRecord>(QStringLiteral("GKodFejek"), QStringLiteral("1=1"),
                                                                                  {}, QStringLiteral("GKOD")))
                stored << h.GKOD;
            QCOMPARE(stored, codes);
            QCOMPARE(rowCount(QStringLiteral("GKodSorok")), templateLines);
            QStringList chart;
            for (const TSzamlaTukorRecord &a : storedRows<TSzamlaTukrok, TSzamlaTukorRecord>(
                     QStringLiteral("SzlaTukor"), QStringLiteral("1=1"), {}, QStringLiteral("SZAMLASZAM")))
                chart << a.SZAMLASZAM;
            QCOMPARE(chart, accounts);
            // The node flags are worked out again: "1" is a node when "11" was taken over.
            const auto first = storedRows<TSzamlaTukrok, TSzamlaTukorRecord>(QStringLiteral("SzlaTukor"), QStringLiteral("SZAMLASZAM='1'"));
            QCOMPARE(first.value(0).CSOMOPONT, accounts.contains(QStringLiteral("11")));
            QVERIFY(m_world->seam.messageNumbers().contains(1512));
        } else {
            QCOMPARE(rowCount(QStringLiteral("GKodFejek")), templates);
            QCOMPARE(rowCount(QStringLiteral("GKodSorok")), oldLines);
            QCOMPARE(rowCount(QStringLiteral("SzlaTukor")), oldAccounts);
            QCOMPARE(rowCount(QStringLiteral("GKodFejek"), QStringLiteral("GKOD='UJ1'")), 0);
            QVERIFY2(all.contains(QStringLiteral("nem került cserére")), qPrintable(all));
        }
    }

    // A voucher posting to an account the year's chart lacks, with a VAT type the year lacks or
    // a currency the company does not keep is refused whole: none of its rows is stored, so it
    // never reaches the opening balances.
    void voucherReferringToWhatTheBooksLackRefusedWhole_data()
    {
        QTest::addColumn<Fields>("head");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("logged");
        const Fields head{{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"BIZONYSZAM", "R1"}, {"BIZONYKELT", "2025.01.02"}};
        const QString opening = posting({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"TARTOZIK", "384"}, {"KOVETEL", "491"},
                                         {"FORINTOSSZEG", "12700"}});
        QTest::newRow("account missing from the chart")
            << head << opening + posting({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"TARTOZIK", "3119"}, {"KOVETEL", "491"},
                                          {"FORINTOSSZEG", "100"}})
            << "A bizonylatban szereplő főkönyvi szám nem található! (2025_NY_R1 | 3119)";
        QTest::newRow("unknown VAT type")
            << head << opening + vatLine({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"AFATIPUS", "999"}, {"BRUTTO", "12700"},
                                          {"NETTO", "10000"}, {"AFAOSSZEG", "2700"}})
            << "A bizonylatban szereplő ÁFA-típus nem található! (2025_NY_R1 | 999)";
        Fields foreign = head;
        foreign << std::pair<QString, QString>{"DEVIZANEM", "XYZ"};
        QTest::newRow("unknown currency") << foreign << opening
                                          << "A bizonylatban szereplő devizanem nem található! (2025_NY_R1 | XYZ)";
    }
    void voucherReferringToWhatTheBooksLackRefusedWhole()
    {
        QFETCH(Fields, head);
        QFETCH(QString, lines);
        QFETCH(QString, logged);
        const QString good = voucher({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"BIZONYSZAM", "G1"}, {"BIZONYKELT", "2025.01.02"}},
                                     posting({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"TARTOZIK", "384"}, {"KOVETEL", "491"},
                                              {"FORINTOSSZEG", "63500"}}));
        QVERIFY(writeFile(m_path, exchangeFile(xmlBlock(Vouchers, good + voucher(head, lines)))));
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log);
        QCOMPARE(run.storedOf(TNativeKind::Voucher), 1);
        QCOMPARE(run.refused, 1);
        const QString all = messages(log).join(u'\n');
        QVERIFY2(all.contains(logged), qPrintable(all));
        for (const QString &table : {QStringLiteral("BizonylatFej"), QStringLiteral("BizonylatTetelek"), QStringLiteral("BizonylatAFAK")})
            QCOMPARE(rowCount(table, QStringLiteral("BIZONYSZAM='R1'")), 0);
        // The bank account's opening debit is the good voucher's 63,500 alone; with the refused
        // voucher stored it would be 63,500 + 12,700 = 76,200.
        QCOMPARE(OpenCompanyDatabase()
                     ->scalar(QStringLiteral("SELECT sum(FORINTOSSZ) FROM %1 WHERE TARTOZIK='384'")
                                  .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek"))))
                     .toLongLong(),
                 amount(63500).units());
    }

    // A partner without a code and without a tax number is recognised by its name on a second
    // run of the same file: nothing is stored twice.
    void codelessPartnerRecognisedOnRerun()
    {
        CompanyData().PartnerAutomata = true;
        QVERIFY(writeFile(m_path, exchangeFile(xmlBlock(Partners, xmlRecord(QStringLiteral("PARTNER"), {{"NEV", "Szigma Bt."}})))));
        TImportLog log;
        QCOMPARE(ImportNativeXmlFile(m_path, log).storedOf(TNativeKind::Partner), 1);
        const auto first = storedRows<TPartner, TPartnerRecord>(QStringLiteral("PartnerTorzs"), QStringLiteral("NEV='Szigma Bt.'"));
        QCOMPARE(first.size(), 1);
        TImportLog again;
        const TNativeImportRun second = ImportNativeXmlFile(m_path, again);
        QCOMPARE(second.storedOf(TNativeKind::Partner), 0);
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs"), QStringLiteral("NEV='Szigma Bt.'")), 1);
        QVERIFY(messages(again).contains(
            QStringLiteral("A partner már szerepel az adatbázisban! (Azonosító :%1  Teleph.:0)").arg(first[0].PARTNER)));
    }

    // A file cut after any of its lines, or inside a field, stores no record it ends in: the
    // whole records before the cut are stored, the one it ends in is refused with one line
    // naming its kind, the templates, chart and company data stay as they were, the file stays
    // where it was (the year-opening run archives a file only when all of it came over), and
    // each kind's count line counts the refused record as found.
    void cutFileStoresNothingPartial_data()
    {
        QTest::addColumn<bool>("takeOver");
        QTest::addColumn<int>("whole");   // lines read whole
        QTest::addColumn<int>("part");    // characters of the next line
        const CutFixture f;
        // A take-over differs from an opening only where the file holds templates or a chart:
        // its rows cut inside the template block, between the blocks after it, inside the cost
        // bearer (after the whole template block) and from the company block on.
        const auto inTakeOver = [&](int line) {
            for (const CutFixture::Record &r : f.records)
                if ((r.kind == TNativeKind::Template || r.kind == TNativeKind::CostBearer || r.kind == TNativeKind::CompanyData
                     || r.kind == TNativeKind::Account)
                    && line >= r.first - 1 && line <= r.last + 2)
                    return true;
            return line == f.records[int(TNativeKind::Partner)].first - 1;
        };
        for (const bool takeOver : {false, true}) {
            const char *mode = takeOver ? "take-over" : "opening";
            for (int k = 1; k < f.lines.size(); ++k)
                if (!takeOver || inTakeOver(k)) QTest::addRow("%s, after line %d", mode, k) << takeOver << k << 0;
            for (const auto &[line, part] : f.fieldCuts)
                if (!takeOver || inTakeOver(line))
                    QTest::addRow("%s, inside the value on line %d", mode, line + 1) << takeOver << line << part;
        }
        QTest::addRow("opening, whole file") << false << int(f.lines.size()) << 0;
    }
    void cutFileStoresNothingPartial()
    {
        QFETCH(bool, takeOver);
        QFETCH(int, whole);
        QFETCH(int, part);
        const CutFixture f;
        const bool cut = whole < f.lines.size();
        CompanyData().AdoSzam = QStringLiteral("12345678242");
        const TCegAdatRecord companyBefore = CompanyData();
        const auto templateKeys = [] {
            QStringList keys;
            for (const auto &h : storedRows<TGKodFejek, TGKodFejRecord>(QStringLiteral("GKodFejek"), QStringLiteral("1=1"), {},
                                                                        QStringLiteral("GKOD")))
                keys << h.GKOD;
            return keys;
        };
        const QStringList templatesBefore = templateKeys();
        const int templateLinesBefore = rowCount(QStringLiteral("GKodSorok"));
        const int accountsBefore = rowCount(QStringLiteral("SzlaTukor"));
        QVERIFY(writeFile(m_path, f.text(whole, part)));
        m_world->seam.messageAnswers.enqueue(mv::mrYes);   // the whole file's company data

        // The model: a record is found when its opening line was read, whole when its closing
        // line was; then nothing of the file is taken when its company is unknown.
        std::array<int, NativeKindCount> found{}, wholeRecords{};
        int cutRecords = 0;
        bool unverifiable = false;
        QString cutNoun;
        for (const CutFixture::Record &r : f.records) {
            if (r.first >= whole) continue;
            ++found[size_t(r.kind)];
            if (r.last < whole) {
                ++wholeRecords[size_t(r.kind)];
                continue;
            }
            ++cutRecords;
        }
        // The company check reads the company block too (its tag begins the same): a block
        // opened but cut before the tax number was read whole leaves the file's company unknown.
        for (const CutFixture::Record &r : f.records)
            if (r.kind == TNativeKind::CompanyData && r.first - 1 < whole && r.taxLine >= whole) unverifiable = true;

        TImportLog log;
        QString archived;
        const TNativeImportRun run = RunNativeImportFile(m_path, takeOver, log, &archived);
        const QStringList logged = messages(log);
        const QString all = logged.join(u'\n');

        if (!cut) {
            QVERIFY2(run.complete(), qPrintable(all));
            QVERIFY(!archived.isEmpty());
            QCOMPARE(CompanyData().Nev, QStringLiteral("Vágott Kft"));
            return;
        }
        QVERIFY(!run.complete());
        // Past the declaration the outermost element is open, so every shorter file is cut, and
        // the log says so also where the cut falls between two records; the declaration alone
        // holds no record.
        if (whole >= 2) {
            QVERIFY(run.cut);
            QVERIFY2(logged.contains(QStringLiteral("Az adatcsere-állomány csonka, a vége hiányzik: csak a lezárt tételei vehetők át, "
                                                    "az állomány a helyén marad.")),
                     qPrintable(all));
        } else {
            QVERIFY2(logged.contains(QStringLiteral("Az adatcsere-állomány üres, egyetlen tételt sem tartalmaz; az állomány a helyén marad.")),
                     qPrintable(all));
        }
        // The file is where it was, nothing moved beside it.
        QVERIFY(archived.isEmpty());
        QVERIFY(QFileInfo::exists(m_path));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_path).absolutePath() + QStringLiteral("/Archiv")));
        // The templates, the chart and the company data as they were (plain runs add the file's
        // whole template and account).
        const bool plain = !takeOver;
        const int templateAdded = plain && !unverifiable ? wholeRecords[size_t(TNativeKind::Template)] : 0;
        QStringList expectedTemplates = templatesBefore;
        if (templateAdded) {
            expectedTemplates << QStringLiteral("CUT1");
            expectedTemplates.sort();
        }
        QStringList templatesAfter = templateKeys();
        templatesAfter.sort();
        QCOMPARE(templatesAfter, expectedTemplates);
        QCOMPARE(rowCount(QStringLiteral("GKodSorok")), templateLinesBefore + templateAdded);
        const int accountAdded = plain && !unverifiable ? wholeRecords[size_t(TNativeKind::Account)] : 0;
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor")), accountsBefore + accountAdded);
        QCOMPARE(CompanyData().Nev, companyBefore.Nev);
        QCOMPARE(CompanyData().AdoSzam, companyBefore.AdoSzam);
        TCegAdatok saved(m_world->gear.CompanyPath());
        QVERIFY(saved.Load());
        QCOMPARE(saved.Rec.Nev, companyBefore.Nev);
        QVERIFY(!m_world->seam.messageNumbers().contains(8006));

        if (unverifiable) {
            QVERIFY(!run.read);
            QVERIFY2(all.contains(QStringLiteral("nem ellenőrizhető")), qPrintable(all));
            found = wholeRecords = {};
        }
        // What was stored: exactly the whole records of each kind. A take-over keeps the
        // company's chart, where the whole file would replace it by its own (99971 alone): the
        // voucher posting to 384 and 491, which the whole file refuses, is refused here too.
        QVERIFY(!run.replaced);
        const int vouchersStored = takeOver ? 0 : wholeRecords[size_t(TNativeKind::Voucher)];
        const int vouchersRefused = wholeRecords[size_t(TNativeKind::Voucher)] - vouchersStored;
        QCOMPARE(rowCount(QStringLiteral("Naplok"), QStringLiteral("NAPLOJEL='NYI'")), wholeRecords[size_t(TNativeKind::Journal)]);
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='NYI'")), vouchersStored);
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek"), QStringLiteral("NAPLOJEL='NYI'")), vouchersStored);
        QCOMPARE(int(std::count_if(logged.begin(), logged.end(),
                                   [](const QString &m) { return m.contains(QStringLiteral("(2025_NYI_N1 | 384)")); })),
                 vouchersRefused);
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER='P7'")), wholeRecords[size_t(TNativeKind::Partner)]);
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO='K7'")),
                 wholeRecords[size_t(TNativeKind::CostBearer)]);
        // Nothing partial anywhere: no journal, voucher, partner or cost bearer of a cut value.
        QCOMPARE(rowCount(QStringLiteral("Naplok"), QStringLiteral("NAPLOJEL='NYI' AND NAPLONEV<>'Nyitó napló'")), 0);
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok"), QStringLiteral("SZOVEG<>'Ideiglenes' AND KTSGVISELO='K7'")), 0);

        // One line for the refused record, naming its kind; the run counts it.
        const int refusedLines = int(std::count_if(logged.begin(), logged.end(), [](const QString &m) {
            return m.contains(QStringLiteral("rekordja hiányos")) || m.contains(QStringLiteral("mezőjének értéke nincs lezárva"));
        }));
        QCOMPARE(refusedLines, unverifiable ? 0 : cutRecords);
        QCOMPARE(run.refused, unverifiable ? 0 : cutRecords + vouchersRefused);
        // The count lines: found counts the refused record, stored the whole ones taken.
        const QStringList words{"naplóból ", "gazdasági eseményből ", "bizonylatból ", "partnerek ", "költségviselőből ",
                                "cégadatból ", "főkönyvi számlából "};
        for (int k = 0; k < NativeKindCount; ++k) {
            int stored = wholeRecords[size_t(k)];
            if (k == int(TNativeKind::CompanyData)) stored = 0;
            if (takeOver && (k == int(TNativeKind::Template) || k == int(TNativeKind::Account))) stored = 0;
            if (k == int(TNativeKind::Voucher)) stored = vouchersStored;
            QCOMPARE(run.found[size_t(k)], found[size_t(k)]);
            QCOMPARE(run.stored[size_t(k)], stored);
            if (found[size_t(k)] > 0) QVERIFY2(logged.contains(countLine(words[k], found[size_t(k)], stored)), qPrintable(all));
        }
    }

    // A take-over checks each voucher against the chart the company has after it: the whole
    // file stores its vouchers on the accounts of its own chart (362, 389 and 491 the company
    // has too, 3869 only the file) and refuses one on an account that only the company's chart
    // had (384), which is gone afterwards. The same file cut keeps the company's chart and
    // stores no voucher that the whole file refuses, nor one on an account missing from the
    // chart kept (3869); with its chart unread (the block comes after the cut) it stores none.
    void takeOverChecksVouchersAgainstTheChartItLeaves_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("logged");
        const QString whole = takeOverFile(true, false);
        const QString withCompanys = takeOverFile(true, true);
        const QStringList all{"N1", "N2", "N3"};
        QTest::newRow("whole") << whole << all << true << "";
        QTest::newRow("whole, a voucher on the company's account the file's chart lacks")
            << withCompanys << all << true << "A bizonylatban szereplő főkönyvi szám nem található! (2025_NYT_N4 | 384)";
        QTest::newRow("cut after the chart block") << cutAfterLineOf(whole, "</SZAMLATUKOR>") << QStringList() << false
                                                   << FileEndMissing;
        QTest::newRow("cut inside the second voucher")
            << cutAfterLineOf(whole, "BIZONYSZAM=\"N2\"") << QStringList{"N1"} << false
            << "Az állomány csonka: a bizonylat rekordja hiányos, nem került tárolásra! (2025_NYT_N2)";
        QTest::newRow("cut after the third voucher")
            << cutAfterLineOf(whole, "</BIZONYLAT>", 3) << QStringList{"N1", "N2"} << false << "(2025_NYT_N3 | 3869)";
        QTest::newRow("cut after the fourth voucher")
            << cutAfterLineOf(withCompanys, "</BIZONYLAT>", 4) << QStringList{"N1", "N2"} << false << "(2025_NYT_N4 | 384)";
        QTest::newRow("chart after the vouchers, cut after the first voucher")
            << cutAfterLineOf(takeOverFile(false, false), "</BIZONYLAT>") << QStringList() << false << "(2025_NYT_N1 | 362)";
    }
    void takeOverChecksVouchersAgainstTheChartItLeaves()
    {
        QFETCH(QString, contents);
        QFETCH(QStringList, stored);
        QFETCH(bool, replaced);
        QFETCH(QString, logged);
        const auto chartRows = [] {
            QStringList out;
            for (const TSzamlaTukorRecord &a : storedRows<TSzamlaTukrok, TSzamlaTukorRecord>(
                     QStringLiteral("SzlaTukor"), QStringLiteral("1=1"), {}, QStringLiteral("EV, SZAMLASZAM")))
                out << QStringLiteral("%1|%2|%3").arg(a.EV).arg(a.SZAMLASZAM, a.SZAMLANEV);
            return out;
        };
        const QStringList chartBefore = chartRows();
        QVERIFY(chartBefore.contains(QStringLiteral("2025|384|Elszámolási betétszámla")));
        QVERIFY(!chartBefore.join(u',').contains(QStringLiteral("|3869|")));
        QVERIFY(writeFile(m_path, contents));
        TImportLog log;
        QString archived;
        const TNativeImportRun run = RunNativeImportFile(m_path, true, log, &archived);
        const QString all = messages(log).join(u'\n');
        if (!logged.isEmpty()) QVERIFY2(all.contains(logged), qPrintable(all));
        QCOMPARE(run.complete(), logged.isEmpty());
        QCOMPARE(archived.isEmpty(), !logged.isEmpty());
        QCOMPARE(run.replaced, replaced);

        QStringList numbers;
        for (const TBizonylatFejRecord &h : storedRows<TBizonylatFejek, TBizonylatFejRecord>(
                 QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='NYT'"), {}, QStringLiteral("BIZONYSZAM")))
            numbers << h.BIZONYSZAM;
        QCOMPARE(numbers, stored);
        QCOMPARE(run.storedOf(TNativeKind::Voucher), int(stored.size()));
        // The chart is the file's after a take-over, the company's as it was otherwise.
        const QStringList filesChart{"2025|362|Követelések", "2025|3869|Átvett devizabetét", "2025|389|Átvezetés",
                                     "2025|491|Nyitómérleg"};
        QCOMPARE(chartRows(), replaced ? filesChart : chartBefore);
        // No posting line stands on an account the chart lacks.
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek"),
                          QStringLiteral("NAPLOJEL='NYT' AND NOT (EXISTS (SELECT 1 FROM %1 S WHERE S.EV=%2.EV AND S.SZAMLASZAM=%2.TARTOZIK) "
                                         "AND EXISTS (SELECT 1 FROM %1 S WHERE S.EV=%2.EV AND S.SZAMLASZAM=%2.KOVETEL))")
                              .arg(CompanyTableSql(QStringLiteral("SzlaTukor")), CompanyTableSql(QStringLiteral("BizonylatTetelek")))),
                 0);
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek"), QStringLiteral("NAPLOJEL='NYT'")), int(stored.size()));
    }

    // A voucher posting to a node account is refused whole, as voucher entry refuses the line
    // (6008), judged by the chart the run leaves: in a take-over the file's own chart, where 389
    // is a node once the file's 3891 stands beside it; in an ordinary run the company's chart
    // (311 a node of 3111) with the file's accounts added (3891 again makes 389 one). The other
    // voucher, N1 on the leaf 362, is stored, and the node flags stand as the chart says.
    void voucherOnANodeAccountRefused_data()
    {
        QTest::addColumn<bool>("takeOver");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("node");
        QTest::newRow("take-over, a node by the file's own chart") << true << QStringList{"362", "389", "3891", "491"} << "389";
        QTest::newRow("ordinary run, a node of the company's chart") << false << QStringList{"3869"} << "311";
        QTest::newRow("ordinary run, made a node by the same run") << false << QStringList{"3891"} << "389";
    }
    void voucherOnANodeAccountRefused()
    {
        QFETCH(bool, takeOver);
        QFETCH(QStringList, accounts);
        QFETCH(QString, node);
        QVERIFY(writeFile(m_path, takeOverFile(true, false, accounts, {QStringLiteral("N1:362"), QStringLiteral("N2:") + node})));
        TImportLog log;
        const TNativeImportRun run = RunNativeImportFile(m_path, takeOver, log);
        const QString all = messages(log).join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("A megadott főkönyvi számla csomóponti számla! (2025_NYT_N2 | %1)").arg(node)), qPrintable(all));
        QCOMPARE(run.storedOf(TNativeKind::Voucher), 1);
        for (const QString &table : {QStringLiteral("BizonylatFej"), QStringLiteral("BizonylatTetelek")}) {
            QCOMPARE(rowCount(table, QStringLiteral("NAPLOJEL='NYT' AND BIZONYSZAM='N1'")), 1);
            QCOMPARE(rowCount(table, QStringLiteral("NAPLOJEL='NYT' AND BIZONYSZAM='N2'")), 0);
        }
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor"), QStringLiteral("EV=2025 AND SZAMLASZAM='%1' AND CSOMOPONT<>0").arg(node)), 1);
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor"), QStringLiteral("EV=2025 AND SZAMLASZAM='362' AND CSOMOPONT=0")), 1);
    }

    // A file whose end is there but one of whose blocks lacks its closing tag holds its records
    // whole: they are stored, and the log says that the file is damaged and where, as the reason
    // it stays where it is.
    void unclosedBlockSaidDamaged()
    {
        QString partners = xmlBlock(Partners, xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", "P7"}, {"NEV", "Hetes Kft"}}));
        partners.remove(QStringLiteral("</PARTNEREK>\r\n"));
        QVERIFY(writeFile(m_path, exchangeFile(partners + xmlBlock(CostBearers, costBearer("K7", "Hetes")))));
        TImportLog log;
        QString archived;
        RunNativeImportFile(m_path, false, log, &archived);
        const QString all = messages(log).join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("Az állomány sérült: a <PARTNEREK> blokk záró címkéje hiányzik, ezért az állomány a "
                                             "helyén marad. (%1)").arg(m_path)),
                 qPrintable(all));
        QVERIFY(archived.isEmpty());
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER='P7'")), 1);
    }

    // A file cut exactly between two records of a kind holds only whole records, but it is cut
    // all the same: the log says that its end is missing, as every import says it, beside the
    // count line of the one record read, and the file stays where it was.
    void cutBetweenTwoRecordsSaysSo_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("countLine");
        const auto entry = [](const QString &number) {
            return voucher({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"BIZONYSZAM", number}, {"BIZONYKELT", "2025.01.02"}},
                           posting({{"EV", "2025"}, {"NAPLOJEL", "NY"}, {"TARTOZIK", "384"}, {"KOVETEL", "491"}, {"FORINTOSSZEG", "100"}}));
        };
        const auto templ = [](const QString &code) {
            return xmlRecord(QStringLiteral("GAZDESEMENY"), {{"GKOD", code}, {"SZOVEG", "Új"}},
                             xmlRecord(QStringLiteral("GSOROK"), {{"TARTOZIK", "5"}, {"KOVETEL", "454"}}));
        };
        const auto partner = [](const QString &code) { return xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", code}, {"NEV", "Cég " + code}}); };
        const auto company = [](const QString &name) {
            return xmlRecord(QStringLiteral("CEGADAT"), {{"CEGNEV", name}, {"ADOSZAM", "12345678-2-42"}});
        };
        QTest::newRow("journals")
            << xmlBlock(Journals, journal({{"EV", "2025"}, {"NAPLOJEL", "CA"}, {"KEPTIPUS", "4"}, {"NAPLONEV", "Első"}})
                                      + journal({{"EV", "2025"}, {"NAPLOJEL", "CB"}, {"KEPTIPUS", "4"}, {"NAPLONEV", "Második"}}))
            << "</NAPLO>" << countLine("naplóból ", 1, 1);
        QTest::newRow("templates") << xmlBlock(Templates, templ("CUTA") + templ("CUTB")) << "</GAZDESEMENY>"
                                   << countLine("gazdasági eseményből ", 1, 1);
        QTest::newRow("vouchers") << xmlBlock(Vouchers, entry("C1") + entry("C2") + entry("C3")) << "</BIZONYLAT>"
                                  << countLine("bizonylatból ", 1, 1);
        QTest::newRow("partners") << xmlBlock(Partners, partner("PA") + partner("PB")) << "</PARTNER>" << countLine("partnerek ", 1, 1);
        QTest::newRow("cost bearers") << xmlBlock(CostBearers, costBearer("KA", "Első") + costBearer("KB", "Második"))
                                      << "</KOLTSEGVISELO>" << countLine("költségviselőből ", 1, 1);
        // The company data of a cut file is never offered.
        QTest::newRow("company data") << xmlBlock(Companies, company("Első Kft") + company("Második Kft")) << "</CEGADAT>"
                                      << countLine("cégadatból ", 1, 0);
        QTest::newRow("accounts") << xmlBlock(Chart, account("99981", "Első") + account("99982", "Második")) << "</FOKSZAMLA>"
                                  << countLine("főkönyvi számlából ", 1, 1);
    }
    void cutBetweenTwoRecordsSaysSo()
    {
        QFETCH(QString, block);
        QFETCH(QString, closing);
        QFETCH(QString, countLine);
        const QString text = cutAfterLineOf(exchangeFile(block), closing);
        QVERIFY(writeFile(m_path, text));
        TImportLog log;
        QString archived;
        const TNativeImportRun run = RunNativeImportFile(m_path, false, log, &archived);
        const QStringList logged = messages(log);
        QVERIFY(run.cut);
        QVERIFY(!run.complete());
        // No record was cut: none is refused.
        QCOMPARE(run.refused, 0);
        QVERIFY2(logged.contains(FileEndMissing), qPrintable(logged.join(u'\n')));
        QVERIFY2(logged.contains(countLine), qPrintable(logged.join(u'\n')));
        QVERIFY(archived.isEmpty());
        QFile kept(m_path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(kept.readAll()), text);
    }

    // An empty file says that it holds no record instead of saying nothing; it stays, and a
    // take-over over it replaces nothing.
    void emptyFileSaysItHoldsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no byte") << QByteArray();
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
        QTest::newRow("byte-order mark and declaration") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    }
    void emptyFileSaysItHoldsNoRecord()
    {
        QFETCH(QByteArray, contents);
        const int accounts = rowCount(QStringLiteral("SzlaTukor"));
        const int templates = rowCount(QStringLiteral("GKodFejek"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        file.close();
        TImportLog log;
        QString archived;
        const TNativeImportRun run = RunNativeImportFile(m_path, true, log, &archived);
        QVERIFY(!run.complete());
        QCOMPARE(messages(log), (QStringList{NoRecord, QStringLiteral("( %1 )").arg(m_path)}));
        QVERIFY(archived.isEmpty());
        QVERIFY(QFileInfo::exists(m_path));
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor")), accounts);
        QCOMPARE(rowCount(QStringLiteral("GKodFejek")), templates);
    }

    void companyTaxNumberChecked_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("another company") << xmlRecord(QStringLiteral("CEG"), {{"ADOSZ", "99999999-2-42"}}) << false;
        QTest::newRow("this company") << xmlRecord(QStringLiteral("CEG"), {{"ADOSZ", "12345678-2-42"}}) << true;
        QTest::newRow("no tax number") << xmlRecord(QStringLiteral("CEG"), {{"NEV", "Cég"}}) << true;
    }
    void companyTaxNumberChecked()
    {
        QFETCH(QString, company);
        QFETCH(bool, accepted);
        CompanyData().AdoSzam = QStringLiteral("12345678242");
        QVERIFY(writeFile(m_path, exchangeFile(company + xmlBlock(CostBearers, costBearer("KJO", "Jó")))));
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log);
        QCOMPARE(run.taxNumberRefused, !accepted);
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO='KJO'")), accepted ? 1 : 0);
        QCOMPARE(m_world->seam.messageNumbers().contains(3011), !accepted);
        if (!accepted)
            QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("(Adószám az XML-ben : 99999999-2-42)")));
    }

    void unreadableFileStoresNothing()
    {
        QVERIFY(writeFile(m_path, xmlBlock(CostBearers, costBearer("KJO", "Jó")) + QString(2 * 1024 * 1024, u'x')));
        TImportLog log;
        const TNativeImportRun run = ImportNativeXmlFile(m_path, log);
        QVERIFY(!run.read);
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok")), 0);
        QCOMPARE(log.lines.size(), 2);
        QVERIFY2(log.lines[0].message.contains(QStringLiteral("túl hosszú")), qPrintable(log.lines[0].message));
        QCOMPARE(log.lines[1].message, QStringLiteral("Az állomány sérült, belőle semmi sem került átvételre!"));
    }

    void limitedRightsNeeded()
    {
        UserRightsLevel() = 0;
        QVERIFY(writeFile(m_path, exchangeFile(xmlBlock(CostBearers, costBearer("KJO", "Jó")))));
        TImportLog log;
        QVERIFY(!ImportNativeXmlFile(m_path, log).read);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{9905});
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok")), 0);
    }
};

QTEST_GUILESS_MAIN(TestNativeImport)
#include "tst_nativeimport.moc"
