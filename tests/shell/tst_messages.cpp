// Catalogue messages and plain boxes as the callers see them through the interaction seam.
#include "platform/scriptedinteraction.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <algorithm>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace mv;
using namespace Qt::StringLiterals;

// Drives the message functions with a ScriptedInteraction in place of a user, then checks both the
// request each call recorded and the value it handed back. Catalogue messages are looked up by
// number and compared with tables of texts, button sets and icons; the plain boxes, questions and
// input prompts take their wording from the caller. Answers are queued before a call and used up
// in order, and a box with none queued gives its default. Registering MessageBoxSet as a metatype
// lets it be a column type in the test tables.
Q_DECLARE_METATYPE(mv::MessageBoxSet)

namespace {

// Expected on catalogue messages, the one for an unknown number included. The plain boxes and
// questions get their caption from the caller instead.
const QString kCaption = u"Mirovan - Kettős könyvvitel v1.9.6."_s;

// Both Yes/No sets share the same buttons and differ only in the icon, so a wrong set may show up
// in iconOf alone. Any set not named here is expected to have a single OK.
unsigned buttonsOf(MessageBoxSet set)
{
    return (set == MessageBoxSet::YesNoQuestion || set == MessageBoxSet::YesNoError)
               ? unsigned(BtnYes | BtnNo)
               : unsigned(BtnOk);
}

// YesNoError falls to the default together with OkError: it asks with Yes and No but carries the
// error icon. A set added to the enum later would also be expected as an error until it gets its
// own case.
MsgIcon iconOf(MessageBoxSet set)
{
    switch (set) {
    case MessageBoxSet::YesNoQuestion: return MsgIcon::Question;
    case MessageBoxSet::OkInformation: return MsgIcon::Information;
    default: return MsgIcon::Error;
    }
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot of the same name without the suffix, which then runs once for each row, so the two
// names must stay in step.
class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void catalogueEntry_data();
    void catalogueEntry();
    void everyNumberHasTextAndButtons();
    void answers_data();
    void answers();
    void unknownNumber();
    void detail_data();
    void detail();
    void plainBoxes();
    void askYesNo_data();
    void askYesNo();
    void askYesNoCancel();
    void warnAndFocus();
    void inputQuery();
    void inputInteger_data();
    void inputInteger();
};

// Numbers, button sets and texts as the catalogue is laid down (a wide sample: every number
// the period-end, report, service and maintenance parts rely on, plus the special texts).
void TestMessages::catalogueEntry_data()
{
    // Rows must stream their values in the order and with the exact types of these columns; the
    // test fetches them by column name.
    QTest::addColumn<int>("number");
    QTest::addColumn<MessageBoxSet>("set");
    QTest::addColumn<QString>("text");
    // The number serves as the row's tag, so a failing entry is reported by its message number.
    auto row = [](int n, MessageBoxSet s, const QString &t) {
        QTest::addRow("%d", n) << n << s << t;
    };
    row(1001, MessageBoxSet::OkError, u"Az országkód nincs megadva!"_s);
    row(1004, MessageBoxSet::YesNoQuestion, u"Biztosan törölni kívánja a kijelölt országot?"_s);
    row(1204, MessageBoxSet::OkError, u"A naplójel nem maradhat üresen!"_s);
    row(1502, MessageBoxSet::OkError, u"A megadott évnek [1980 és 2199] közé kell esnie!"_s);
    row(1503, MessageBoxSet::OkError, u"A főkönyvi számlaszám nem maradhat üresen!"_s);
    row(1511, MessageBoxSet::OkInformation, u"A számlatükör másolása befejeződött!"_s);
    row(1512, MessageBoxSet::OkInformation, u"A számlatükör csomóponti ellenőrzése befejeződött!"_s);
    row(1831, MessageBoxSet::OkError, u"A bizonylatszám előtag nem maradhat üresen!"_s);
    row(1832, MessageBoxSet::OkError, u"Az ÁFA-arányosítás nem talált kiértékelhető adatokat! Ellenőrizze a számlaszámokat!"_s);
    row(1851, MessageBoxSet::OkError, u"A bolti átlag ÁFA arányisításához meg kell adnia a főkönyvi számlaszámot!"_s);
    row(1852, MessageBoxSet::OkError, u"A bolti átlag ÁFA számítás nem talált kiértékelhető eredményt! Ellenőrizze a számlaszámokat!"_s);
    row(1861, MessageBoxSet::OkInformation, u"Az árfolyamnyereség-számítás és könyvelés sikeresen lezajlott!"_s);
    row(1862, MessageBoxSet::OkError, u"A megadott időszakra nem volt könyvelendő árfolyamnyereség tétel!"_s);
    row(1863, MessageBoxSet::OkInformation, u"A megadott évben még nem volt automatikus árfolyam-különbözet bizonylat!"_s);
    row(2003, MessageBoxSet::OkError, u"A bizonylatszám túl rövid, vagy üres (legalább 3 karakter)!"_s);
    row(2004, MessageBoxSet::OkError, u"A bizonylat keltét meg kell adnia!"_s);
    row(2008, MessageBoxSet::OkError, u"Következő sorszámot csak nem automatikus sorszámozású napló alá tartozó bizonylathoz kérhet!"_s);
    row(2013, MessageBoxSet::YesNoQuestion, u"Valóban eltávolítja a kijelölt bizonylatot?\n(A művelet végleges, visszavonhatatlan!)"_s);
    row(2014, MessageBoxSet::OkError, u"Lezárt bizonylatot nem módosíthat! (Oldja fel, majd próbálja újra!)"_s);
    row(2015, MessageBoxSet::OkError, u"Lezárt bizonylatot nem stornózhat! (Oldja fel, majd próbálja újra!)"_s);
    row(2034, MessageBoxSet::OkError, u"Lezárt bizonylatot nem törölhet! (Oldja fel, majd próbálja újra!)"_s);
    row(2017, MessageBoxSet::OkError, u"A bizonylatok lezárása megtörtént a megadott időszakban!"_s);
    row(2018, MessageBoxSet::OkError, u"A bizonylatok lezárása részben megtörtént. Más felhasználó módosítást végez a bizonylatokon!"_s);
    row(2019, MessageBoxSet::OkInformation, u"A bizonylatok feloldása megtörtént a megadott dátumtól!"_s);
    row(2020, MessageBoxSet::OkError, u"A bizonylatok feloldása részben megtörtént. Más felhasználó módosítást végez a bizonylatokon!"_s);
    // The trailing blank belongs to the text and is compared as well. Callers add the voucher
    // number as a detail, as the "voucher number" row of detail_data does.
    row(2021, MessageBoxSet::OkInformation, u"A bizonylat sorszáma (automatikus sorszámozás miatt) : "_s);
    row(2025, MessageBoxSet::OkError, u"A megadott bizonylatszám már foglalt, ellenőrizze, adjon meg újat!"_s);
    row(2028, MessageBoxSet::OkInformation, u"A megadott partnerhez kapcsolódó eddig könyvelt összeg "_s);
    row(2031, MessageBoxSet::YesNoQuestion, u"A partner nem maradhat üresen!"_s);
    row(2081, MessageBoxSet::YesNoError, u"Közös bizonylaton szerepeltet vevő / szállító és ÁFA nyitást! Folytatja?"_s);
    // A line break inside a text is part of the catalogue entry; it does not come from the detail
    // mechanism, since this test passes none.
    row(2203, MessageBoxSet::YesNoError, u"A könyvelési tétel főkönyvi számlaszámainak jellege hibás!\nFolytatja?"_s);
    row(2204, MessageBoxSet::YesNoError, u"A megadott nyitó és záró egyenleghez képest a könyvelt összegek nem megfelelőek!\nFolytatja?"_s);
    row(2901, MessageBoxSet::YesNoQuestion, u"A kijelölt átvezetést valóban törölni kívánja?"_s);
    row(2902, MessageBoxSet::OkError, u"Az átvezetés kódja nem maradhat üresen!"_s);
    row(2903, MessageBoxSet::OkError, u"Az átvezetés neve nem maradhat üresen!"_s);
    row(2904, MessageBoxSet::OkError, u"Már létezik ez az átvezetés!"_s);
    row(2905, MessageBoxSet::OkError, u"A megadott átvezetés kódja nem megfelelő!"_s);
    // Ends in a line break that must survive: without a detail the text reaches the box untrimmed.
    row(2906, MessageBoxSet::OkError, u"Az átvezetések felsorolása nem fogadható el:\n"_s);
    row(2907, MessageBoxSet::YesNoQuestion, u"Nem vegyes naplót választott ki. Kívánja mégis megkezdeni az átvezetést?"_s);
    row(2908, MessageBoxSet::YesNoQuestion, u"A megadott szűrési időszakhoz már készített egy átvezetést ezzel az átvezetési kóddal. Kívánja mégis elindítani az átvezetést?"_s);
    row(3001, MessageBoxSet::OkError, u"A pénztár program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"_s);
    row(3002, MessageBoxSet::OkError, u"A tárgyieszköz program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"_s);
    row(3003, MessageBoxSet::OkError, u"A számlázó program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"_s);
    row(3011, MessageBoxSet::OkError, u"Az importálandó cég és a megnyitott cég adószáma nem egyezik, nem importálhatja ezt az állományt!"_s);
    row(3101, MessageBoxSet::OkError, u"A megadott dátumokban az évnek meg kell egyezni!"_s);
    row(3151, MessageBoxSet::OkError, u"Erre az időszakra nem rögzíthet bizonylatot, mert le van zárva!"_s);
    row(3152, MessageBoxSet::OkInformation, u"A megadott időszakok lezárása illetve feloldása megtörtént!"_s);
    row(6007, MessageBoxSet::OkError, u"A megadott főkönyvi számla nem szerepel a számlatükörben!"_s);
    row(6008, MessageBoxSet::OkError, u"A megadott főkönyvi számla csomóponti számla!"_s);
    row(7001, MessageBoxSet::OkError, u"A lista készítése közben hiba történt!"_s);
    row(7002, MessageBoxSet::OkInformation, u"Az exportálás befejeződött."_s);
    row(7008, MessageBoxSet::OkInformation, u"Nincs megjeleníthető adat!"_s);
    row(7012, MessageBoxSet::OkError, u"Nem adta meg a devizanemet!"_s);
    row(7014, MessageBoxSet::OkError, u"A definíciós állomány betöltése során hiba történt!"_s);
    row(7015, MessageBoxSet::OkError, u"A beírt képlet hibás!"_s);
    row(7016, MessageBoxSet::OkInformation, u"Nincs nyomtató telepítve!"_s);
    row(8001, MessageBoxSet::OkError, u"A cégadatok betöltése nem lehetséges!"_s);
    row(8006, MessageBoxSet::YesNoQuestion, u"A jelenlegi cégadatokat felül kívánja írni az újjal?"_s);
    row(8110, MessageBoxSet::OkInformation, u"A cégadatok mentése megtörtént!"_s);
    row(8201, MessageBoxSet::YesNoQuestion, u"Valóban törölni kívánja a gépi nyitás bizonylatait?"_s);
    row(8202, MessageBoxSet::OkInformation, u"Az összes automatikus nyitó bizonylat törlésre került!"_s);
    row(9001, MessageBoxSet::OkInformation, u"A módosítani kívánt rekordot más használja!"_s);
    row(9002, MessageBoxSet::OkError, u"A szerkeszteni kívánt rekord nem elérhető!"_s);
    row(9004, MessageBoxSet::OkError, u"Az adatbázist nem lehet kizárólagos módba kapcsolni, mert más módosítást hajt végre! Próbálja kicsit később újra a műveletet!"_s);
    row(9006, MessageBoxSet::OkError, u"A megadott állomány nem található!"_s);
    row(9007, MessageBoxSet::OkError, u"A hivatkozott állomány írása/olvasása hibába ütközött!"_s);
    row(9101, MessageBoxSet::OkError, u"A megadott dátum hibás!"_s);
    row(9702, MessageBoxSet::OkInformation, u"Az adatok törlése, visszaállítása sikeresen lezajlott!"_s);
    row(9704, MessageBoxSet::YesNoQuestion, u"Kívánja a paraméterekkel megadott kontírszámcserét elvégezni?"_s);
    row(9705, MessageBoxSet::YesNoQuestion, u"Kívánja a paraméterekkel megadott ÁFA típus cserét elvégezni?"_s);
    row(9801, MessageBoxSet::OkInformation, u"Az adatbázis újraindexelése sikeresen lezajlott!"_s);
    row(9802, MessageBoxSet::OkError, u"Az adatbázis újraszervezése nem sikerült! Feltehetőleg adatsérülés lépett fel!"_s);
    row(9905, MessageBoxSet::OkError, u"Csak az erre jogosult felhasználó végezheti ezt a műveletet!"_s);
    row(9907, MessageBoxSet::YesNoQuestion, u"A kijelölt felhasználót valóban törölni kívánja?"_s);
    row(9991, MessageBoxSet::OkError, u"A cég adatai nem érhetők el! Ellenőrizze, hogy más felhasználó végez-e karbantartást az állományon!"_s);
    row(9992, MessageBoxSet::OkError, u"A cég adatkönyvtárai hiányosak! Ellenőrizze a programkönyvtárak tartalmát a Súgó \"Haladóknak\" című pontjai alapján!"_s);
    row(9993, MessageBoxSet::YesNoQuestion, u"A kijelölt adatok törlése, azok alaphelyzetbe állítása visszafordíthatatlan folyamat! Valóban folytatja?"_s);
    row(9994, MessageBoxSet::OkError, u"A program verziója régebbi, mint a megnyitott adatbázis verziója! Feltétlenül frissítse a programot!"_s);
    row(9995, MessageBoxSet::OkInformation, u"A megnyitott adatok frissítésre kerültek."_s);
}

// Compares one row with the message as shown and with what the catalogue reports about it, so the
// lookup functions and the box cannot drift apart.
void TestMessages::catalogueEntry()
{
    QFETCH(int, number);
    QFETCH(MessageBoxSet, set);
    QFETCH(QString, text);

    // No answer is queued, so the result checked at the end is the one an unanswered box gives.
    ScriptedInteraction si;
    const int result = ShowMessageNo(number);
    // QCOMPARE leaves the function when it fails, so first() below is never called on an empty
    // list.
    QCOMPARE(si.messages.size(), 1);
    const MessageRequest &r = si.messages.first();
    QCOMPARE(r.number, number);
    QCOMPARE(r.caption, kCaption);
    QCOMPARE(r.text, text);
    QCOMPARE(r.buttons, buttonsOf(set));
    QCOMPARE(r.icon, iconOf(set));
    QVERIFY(MessageCatalogue::contains(number));
    QCOMPARE(MessageCatalogue::boxSet(number), set);
    // Unanswered, the box gives its Enter button: "&Nem" or OK; only an information OK is yes.
    QCOMPARE(result, set == MessageBoxSet::OkInformation ? 6 : 2);
}

// Covers the whole catalogue, including numbers the table above leaves out, by checking general
// rules instead of exact texts.
void TestMessages::everyNumberHasTextAndButtons()
{
    const QList<int> numbers = MessageCatalogue::numbers();
    // The count is exact: adding or removing a catalogue entry fails here until this number is
    // changed with it.
    QCOMPARE(numbers.size(), 236);   // with 2034, the delete refusal of a locked voucher, and 3153, a year closed meanwhile
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
    ScriptedInteraction si;
    for (int n : numbers) {
        // All numbers run within one test without row tags, so the checks made with QVERIFY2 print
        // the number at fault.
        QVERIFY2(n >= 1000 && n <= 9999, qPrintable(QString::number(n)));
        // The same interaction serves the whole loop. Without clearing it, the second number would
        // find two messages and first() would still be the old one.
        si.clear();
        ShowMessageNo(n);
        QCOMPARE(si.messages.size(), 1);
        const MessageRequest &r = si.messages.first();
        QVERIFY2(!r.text.trimmed().isEmpty(), qPrintable(QString::number(n)));
        // This is how the message for an unknown number begins (see unknownNumber). A listed
        // number that produced it would have no entry of its own behind it.
        QVERIFY2(!r.text.startsWith(u"Hibás hívási referencia"_s), qPrintable(QString::number(n)));
        // Three-button boxes do not occur in the catalogue; those come from AskYesNoCancel.
        QVERIFY2(r.buttons == unsigned(BtnOk) || r.buttons == unsigned(BtnYes | BtnNo),
                 qPrintable(QString::number(n)));
        // A question is always asked with Yes/No; an information message never is.
        if (r.icon == MsgIcon::Question) QCOMPARE(r.buttons, unsigned(BtnYes | BtnNo));
        // Errors are left out of these two rules because they may have either set: 9991 has OK
        // only, 2203 has Yes and No.
        if (r.icon == MsgIcon::Information) QCOMPARE(r.buttons, unsigned(BtnOk));
        // The warning icon is excluded here; it belongs to ShowWarning and WarnAndFocus.
        QVERIFY(r.icon == MsgIcon::Question || r.icon == MsgIcon::Information
                || r.icon == MsgIcon::Error);
    }
}

// ShowMessageNo boils every answer down to 6 or 2. Only Yes to a Yes/No message and OK to an
// information message give 6; refusing, closing and acknowledging an error all give 2.
void TestMessages::answers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("question yes") << 1004 << int(mrYes) << 6;
    QTest::newRow("question no") << 1004 << int(mrNo) << 2;
    // Closing a question counts as No, so a caller testing for 6 does not go on with a deletion by
    // accident.
    QTest::newRow("question closed") << 1004 << int(mrCancel) << 2;
    QTest::newRow("error question yes") << 2203 << int(mrYes) << 6;
    QTest::newRow("error question no") << 2203 << int(mrNo) << 2;
    QTest::newRow("information ok") << 1511 << int(mrOk) << 6;
    // Closing an information message is not the same as pressing OK: 2 instead of 6.
    QTest::newRow("information closed") << 1511 << int(mrCancel) << 2;
    QTest::newRow("error ok") << 9991 << int(mrOk) << 2;
    // The result depends on the message's set as well as on the answer. An OK-only error never
    // gives 6, even if Yes is fed to it.
    QTest::newRow("error yes is still no") << 9991 << int(mrYes) << 2;
}

