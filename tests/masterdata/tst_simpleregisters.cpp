// The six simple registers on the common register behaviour: their store checks, the
// duplicate and in-use refusals with their own messages, built-in rows that are neither edited
// nor deleted, the partner-type change notes, the notes list (Hungarian order, fast find as
// you type, a note deleted by another user, view mode), and what the pickers and text
// lookups give back on OK and on cancel.
#include "masterdata/fizetesmod.h"
#include "masterdata/iranyitoszam.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/orszag.h"
#include "masterdata/partnerjelleg.h"
#include "masterdata/registerrules.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "registerfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

// Drives the register lists and dialogs with key presses in a fresh RegisterWorld for each test,
// then checks the messages its seam recorded, the rows in the database and the change notes. A
// typical test inserts rows through the database, refreshes the data module's table, opens the
// list on it with showOn and presses F3 for new, F4 for edit, F8 for delete or F10 for view. The
// answer to a modal dialog has to be set up before the key or call that opens it, since the checks
// after that key rely on the dialog being closed again. Two tests leave this path: storeChecks
// calls the reg check functions without a form, and pickersAndLookups calls the Select and Get
// functions.
class TestSimpleRegisters : public QObject {
    Q_OBJECT
private slots:
    // Test mode redirects the standard writable locations to test directories, so settings written
    // during a run stay apart from those of the user running it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    // Qt Test runs this after a failed test function too, so no world is carried over into the
    // next test. The lists are local to the test functions and are therefore destroyed before the
    // world whose tables they show.
    void cleanup() { m_world.reset(); }

    // Qt Test pairs a slot with its data slot by the _data suffix and runs the test once for each
    // row added there, with init and cleanup around each run.
    void storeChecks_data();
    void storeChecks();
    void countryDuplicateAndUse();
    void postalCodeSharedByPlaces();
    void builtInRowsStay_data();
    void builtInRowsStay();
    void partnerTypeNotesAndUse();
    void notesInHungarianOrderWithFastFind();
    void noteGoneAndViewMode();
    void pickersAndLookups();

private:
    // The list, shown on the row of the data module's table located on the key.
    template <class FM> std::unique_ptr<FM> showOn(mvdata::Table &table, const QString &fields, const QVariantList &key)
    {
        // An empty key skips the positioning and takes the table as it stands. A missing key can
        // only warn here, because QVERIFY expands to a bare return and this function must return a
        // list; tests that need the position compare currentKey afterwards.
        if (!key.isEmpty() && !table.locate(fields, key)) qWarning("key not found");
        auto list = std::make_unique<FM>(true);
        list->show();
        (void)QTest::qWaitForWindowActive(list.get());
        // The caller owns the list and keeps it open for as long as it holds the pointer.
        return list;
    }
    // Column 0 holds the register's code, or the first text line in the notes list, so this
    // identifies the current row by what the user sees.
    QString currentKey(const TRegisterListForm &list) const { return list.cellText(list.currentRow(), 0); }

    std::unique_ptr<RegisterWorld> m_world;
};

void TestSimpleRegisters::init()
{
    // Replaces the fixture before each test function. When the world did not open, the failed
    // check keeps Qt Test from running the test function at all.
    m_world = std::make_unique<RegisterWorld>();
    QVERIFY(m_world->opened);
}

