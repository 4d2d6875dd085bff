// The rights of the registers are asked by the calls that store, change and delete their rows,
// not by the list windows: called directly (no window), a user below the change's level is
// refused with 9905 and the level's requirement, and the register's rows stay exactly as they
// were; at the level the change is made. Plus one way in through a list opened from a field's
// lookup, as a voucher dialog opens it.
#include "controls/devizadlg.h"
#include "controls/variantgrid.h"
#include "data/records/masterrecords.h"
#include "data/templates.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "masterdata/devizaform.h"
#include "masterdata/devizalogic.h"
#include "masterdata/eszdocument.h"
#include "masterdata/gazdesemenylogic.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/registerlogic.h"
#include "masterdata/szamlatukorlogic.h"
#include "registerfixture.h"
#include "shell/appcontext.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The requirement 9905 names, per level (the program's rights levels: 1 "Korlátozott jog",
// 2 "Teljes elérési jog").
QString requirement(int level)
{
    switch (level) {
    case 1: return u"( Legalább \"Korlátozott jog\" szükséges! )"_s;
    case 2: return u"( Legalább \"Teljes elérési jog\" szükséges! )"_s;
    default: return {};
    }
}

// Every row of the tables (and every file of a folder), as text: what "unchanged" compares.
QString dump(mvdata::CompanyDatabase &db, const QStringList &tables, const QString &folder = {})
{
    QString out;
    for (const QString &table : tables) {
        mvdata::Query q(&db);
        q.setSql(u"SELECT * FROM main.%1 ORDER BY rowid"_s.arg(table));
        if (!q.open()) return u"<%1 unreadable>"_s.arg(table);
        for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next()) {
            out += table + u':';
            for (int i = 0; i < q.fieldCount(); ++i) out += q.value(i).toString() + u'|';
            out += u'\n';
        }
    }
    if (!folder.isEmpty()) {
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            out += name + u'=' + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : u"?"_s) + u'\n';
        }
    }
    return out;
}

TDevizaRecord currency(const QString &code, const QDate &date)
{
    TDevizaRecord r;
    TDevizak::ClearRecord(r);
    r.DEVIZANEM = code;
    r.DEVIZANEV = u"Próba "_s + code;
    r.DATUM = date;
    r.VETELI = Money::fromInt(400);
    return r;
}

TPartnerRecord partner(const QString &code)
{
    TPartnerRecord r;
    TPartner::ClearRecord(r);
    r.PARTNER = code;
    r.NEV = u"Próba Kft."_s;
    return r;
}

void fillEvent(TGKodBuffer &buffer, const QString &code, const QString &name)
{
    TGKodFejRecord h;
    TGKodFejek::ClearRecord(h);
    h.GKOD = code;
    h.SZOVEG = name;
    events::FillBuffer(buffer, h, events::LinesOfRows({{u"5211"_s, u"466"_s, u"Anyag"_s, QString()}}));
}

// How a change ended: made or not, and the refusal the call handed back to its window (those
// that tell it themselves hand back nothing).
struct Outcome {
    bool made = false;
    int message = 0;
    QString detail;
};
template <class R>
Outcome handedBack(const R &r)
{
    return {r.ok(), r.message, r.detail};
}

// One change of one register: what it needs stored first (with full rights), the tables (or
// folder) it may touch, and the change itself.
struct Change {
    QStringList tables;
    QString folder;
    std::function<bool()> seed;
    std::function<Outcome()> make;
};

} // namespace

class TestRegisterRights : public QObject {
    Q_OBJECT
private slots:
    void engineCallsAskTheTable_data();
    void engineCallsAskTheTable();
    void listOpenedFromALookupAsksTheSame();

private:
    Change change(const QString &name, RegisterWorld &world, TGKodBuffer &events, TKoltsegViselok &costBearer);
};

void TestRegisterRights::engineCallsAskTheTable_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("required");
    QTest::addColumn<int>("level");
    // The levels the register windows have always asked: 1 for a new, copied or changed row,
    // 2 for a delete; the economic events' copy and a saved user document ask 2.
    const QList<std::pair<const char *, int>> changes{
        {"general new", 1},      {"general copy", 1},     {"general change", 1},  {"general delete", 2},
        {"currency new", 1},     {"rate new", 1},         {"rate change", 1},     {"currency delete", 2},
        {"rate delete", 2},      {"partner new", 1},      {"partner site", 1},    {"partner change", 1},
        {"partner delete", 2},   {"event new", 1},        {"event copy", 2},      {"event change", 1},
        {"event delete", 2},     {"account new", 1},      {"account delete", 2},  {"chart year copy", 1},
        {"document save", 2},
    };
    for (const auto &[name, required] : changes)
        for (int level = 0; level <= 3; ++level)
            QTest::addRow("%s, level %d", name, level) << QString::fromLatin1(name) << required << level;
}