void TestMessages::answers()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(int, expected);
    ScriptedInteraction si;
    si.messageAnswers.enqueue(answer);
    QCOMPARE(ShowMessageNo(number), expected);
}

// A number missing from the catalogue still shows a box: an error with OK that names the number,
// and the result is 2 although OK was answered.
void TestMessages::unknownNumber()
{
    ScriptedInteraction si;
    si.messageAnswers.enqueue(mrOk);
    QCOMPARE(ShowMessageNo(1), 2);
    QCOMPARE(si.messages.first().text, u"Hibás hívási referencia! (1)"_s);
    QCOMPARE(si.messages.first().buttons, unsigned(BtnOk));
    QCOMPARE(si.messages.first().icon, MsgIcon::Error);
    QCOMPARE(si.messages.first().caption, kCaption);
    // 1006 falls in the catalogue's four-digit range but has no entry. Should it ever get one,
    // this line fails first and tells that the check below needs another number.
    QVERIFY(!MessageCatalogue::contains(1006));
    // A detail is appended to the fallback text too, on a line of its own. No answer is queued for
    // this second call, and its result is not looked at.
    ShowMessageNo(1006, u"x"_s);
    QCOMPARE(si.messages.last().text, u"Hibás hívási referencia! (1006)\nx"_s);
}