// Message 0 with field -1 stands for an accepted record. A refusal gives its message number and
// the zero-based position of the field at fault: "HU" with an empty name expects 1002 and field 1,
// the name.
void TestSimpleRegisters::storeChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("field");
    // The single blank as code shows that a field holding only spaces counts as empty; the postal
    // code row with a blank place checks the same for the second field.
    QTest::newRow("country without code") << "country" << " " << "Magyarország" << 1001 << 0;
    QTest::newRow("country without name") << "country" << "HU" << "" << 1002 << 1;
    QTest::newRow("country") << "country" << "HU" << "Magyarország" << 0 << -1;
    QTest::newRow("postal code without code") << "postal" << "" << "Szeged" << 1101 << 0;
    QTest::newRow("postal code without place") << "postal" << "6720" << " " << 1102 << 1;
    QTest::newRow("payment method without text") << "payment" << "0" << "" << 1601 << 1;
    // Code 0 is a valid payment method but is refused for a partner type, so the two numeric
    // registers cannot share one rule for their code.
    QTest::newRow("payment method code 0") << "payment" << "0" << "Készpénz" << 0 << -1;
    QTest::newRow("partner type code 0") << "type" << "0" << "Vevő" << 1701 << 0;
    // A partner type may be stored without text, while a payment method without text is refused
    // with 1601.
    QTest::newRow("partner type, empty text") << "type" << "3" << "" << 0 << -1;
    QTest::newRow("note empty") << "note" << "" << " " << 1901 << 0;
    QTest::newRow("note only in its second line") << "note" << "" << "Második sor" << 0 << -1;
    QTest::newRow("cost bearer without code") << "bearer" << "" << "Szöveg" << 6004 << 0;
}

void TestSimpleRegisters::storeChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(int, field);
    // The kind of a data row matches exactly one of the conditions below. A new kind added to the
    // data needs its own branch here, otherwise c keeps the value it was constructed with.
    reg::TFieldCheck c;
    if (kind == u"country") c = reg::CheckCountry({key, text});
    if (kind == u"postal") c = reg::CheckPostalCode({key, text});
    // The key travels as text in the data table and is narrowed to the type of the record's code:
    // 8 bits unsigned here, so 0 to 255, and 16 bits signed for partner types.
    if (kind == u"payment") c = reg::CheckPaymentMethod({uint8_t(key.toInt()), text, false});
    if (kind == u"type") c = reg::CheckPartnerType({int16_t(key.toInt()), text, false});
    if (kind == u"bearer") c = reg::CheckCostBearer({key, text});
    if (kind == u"note") {
        TMegjegyzesRecord rec{{key, text}};
        // The lines are moved up before the check, and the order matters for the result: an empty
        // first line with "Második sor" below becomes that text in the first line and nothing in
        // the second, which then passes. A note holding only a blank still ends in 1901.
        reg::MoveNoteLinesUp(rec);
        c = reg::CheckNote(rec);
        // Compared for accepted notes only. A null and an empty QString compare equal, so the
        // second line may be either.
        if (!message) QCOMPARE(rec.MEGJEGYZ, (std::array<QString, 2>{text, QString()}));
    }
    QCOMPARE(c.message, message);
    QCOMPARE(c.field, field);
}