Change TestRegisterRights::change(const QString &name, RegisterWorld &world, TGKodBuffer &events, TKoltsegViselok &costBearer)
{
    mvdata::CompanyDatabase &db = world.db();
    // The cost bearers stand for every register built on the common runs.
    auto run = std::make_shared<reg::TStoreRun>();
    mvdata::Table &bearers = world.gear.DB_KtsgV;
    run->table = &bearers;
    run->record = &costBearer;
    run->tag = u"KTSGV"_s;
    run->keys = [&costBearer] { return QStringList{costBearer.rec.KTSGVISELO}; };
    auto seedBearer = [&db, &bearers] {
        return addRow(db, u"Koltsegviselok"_s, {{u"KTSGVISELO"_s, u"X1"_s}, {u"SZOVEG"_s, u"Régi"_s}}) && bearers.refresh()
               && bearers.locate(u"KTSGVISELO"_s, {u"X1"_s});
    };
    const QStringList bearerTables{u"Koltsegviselok"_s};
    if (name == u"general new")
        return {bearerTables, {}, {}, [run, &costBearer] {
                    run->dialog = [&costBearer, shown = 0](int) mutable {
                        costBearer.rec.KTSGVISELO = u"UJ"_s;
                        return shown++ == 0;
                    };
                    return Outcome{reg::RunNew(*run) == 1};
                }};
    if (name == u"general copy")
        return {bearerTables, {}, seedBearer, [run, &costBearer] {
                    run->dialog = [&costBearer, shown = 0](int) mutable {
                        costBearer.rec.KTSGVISELO = u"MASOLAT"_s;
                        return shown++ == 0;
                    };
                    return Outcome{reg::RunNew(*run, 2, u"KLON"_s, [&costBearer] { costBearer.Read(); }) == 1};
                }};
    if (name == u"general change")
        return {bearerTables, {}, seedBearer, [run, &costBearer] {
                    run->dialog = [&costBearer](int) {
                        costBearer.rec.SZOVEG = u"Új szöveg"_s;
                        return true;
                    };
                    return Outcome{reg::RunEdit(*run)};
                }};
    if (name == u"general delete")
        return {bearerTables, {}, seedBearer, [run] {
                    run->dialog = [](int) { return false; };
                    return Outcome{reg::RunDelete(*run, reg::TDeleteRun{})};
                }};

    // Currencies: only USD, with two rates, used by nothing (the template's journals set to HUF).
    const QStringList rates{u"Devizak"_s};
    auto seedRates = [&db] {
        return db.exec(u"DELETE FROM Devizak"_s) && db.exec(u"UPDATE Naplok SET DEVIZANEM='HUF'"_s)
               && currencies::StoreNewCurrency(currency(u"USD"_s, QDate(2024, 1, 5))).ok()
               && currencies::StoreNewRate(currency(u"USD"_s, QDate(2024, 2, 5))).ok();
    };
    // A cursor on USD's rate of 5 February.
    auto rateCursor = std::make_shared<mvdata::Table>(&db, u"Devizak"_s);
    auto onRate = [rateCursor] {
        return rateCursor->open() && rateCursor->locate(u"DEVIZANEM;DATUM"_s, {u"USD"_s, QDate(2024, 2, 5)});
    };
    if (name == u"currency new")
        return {rates, {}, seedRates, [] { return handedBack(currencies::StoreNewCurrency(currency(u"CHF"_s, QDate(2024, 1, 2)))); }};
    if (name == u"rate new")
        return {rates, {}, seedRates, [] { return handedBack(currencies::StoreNewRate(currency(u"USD"_s, QDate(2024, 3, 5)))); }};
    if (name == u"rate change")
        return {rates, {}, seedRates, [rateCursor, onRate] {
                    TDevizak row(rateCursor.get());
                    if (!onRate() || !row.Read() || !row.BeginEdit()) return Outcome{};
                    TDevizaRecord changed = row.rec;
                    changed.VETELI = Money::fromInt(401);
                    const Outcome out = handedBack(currencies::StoreEditedRate(*rateCursor, row.rec, changed));
                    if (rateCursor->state() == mvdata::DataSetState::Edit) row.CancelEdit();
                    return out;
                }};
    if (name == u"currency delete")
        return {rates, {}, seedRates, [] { return handedBack(currencies::DeleteCurrency(u"USD"_s, currencies::CurrencyState(u"USD"_s))); }};
    if (name == u"rate delete")
        return {rates, {}, seedRates, [rateCursor, onRate] { return onRate() ? handedBack(currencies::DeleteRate(*rateCursor, rateCursor->rowState())) : Outcome{}; }};

    // Partners: P1 at site 0.
    const QStringList partners{u"PartnerTorzs"_s};
    auto partnerTable = std::make_shared<mvdata::Table>(&db, u"PartnerTorzs"_s);
    auto seedPartner = [partnerTable] {
        TPartnerRecord p = partner(u"P1"_s);
        return partnerTable->open() && partners::StoreNewPartner(*partnerTable, p, false).ok()
               && partnerTable->locate(u"PARTNER;TELEPHELY"_s, {u"P1"_s, 0});
    };
    if (name == u"partner new")
        return {partners, {}, [partnerTable] { return partnerTable->open(); }, [partnerTable] {
                    TPartnerRecord p = partner(u"P2"_s);
                    return Outcome{partners::StoreNewPartner(*partnerTable, p, false).ok()};
                }};
    if (name == u"partner site")
        return {partners, {}, seedPartner, [partnerTable] {
                    TPartnerRecord p = partner(u"P1"_s);
                    return Outcome{partners::StoreNewSite(*partnerTable, p).ok()};
                }};
    if (name == u"partner change")
        return {partners, {}, seedPartner, [partnerTable] {
                    TPartner row(partnerTable.get());
                    if (!row.Read() || !row.BeginEdit()) return Outcome{};
                    row.rec.NEV = u"Új Név Bt."_s;
                    const Outcome out{partners::StoreEditedPartner(*partnerTable, row.rec).ok()};
                    if (partnerTable->state() == mvdata::DataSetState::Edit) row.CancelEdit();
                    return out;
                }};
    if (name == u"partner delete")
        return {partners, {}, seedPartner, [partnerTable] { return Outcome{partners::DeleteCurrentPartner(*partnerTable, partnerTable->rowState()).ok()}; }};

    // Economic events: the template 77.
    const QStringList templates{u"GKodFejek"_s, u"GKodSorok"_s};
    auto seedEvent = [&events] {
        fillEvent(events, u"77"_s, u"Beszerzés"_s);
        return events::StoreNewEvent(events).ok();
    };
    if (name == u"event new")
        return {templates, {}, {}, [&events] {
                    fillEvent(events, u"78"_s, u"Értékesítés"_s);
                    return handedBack(events::StoreNewEvent(events));
                }};
    if (name == u"event copy")
        return {templates, {}, seedEvent, [&events] {
                    fillEvent(events, u"79"_s, u"Beszerzés másolata"_s);
                    return handedBack(events::StoreNewEvent(events, u"KLON"_s));
                }};
    if (name == u"event change")
        return {templates, {}, seedEvent, [&events] {
                    fillEvent(events, u"77"_s, u"Beszerzés, módosítva"_s);
                    return handedBack(events::StoreEditedEvent(events));
                }};
    if (name == u"event delete")
        return {templates, {}, seedEvent, [&events] { return handedBack(events::DeleteEvent(events, u"77"_s, events::EventState(u"77"_s))); }};

    // The chart of accounts: an unused account 9999 in the chart's first year.
    const QStringList chart{u"SzlaTukor"_s};
    const int year = db.scalar(u"SELECT MIN(EV) FROM SzlaTukor"_s).toInt();
    auto account = [year](const QString &number) {
        TSzamlaTukorRecord r;
        TSzamlaTukrok::ClearRecord(r);
        r.EV = int16_t(year);
        r.SZAMLASZAM = number;
        r.SZAMLANEV = u"Próba számla"_s;
        return r;
    };
    if (name == u"account new")
        return {chart, {}, {}, [&db, account] { return Outcome{szamlatukor::StoreNewAccount(db, account(u"9999"_s)).ok}; }};
    if (name == u"account delete")
        return {chart, {}, [&db, account] { return szamlatukor::StoreNewAccount(db, account(u"9999"_s)).ok; },
                [&db, year] {
                    mvdata::Table t(&db, u"SzlaTukor"_s);
                    QList<mvdata::RowState> seen;
                    if (!t.open() || !t.statesWhere(mvdata::Filter::eq(u"EV"_s, year) && mvdata::Filter::eq(u"SZAMLASZAM"_s, u"9999"_s), seen))
                        return Outcome{};
                    return Outcome{szamlatukor::DeleteAccount(db, year, u"9999"_s, seen.value(0)).ok};
                }};
    if (name == u"chart year copy")
        return {chart, {}, {}, [&db, year] { return Outcome{szamlatukor::CopyChartToYear(db, year, 2150).ok}; }};

    // A user document saved into the documents' folder.
    if (name == u"document save") {
        const QString folder = world.root.filePath(u"Dokumentumok"_s);
        return {{}, folder, [folder] { return QDir().mkpath(folder); }, [folder] {
                    TESzDocumentLogic logic(folder);
                    logic.Fields.Name = u"Próba"_s;
                    const TESzFileOutcome r = logic.Save(u"proba.ESz"_s);
                    return Outcome{r.ok(), r.MessageNo, r.Detail};
                }};
    }
    return {};
}