// A detail goes on a new line after the catalogue text, unless it is empty or only blanks, in
// which case nothing is added, not even the line break.
void TestMessages::detail_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    // Taken from the catalogue so that these rows test only how the detail is joined on; the
    // wording itself is pinned in catalogueEntry.
    const QString t9991 = MessageCatalogue::text(9991);
    QTest::newRow("folder") << 9991 << u"(Dat005\\)"_s << t9991 + u"\n(Dat005\\)"_s;
    QTest::newRow("blanks dropped") << 9991 << u"   "_s << t9991;
    QTest::newRow("empty") << 9991 << QString() << t9991;
    // Blanks matter only in deciding whether there is a detail at all. One with any content is
    // added untrimmed, so " x " keeps both its blanks.
    QTest::newRow("kept as given") << 9991 << u" x "_s << t9991 + u"\n x "_s;
    // Spelled out in full to show that the blank ending the catalogue text stays in front of the
    // line break.
    QTest::newRow("voucher number") << 2021 << u"V-000123"_s
        << u"A bizonylat sorszáma (automatikus sorszámozás miatt) : \nV-000123"_s;
}

void TestMessages::detail()
{
    QFETCH(int, number);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    ScriptedInteraction si;
    ShowMessageNo(number, detail);
    QCOMPARE(si.messages.first().text, text);
}