// Uses one country for both refusals: a second country with the same code, then the deletion of a
// country that a partner refers to.
void TestSimpleRegisters::countryDuplicateAndUse()
{
    auto &gear = m_world->gear;
    QVERIFY(addRow(m_world->db(), QStringLiteral("Orszagok"), {{"ORSZAGKOD", "QQ"}, {"ORSZAG", "Próbaország"}}));
    QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Kft"}, {"ORSZAGKOD", "QQ"}}));
    // The rows went in through the database and not through this table, so it is read again before
    // showOn looks for the new key.
    QVERIFY(gear.DB_Orszagok.refresh());
    auto list = showOn<TOrszagKodFM>(gear.DB_Orszagok, QStringLiteral("ORSZAGKOD"), {QStringLiteral("QQ")});
    QCOMPARE(currentKey(*list), QStringLiteral("QQ"));

    // A typed lower-case code that exists: 1003 with the code, and the dialog again as typed.
    auto chain = answerChain<TOrszagkodDlg>({
        [](TOrszagkodDlg *dlg) {
            QVERIFY(activate(dlg));
            typeText(dlg->OrszagKodView, QStringLiteral("qq"));
            typeText(dlg->OrszagNevView, QStringLiteral("Más"));
            // PageDown stores the dialog from the field that has the focus, without walking
            // through the remaining ones.
            QTest::keyClick(dlg->OrszagNevView, Qt::Key_PageDown);
        },
        [](TOrszagkodDlg *dlg) {
            QVERIFY(activate(dlg));
            // The code comes back in upper case, "qq" as "QQ", which is why it collides with the
            // stored country. The name is kept exactly as it was typed.
            QCOMPARE(dlg->OrszagKodView->text(), QStringLiteral("QQ"));
            QCOMPARE(dlg->OrszagNevView->text(), QStringLiteral("Más"));
            // Escape ends the second round; storing again would repeat the same duplicate.
            QTest::keyClick(dlg->OrszagNevView, Qt::Key_Escape);
        },
    });
    // One F3 covers both steps of the chain: the first dialog is refused with 1003 and the second
    // is the same entry opened again.
    press(list->Grid, Qt::Key_F3);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{1003});
    // The message closes with the offending code on a line of its own, so the test pins the end of
    // the text and not its wording.
    QVERIFY(m_world->seam.messages.last().text.endsWith(QStringLiteral("\n( QQ )")));

    // Delete: the question first, then the partner that has the country.
    m_world->seam.clear();
    // Answer 6 is yes to the delete question. The refusal comes only after that, so without a yes
    // the check for use would not be seen.
    m_world->seam.messageAnswers << 6;
    press(list->Grid, Qt::Key_F8);
    // 1004 is the question and 1005 the refusal. The text of the latter must name partner P1, and
    // the country row must still be there afterwards.
    QCOMPARE(m_world->seam.messageNumbers(), (QList<int>{1004, 1005}));
    QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("P1")));
    QCOMPARE(m_world->count(QStringLiteral("Orszagok"), QStringLiteral("ORSZAGKOD='QQ'"), {}, QStringLiteral("common")), 1);
}