void TestRegisterRights::engineCallsAskTheTable()
{
    QFETCH(QString, change);
    QFETCH(int, required);
    QFETCH(int, level);
    RegisterWorld world;
    QVERIFY(world.opened);
    TGKodBuffer events(&world.gear.DB_GKodFej, &world.gear.DB_GKodSor);
    TKoltsegViselok costBearer(&world.gear.DB_KtsgV);
    const Change c = this->change(change, world, events, costBearer);
    QVERIFY2(c.make, qPrintable(change));
    UserRightsLevel() = 3;
    if (c.seed) QVERIFY2(c.seed(), qPrintable(change));
    QVERIFY2(!world.seam.messageNumbers().contains(9905), qPrintable(change));
    const QString before = dump(world.db(), c.tables, c.folder);
    const qsizetype shownBefore = world.seam.messages.size();

    UserRightsLevel() = level;
    const Outcome out = c.make();
    UserRightsLevel() = 3;

    // Every refusal, shown by the call or handed back to its window: number and detail.
    QList<std::pair<int, QString>> refusals;
    for (const mv::MessageRequest &m : world.seam.messages.mid(shownBefore)) refusals.append({m.number, m.text.section(u'\n', -1)});
    if (out.message != 0) refusals.append({out.message, out.detail});
    const QString after = dump(world.db(), c.tables, c.folder);
    if (level >= required) {
        QVERIFY2(out.made, qPrintable(change));
        QVERIFY(refusals.isEmpty());
        QVERIFY2(after != before, "the change was reported made but nothing changed");
        return;
    }
    QVERIFY(!out.made);
    // The refusal is told once, with the level the change needs; nothing else is asked.
    QCOMPARE(refusals, (QList<std::pair<int, QString>>{{9905, requirement(required)}}));
    QCOMPARE(after, before);
}