void TestMessages::plainBoxes()
{
    ScriptedInteraction si;
    ShowInfo(u"Kész."_s, u"Információ"_s);
    ShowWarning(u"Vigyázat."_s, u"Figyelmeztetés"_s);
    ShowError(u"Baj van."_s, u"Hiba"_s);
    QCOMPARE(si.messages.size(), 3);
    // Both arrays follow the order of the three calls above, since the messages are recorded in
    // that order.
    const MsgIcon icons[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Error};
    const QString captions[] = {u"Információ"_s, u"Figyelmeztetés"_s, u"Hiba"_s};
    for (int i = 0; i < 3; ++i) {
        // Number 0 marks a box that does not come from the catalogue.
        QCOMPARE(si.messages[i].number, 0);
        QCOMPARE(si.messages[i].icon, icons[i]);
        QCOMPARE(si.messages[i].caption, captions[i]);
        QCOMPARE(si.messages[i].buttons, unsigned(BtnOk));
    }
    QCOMPARE(si.messages[1].text, u"Vigyázat."_s);
}

// An empty answer list leaves the box unanswered, so the default decides: 6 without flags, 7 with
// AskDefaultNo. The answered rows choose the opposite of their default, which proves that the
// answer wins.
void TestMessages::askYesNo_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("defaultResult");
    QTest::newRow("default yes") << 0 << QList<int>{} << 6 << int(mrYes);
    // The cast is needed because the column is declared as int and the streamed type must match
    // it.
    QTest::newRow("default no") << int(AskDefaultNo) << QList<int>{} << 7 << int(mrNo);
    QTest::newRow("answered no") << 0 << QList<int>{mrNo} << 7 << int(mrYes);
    QTest::newRow("answered yes") << int(AskDefaultNo) << QList<int>{mrYes} << 6 << int(mrNo);
}