// Stores the same postal code twice with different places. The code alone is therefore no
// duplicate in this register, unlike the country code.
void TestSimpleRegisters::postalCodeSharedByPlaces()
{
    auto &gear = m_world->gear;
    // Counts what is there already, since the common database may bring rows of its own; the final
    // check compares with this number plus the two new places.
    const int before = m_world->count(QStringLiteral("Helysegek"), QStringLiteral("IRSZ='9999'"), {}, QStringLiteral("common"));
    for (const char *place : {"Elsőfalu", "Másodfalu"}) {
        // A new list for each place, opened without a key because the row to look for does not
        // exist yet.
        auto list = showOn<TIranyitoSzamFM>(gear.DB_Helysegek, QString(), {});
        auto answer = answerModal<TIranyitoSzamDlg>([place](TIranyitoSzamDlg *dlg) {
            QVERIFY(activate(dlg));
            typeText(dlg->IranyitoszamView, QStringLiteral("9999"));
            // Return leaves the code field before the place is typed, as a user would do it.
            QTest::keyClick(dlg->IranyitoszamView, Qt::Key_Return);
            typeText(dlg->HelysegView, QString::fromUtf8(place));
            QTest::keyClick(dlg->HelysegView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F3);
        QCOMPARE(currentKey(*list), QStringLiteral("9999"));   // on the stored row
    }
    // Neither of the two stores may have asked or refused anything, the second one with its
    // repeated code included.
    QVERIFY(m_world->seam.messages.isEmpty());
    QCOMPARE(m_world->count(QStringLiteral("Helysegek"), QStringLiteral("IRSZ='9999'"), {}, QStringLiteral("common")), before + 2);
}

// The flag selects the table and the form, the key is the code of the inserted row, and the
// refusal is the message expected for edit and delete alike.
void TestSimpleRegisters::builtInRowsStay_data()
{
    QTest::addColumn<bool>("paymentMethod");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("refusal");
    QTest::newRow("payment method") << true << 77 << 1604;
    QTest::newRow("partner type") << false << 77 << 1704;
}

void TestSimpleRegisters::builtInRowsStay()
{
    QFETCH(bool, paymentMethod);
    QFETCH(int, key);
    QFETCH(int, refusal);
    auto &gear = m_world->gear;
    const QString table = paymentMethod ? QStringLiteral("FizetesModok") : QStringLiteral("PartnerJelleg");
    const QString field = paymentMethod ? QStringLiteral("FIZETESMOD") : QStringLiteral("JELLEG");
    // BELSO set to true is what makes the row a built-in one; the ordinary rows inserted in the
    // other tests leave it out.
    QVERIFY(addRow(m_world->db(), table, {{field, key}, {"SZOVEG", "Beépített"}, {"BELSO", true}}));
    mvdata::Table &t = paymentMethod ? gear.DB_FizetesModok : gear.DB_PartnerJelleg;
    QVERIFY(t.refresh());
    // The two list forms have different types, so the pointer is held as their common base and the
    // steps below are written once.
    std::unique_ptr<TRegisterListForm> list;
    if (paymentMethod)
        list = showOn<TFizetesModFM>(t, field, {key});
    else
        list = showOn<TPartnerJellegFM>(t, field, {key});
    QCOMPARE(currentKey(*list), QString::number(key));
    press(list->Grid, Qt::Key_F4);
    press(list->Grid, Qt::Key_F8);
    // The same number twice, first from F4 and then from F8. A delete question or an opened dialog
    // would show up here as another message or leave the test waiting.
    QCOMPARE(m_world->seam.messageNumbers(), (QList<int>{refusal, refusal}));   // no question, no dialog
    // Payment methods are counted in the common database and partner types in the main one, so the
    // schema has to follow the flag.
    QCOMPARE(m_world->count(table, field + QStringLiteral("=?"), {key}, paymentMethod ? QStringLiteral("common") : QStringLiteral("main")), 1);
    // It can still be chosen.
    press(list->Grid, Qt::Key_Return);
    QCOMPARE(list->result(), int(QDialog::Accepted));
    // Accepting leaves the table on the chosen row, which is where the code using the list reads
    // the key from.
    QCOMPARE(t.value(field).toInt(), key);
}

// Takes one partner type through its whole life: new, edited, refused while a partner uses it,
// deleted once that partner is gone. The notes at the end show which of these steps were logged.
void TestSimpleRegisters::partnerTypeNotesAndUse()
{
    auto &gear = m_world->gear;
    auto list = showOn<TPartnerJellegFM>(gear.DB_PartnerJelleg, QString(), {});
    {
        // Each answer lives in its own block, so it is gone before the next one for the same
        // dialog class is set up.
        auto answer = answerModal<TPartnerJellegDlg>([](TPartnerJellegDlg *dlg) {
            QVERIFY(activate(dlg));
            QTest::keyClicks(dlg->JellegKodView, QStringLiteral("42"));
            QTest::keyClick(dlg->JellegKodView, Qt::Key_Return);
            typeText(dlg->JellegSzovegView, QStringLiteral("Szállító"));
            QTest::keyClick(dlg->JellegSzovegView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F3);
    }
    QCOMPARE(currentKey(*list), QStringLiteral("42"));
    {
        auto answer = answerModal<TPartnerJellegDlg>([](TPartnerJellegDlg *dlg) {
            QVERIFY(activate(dlg));
            // In an edit the code is locked and the focus starts on the text, because the code is
            // the key that partners refer to.
            QVERIFY(dlg->JellegKodView->isReadOnly());
            QCOMPARE(dlg->focusWidget(), dlg->JellegSzovegView);
            dlg->JellegSzovegView->selectAll();
            typeText(dlg->JellegSzovegView, QStringLiteral("Fő szállító"));
            QTest::keyClick(dlg->JellegSzovegView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F4);
    }
    // In use by a partner: refused after the question, saying which partner.
    QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "SZ01"}, {"NEV", "Szállító Bt"}, {"JELLEG", 42}}));
    // Yes answers for both delete attempts are queued in one go; the first attempt alone shows two
    // messages.
    m_world->seam.messageAnswers << 6 << 6 << 6;
    press(list->Grid, Qt::Key_F8);
    QCOMPARE(m_world->seam.messageNumbers(), (QList<int>{1705, 0}));   // the question, then what uses it
    QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("SZ01")));
    mvdata::Table partners(&m_world->db(), QStringLiteral("PartnerTorzs"));
    QVERIFY(partners.open());
    // Exactly one row must go. If the partner stayed, the second F8 would be refused like the
    // first.
    QVERIFY2(partners.deleteWhere(mvdata::Filter::eq(QStringLiteral("PARTNER"), QStringLiteral("SZ01"))) == 1, qPrintable(partners.errorText()));
    press(list->Grid, Qt::Key_F8);
    QCOMPARE(m_world->count(QStringLiteral("PartnerJelleg"), QStringLiteral("JELLEG=42")), 0);
    // Three notes and not four: the refused delete leaves none. EDIT carries the new text, and DEL
    // the text the row had when it was deleted. Joining the lists makes a mismatch print them
    // whole.
    QCOMPARE(m_world->notes(QStringLiteral("PJELLEG")).join(u'/'),
             (QStringList{QStringLiteral("PJELLEG NEW {42|Szállító} <TESZT>"), QStringLiteral("PJELLEG EDIT {42|Fő szállító} <TESZT>"),
                          QStringLiteral("PJELLEG DEL {42|Fő szállító} <TESZT>")}).join(u'/'));
    // The lookup gives an empty text for a code that no longer exists.
    QCOMPARE(GetPartnerTypeText(42), QString());
}