void TestRegisterRights::listOpenedFromALookupAsksTheSame()
{
    // A voucher dialog's currency field opens the currency list; a listing-only user presses
    // F3 (new currency) and F8 (delete) there: 9905 each time, no dialog, nothing written.
    RegisterWorld world;
    QVERIFY(world.opened);
    QVERIFY(world.db().exec(u"DELETE FROM Devizak"_s) && world.db().exec(u"UPDATE Naplok SET DEVIZANEM='HUF'"_s));
    QVERIFY(currencies::StoreNewCurrency(currency(u"USD"_s, QDate(2024, 1, 5))).ok());
    const QString before = dump(world.db(), {u"Devizak"_s});
    UserRightsLevel() = 0;
    // A currency dialog that opened after all is noted and closed, so the test cannot hang on it.
    bool typingOpened = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&typingOpened] {
        if (auto *dlg = qobject_cast<TDevizaDlg *>(QApplication::activeModalWidget())) {
            typingOpened = true;
            dlg->reject();
        }
    });
    watch.start();
    auto list = answerModal<TDevizaFM>([&world](TDevizaFM *list) {
        QVERIFY(settle(list));
        QTest::keyClick(list->DevizaGrid, Qt::Key_F3);
        world.seam.messageAnswers.enqueue(mv::mrYes);
        QTest::keyClick(list->DevizaGrid, Qt::Key_F8);
        QTest::keyClick(list->DevizaGrid, Qt::Key_Escape);
    });
    QLineEdit field;
    QCOMPARE(SelectCurrency(u"usd"_s, &field), u"USD"_s);
    UserRightsLevel() = 3;
    QVERIFY(list.seen());
    QVERIFY(!typingOpened);
    QCOMPARE(world.seam.messageNumbers(), (QList<int>{9905, 9905}));
    QCOMPARE(world.seam.messages.first().text.section(u'\n', -1), requirement(1));
    QCOMPARE(world.seam.messages.last().text.section(u'\n', -1), requirement(2));
    QCOMPARE(dump(world.db(), {u"Devizak"_s}), before);
}

QTEST_MAIN(TestRegisterRights)
#include "tst_registerrights.moc"