void TestMessages::askYesNo()
{
    QFETCH(int, flags);
    QFETCH(QList<int>, answers);
    QFETCH(int, expected);
    QFETCH(int, defaultResult);
    ScriptedInteraction si;
    for (int a : answers) si.messageAnswers.enqueue(a);
    QCOMPARE(AskYesNo(u"Folytatja?"_s, flags, u"Kérdés"_s), expected);
    const MessageRequest &r = si.messages.first();
    QCOMPARE(r.buttons, unsigned(BtnYes | BtnNo));
    QCOMPARE(r.icon, MsgIcon::Question);
    // The default travels in the request and stays the same whatever is answered: "answered no"
    // still records mrYes here while the result is 7.
    QCOMPARE(r.defaultResult, defaultResult);
    QCOMPARE(r.caption, u"Kérdés"_s);
}

void TestMessages::askYesNoCancel()
{
    ScriptedInteraction si;
    // One answer is taken per call, in this order, giving 6, 7 and 2. Here No and Cancel stay
    // apart, whereas ShowMessageNo gives 2 for both.
    si.messageAnswers << mrYes << mrNo << mrCancel;
    QCOMPARE(AskYesNoCancel(u"Menti?"_s, 0, u"Kérdés"_s), 6);
    QCOMPARE(AskYesNoCancel(u"Menti?"_s, 0, u"Kérdés"_s), 7);
    QCOMPARE(AskYesNoCancel(u"Menti?"_s, 0, u"Kérdés"_s), 2);
    QCOMPARE(si.messages.first().buttons, unsigned(BtnYes | BtnNo | BtnCancel));
}