void TestSimpleRegisters::notesInHungarianOrderWithFastFind()
{
    auto &gear = m_world->gear;
    // An empty filter deletes every note, and zero deleted rows is a success as well. The row
    // numbers below hold only when the six notes are alone in the table.
    QVERIFY(gear.DB_Megjegyz.deleteWhere({}) >= 0);
    for (const char *text : {"Zsákos szállítás", "Csomagolva", "Cukor nélkül", "Őszi akció", "Ottó kérése", "árengedmény"})
        QVERIFY(addRow(m_world->db(), QStringLiteral("Megjegyzesek"), {{"MEGJEGYZ1", QString::fromUtf8(text)}}));
    QVERIFY(gear.DB_Megjegyz.refresh());
    auto list = showOn<TMegjegyzesekFM>(gear.DB_Megjegyz, QString(), {});
    QStringList shown;
    for (int r = 0; r < list->rowCount(); ++r) shown << list->cellText(r, 0);
    // In Hungarian order Cs is a letter of its own after C, so "Cukor" precedes "Csomagolva", and
    // Ő follows O. Sorting by code points would put "árengedmény" and "Őszi akció" behind
    // "Zsákos".
    QCOMPARE(shown, (QStringList{QStringLiteral("árengedmény"), QStringLiteral("Cukor nélkül"), QStringLiteral("Csomagolva"),
                                 QStringLiteral("Ottó kérése"), QStringLiteral("Őszi akció"), QStringLiteral("Zsákos szállítás")}));
    QCOMPARE(list->BTN_View->text(), QStringLiteral("Részletek  [F10]"));

    // The first letter goes to the first note in C, row 1. The second makes the search text "cs"
    // and moves on to row 2.
    typeText(list->Grid, QStringLiteral("c"));
    QCOMPARE(list->currentRow(), 1);
    typeText(list->Grid, QStringLiteral("s"));
    QCOMPARE(list->currentRow(), 2);                                   // Cs after C
    QCOMPARE(list->StatusView->text(), QStringLiteral(" GyorsKeresés : cs"));
    typeText(list->Grid, QStringLiteral("x"));                         // matches nothing: dropped
    QCOMPARE(list->fastFindText(), QStringLiteral("cs"));
    // Two Backspaces empty the search text, so the next letter starts a new search and does not
    // extend "cs".
    QTest::keyClick(list->Grid, Qt::Key_Backspace);
    QTest::keyClick(list->Grid, Qt::Key_Backspace);
    // Short ö finds "Őszi akció" with its long ő, and passes "Ottó kérése" in row 3.
    typeText(list->Grid, QStringLiteral("ö"));
    QCOMPARE(list->currentRow(), 4);                                   // Ö is not O
    QTest::keyClick(list->Grid, Qt::Key_Backspace);
    typeText(list->Grid, QStringLiteral("A"));
    QCOMPARE(list->currentRow(), 0);                                   // á folds to a
    QTest::keyClick(list->Grid, Qt::Key_Right);                        // another column starts again
    QCOMPARE(list->fastFindText(), QString());
    QCOMPARE(list->StatusView->text(), QString());
}

