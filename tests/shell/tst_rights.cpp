// The rights check: which levels pass, and the refusal message with the level's requirement.
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/rights.h"

#include <QTest>

using namespace mv;
using namespace Qt::StringLiterals;

// Qt Test pairs check_data() with check() by name: the table is filled first, then check() runs
// once for each row.
class TestRights : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
};

void TestRights::check_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("detail");
    // The wording follows the level asked for, not the level held: a request for level 2 gives the
    // same text to a user holding 1 and to one holding 7.
    const QString any = u"( Érvényes felhasználói jogosultság szükséges! )"_s;
    const QString limited = u"( Legalább \"Korlátozott jog\" szükséges! )"_s;
    const QString full = u"( Legalább \"Teljes elérési jog\" szükséges! )"_s;
    const QString audit = u"( \"Teljes +ellenőrzés jog\" szükséges! )"_s;
    QTest::newRow("listing user lists") << 0 << 0 << true << QString();
    QTest::newRow("listing user may not edit") << 0 << 1 << false << limited;
    QTest::newRow("limited edits") << 1 << 1 << true << QString();
    QTest::newRow("limited may not delete") << 1 << 2 << false << full;
    QTest::newRow("full deletes") << 2 << 2 << true << QString();
    QTest::newRow("full lacks audit") << 2 << 3 << false << audit;
    QTest::newRow("audit passes all") << 3 << 3 << true << QString();
    QTest::newRow("audit passes lower") << 3 << 1 << true << QString();
    QTest::newRow("no valid user") << -1 << 0 << false << any;
    // A level outside 0 to 3 has no requirement text, so even a holder of level 3 is refused, with
    // the first sentence alone.
    QTest::newRow("unknown level 4 refused") << 3 << 4 << false << QString();
    QTest::newRow("unknown level -1 refused") << 3 << -1 << false << QString();
    // A plain "current >= level" test would let 7 pass for 2; the held level must itself be in
    // range.
    QTest::newRow("held level out of range") << 7 << 2 << false << full;
}

void TestRights::check()
{
    QFETCH(int, current);
    QFETCH(int, level);
    QFETCH(bool, allowed);
    QFETCH(QString, detail);

    AppContextScope scope;
    UserRightsLevel() = current;
    ScriptedInteraction si;
    QCOMPARE(CheckUserRights(level), allowed);
    if (allowed) {
        QVERIFY(si.messages.isEmpty());
        return;
    }
    QCOMPARE(si.messageNumbers(), QList<int>{9905});
    QString text = u"Csak az erre jogosult felhasználó végezheti ezt a műveletet!"_s;
    // The detail stands on a line of its own; without one there must be no trailing line break
    // either.
    if (!detail.isEmpty()) text += u'\n' + detail;
    QCOMPARE(si.messages.first().text, text);
    QCOMPARE(RightsRequirementText(level), detail);
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