// WarnAndFocus hands back its third argument unchanged, so a caller can warn and return its own
// result in one statement.
void TestMessages::warnAndFocus()
{
    ScriptedInteraction si;
    QWidget form;
    // The fields are children of the form, which deletes them when it goes out of scope.
    auto *first = new QLineEdit(u"first"_s, &form);
    auto *name = new QLineEdit(u"Kovács"_s, &form);
    auto *disabled = new QLineEdit(u"off"_s, &form);
    disabled->setEnabled(false);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(first);
    layout->addWidget(name);
    layout->addWidget(disabled);
    form.show();
    // The focus starts on another field, so finding it on name later shows that the call moved it.
    first->setFocus();

    QCOMPARE(WarnAndFocus(u"A név nem maradhat üresen!"_s, name, false), false);
    QCOMPARE(si.messages.last().caption, u"Figyelmeztetés"_s);
    QCOMPARE(si.messages.last().icon, MsgIcon::Warning);
    QCOMPARE(si.messages.last().text, u"A név nem maradhat üresen!"_s);
    // Asks the form for its own focus child, which does not depend on the window being the active
    // one on the desktop.
    QCOMPARE(form.focusWidget(), name);
    // The whole content is selected, so typing replaces the rejected value.
    QCOMPARE(name->selectedText(), u"Kovács"_s);

    // A control that cannot take the focus leaves it where it was; no control is fine too.
    QCOMPARE(WarnAndFocus(u"x"_s, disabled, true), true);
    QCOMPARE(form.focusWidget(), name);
    QCOMPARE(WarnAndFocus(u"y"_s, nullptr, false), false);
    // All three calls gave their warning, including the two that could not move the focus.
    QCOMPARE(si.messages.size(), 3);
}