// First views a note without rights, then edits one that has been deleted meanwhile, and last
// stores a note entered in the second line only.
void TestSimpleRegisters::noteGoneAndViewMode()
{
    auto &gear = m_world->gear;
    QVERIFY(gear.DB_Megjegyz.deleteWhere({}) >= 0);
    QVERIFY(addRow(m_world->db(), QStringLiteral("Megjegyzesek"), {{"MEGJEGYZ1", "Első"}, {"MEGJEGYZ2", "sor"}}));
    QVERIFY(addRow(m_world->db(), QStringLiteral("Megjegyzesek"), {{"MEGJEGYZ1", "Második"}}));
    QVERIFY(gear.DB_Megjegyz.refresh());
    auto list = showOn<TMegjegyzesekFM>(gear.DB_Megjegyz, QString(), {});
    {
        // The rights level is a shared value handed out by reference, so it is set back to 3
        // before the edits below. A failed check inside the lambda returns from the lambda only,
        // so that line is still reached.
        UserRightsLevel() = 0;   // viewing needs no rights
        auto answer = answerModal<TMegjegyzesekDlg>([](TMegjegyzesekDlg *dlg) {
            QVERIFY(activate(dlg));
            QCOMPARE(dlg->Megjegyzes1View->text(), QStringLiteral("Első"));
            QVERIFY(dlg->Megjegyzes1View->isReadOnly());
            QVERIFY(dlg->ViewIndicator->isVisible());
            QTest::keyClick(dlg->BTN_Exit, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F10);
        UserRightsLevel() = 3;
    }
    // Another user deletes the current note: 9002 with the explanation, nothing else.
    QVERIFY(m_world->db().scalar(QStringLiteral("SELECT count(*) FROM main.Megjegyzesek")).toInt() == 2);
    // A second Table on the same rows plays the other user. The list's own table is not told about
    // the deletion and still shows the note when F4 is pressed.
    mvdata::Table other(&m_world->db(), QStringLiteral("Megjegyzesek"));
    QVERIFY(other.open() && other.locate(QStringLiteral("MEGJEGYZ1"), {QStringLiteral("Első")}) && other.remove(other.rowState()));
    press(list->Grid, Qt::Key_F4);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{9002});
    QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("Feltehetőleg egy másik felhasználó")));
    QVERIFY2(m_world->seam.messages.last().text.contains(QStringLiteral(": Első")) && m_world->seam.messages.last().text.contains(QStringLiteral("törölték")),
             qPrintable(m_world->seam.messages.last().text));
    // The refused edit also brings the list up to date: of the two notes only "Második" remains.
    QCOMPARE(list->rowCount(), 1);
    // A note typed into the second line only is stored as a one-line note.
    auto answer = answerModal<TMegjegyzesekDlg>([](TMegjegyzesekDlg *dlg) {
        QVERIFY(activate(dlg));
        QTest::keyClick(dlg->Megjegyzes1View, Qt::Key_Down);
        typeText(dlg->Megjegyzes2View, QStringLiteral("Csak a második"));
        QTest::keyClick(dlg->Megjegyzes2View, Qt::Key_PageDown);
    });
    press(list->Grid, Qt::Key_F3);
    // The text has moved to the first line, and the second holds an empty string and not NULL,
    // since a NULL would not match the comparison.
    QCOMPARE(m_world->count(QStringLiteral("Megjegyzesek"), QStringLiteral("MEGJEGYZ1=? AND MEGJEGYZ2=''"), {QStringLiteral("Csak a második")}), 1);
    QCOMPARE(currentKey(*list), QStringLiteral("Csak a második"));
}

// Calls the pickers and lookups as other forms do. What matters is the value after a cancel, which
// differs: the code pickers hand back the code they were given, the note picker empties its
// record.
void TestSimpleRegisters::pickersAndLookups()
{
    auto &gear = m_world->gear;
    QVERIFY(addRow(m_world->db(), QStringLiteral("FizetesModok"), {{"FIZETESMOD", 88}, {"SZOVEG", "Barter"}}));
    QVERIFY(gear.DB_FizetesModok.refresh());
    // A known code without Force comes back without a form; the text lookup finds its text.
    QCOMPARE(SelectPaymentMethod(88, false), 88);
    QCOMPARE(GetPaymentMethodText(88), QStringLiteral("Barter"));
    QCOMPARE(GetPaymentMethodText(89), QString());
    {
        auto answer = rejectModal<TFizetesModFM>();
        // An unknown code opens the list even without Force. After the cancel it comes back
        // unchanged, although no row has it.
        QCOMPARE(SelectPaymentMethod(89, false), 89);   // unknown: the list, cancelled
    }
    {
        auto answer = answerModal<TFizetesModFM>([](TFizetesModFM *list) {
            QVERIFY(activate(list));
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("88"));
            // The list opened for choosing does not offer deletion.
            QVERIFY(!list->BTN_Delete->isEnabled());
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        // With Force the list opens although 88 exists, and it starts on that row, so a plain
        // Return confirms the old choice.
        QCOMPARE(SelectPaymentMethod(88, true), 88);
    }
    // The country list opens on the first country for an empty code; cancelled, the code stays.
    for (const char *code : {"AT", "HU"})
        addRow(m_world->db(), QStringLiteral("Orszagok"), {{"ORSZAGKOD", code}, {"ORSZAG", code}});   // kept when already there
    QVERIFY(gear.DB_Orszagok.refresh());
    {
        auto answer = answerModal<TOrszagKodFM>([](TOrszagKodFM *list) {
            QVERIFY(activate(list));
            QCOMPARE(list->currentRow(), 0);
            QTest::keyClick(list->Grid, Qt::Key_Escape);
        });
        QCOMPARE(SelectCountry(QString()), QString());
    }
    {
        auto answer = answerModal<TOrszagKodFM>([](TOrszagKodFM *list) {
            QVERIFY(activate(list));
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("HU"));
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        // The country picker shows its list for a known code too, here already standing on HU; in
        // contrast, the payment method picker returned 88 at once without Force.
        QCOMPARE(SelectCountry(QStringLiteral("HU")), QStringLiteral("HU"));
    }
    // A cancelled note picker clears the record.
    TMegjegyzesRecord note{{QStringLiteral("régi"), QStringLiteral("szöveg")}};
    {
        auto answer = rejectModal<TMegjegyzesekFM>();
        // False tells the caller nothing was chosen. The record starts with text in both lines so
        // that the clearing can be seen.
        QVERIFY(!SelectNote(note));
    }
    QCOMPARE(note.MEGJEGYZ[0], QString());
    // The partner-type picker returns the chosen row.
    QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerJelleg"), {{"JELLEG", 61}, {"SZOVEG", "Egyik"}}));
    QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerJelleg"), {{"JELLEG", 62}, {"SZOVEG", "Másik"}}));
    QVERIFY(gear.DB_PartnerJelleg.refresh());
    {
        auto answer = answerModal<TPartnerJellegFM>([](TPartnerJellegFM *list) {
            QVERIFY(activate(list));
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("61"));
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        // The list opens on 61 and Down leads to the next code, so the result is the row chosen
        // and not the code passed in.
        QCOMPARE(SelectPartnerType(61, true), 62);
    }
    QCOMPARE(GetPartnerTypeText(62), QStringLiteral("Másik"));
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestSimpleRegisters)
#include "tst_simpleregisters.moc"