// The text is passed by reference: offered as the starting value, overwritten on acceptance and
// left alone on cancel.
void TestMessages::inputQuery()
{
    ScriptedInteraction si;
    si.inputAnswers.enqueue(u"  kovács  "_s);
    QString value = u"ab"_s;
    QVERIFY(ShowInputQuery(value, u"Partner keresése"_s, u"Adja meg a keresett szövegrészt : "_s));
    // The answer comes back without its surrounding blanks.
    QCOMPARE(value, u"kovács"_s);
    QCOMPARE(si.inputs.first().caption, u"Partner keresése"_s);
    QCOMPARE(si.inputs.first().prompt, u"Adja meg a keresett szövegrészt : "_s);
    // The request keeps the value offered at the start, not the one typed.
    QCOMPARE(si.inputs.first().value, u"ab"_s);

    // An empty optional stands for cancelling, which differs from accepting an empty text.
    si.inputAnswers.enqueue(std::nullopt);
    QVERIFY(!ShowInputQuery(value, u"c"_s, u"p"_s));
    QCOMPARE(value, u"kovács"_s);
}

// Blanks around the number are ignored, and a minus sign makes it negative wherever it stands:
// "12-3" is read as the digits 123 with a minus, not as a subtraction.
void TestMessages::inputInteger_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("year") << u"2005"_s << 2005;
    QTest::newRow("blanks") << u" 2006 "_s << 2006;
    QTest::newRow("minus anywhere") << u"12-3"_s << -123;
    // Accepting an empty field counts as an answer: the call succeeds and the value becomes 0.
    QTest::newRow("empty") << QString() << 0;
}

void TestMessages::inputInteger()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    ScriptedInteraction si;
    si.inputAnswers.enqueue(typed);
    // Differs from every expected value, so a call that left it untouched could not pass.
    int value = 2004;
    QVERIFY(ShowInputInteger(value, u"Új éves számlatükör nyitása"_s,
                             u"Adja meg a megnyitandó új évet :"_s));
    QCOMPARE(value, expected);
    // The current number is offered as plain decimal text without grouping.
    QCOMPARE(si.inputs.first().value, u"2004"_s);

    si.inputAnswers.enqueue(std::nullopt);
    // Set afresh so that the cancelled call has a known value to leave alone.
    value = 7;
    QVERIFY(!ShowInputInteger(value, u"c"_s, u"p"_s));
    QCOMPARE(value, 7);
}

// The variant with an application object for widgets is needed because warnAndFocus builds a real
// form.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
