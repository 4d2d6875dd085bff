// List languages: token translation with offsets, repeated rounds, untranslated tokens, and
// copying a set of languages.
#include "printing/listlanguages.h"

#include <QtTest>

// Runs a table of texts through the translator, each against a fresh set holding one language,
// then checks a set of two languages built by hand and copied. Tokens are numbered from 1 and the
// offset is added to that number before the text is looked up.
class TestListLanguages : public QObject {
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
    void languagesAndAssign();
};

void TestListLanguages::translate_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QString>("orEmpty");
    const QStringList three{QStringLiteral("Cégnév:"), QStringLiteral("Adószám:"), QStringLiteral("Készült:")};
    QTest::newRow("repeated and unknown") << three << "##0002## ##0002## ##0004##" << 0
                                          << "Adószám: Adószám: ##0004##" << "Adószám: Adószám: ##0004##";
    // With offset 1, token 1 takes the second text; token 3 would need a fourth of three, so it
    // stays as written.
    QTest::newRow("offset one") << three << "##0001##|##0003##" << 1 << "Adószám:|##0003##" << "Adószám:|##0003##";
    QTest::newRow("adjacent tokens") << three << "##0001####0002##" << 0 << "Cégnév:Adószám:" << "Cégnév:Adószám:";
    // The last column is empty only where no token was replaced; a partly translated text comes
    // back with its leftover tokens.
    QTest::newRow("no tokens") << three << "Összesen" << 0 << "Összesen" << "";
    QTest::newRow("no text for token") << three << "##0009##" << 0 << "##0009##" << "";
    QTest::newRow("replacement translated later")
        << QStringList{QStringLiteral("Lap: ##0002##"), QStringLiteral("1")} << "##0001##" << 0 << "Lap: 1" << "Lap: 1";
}

void TestListLanguages::translate()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QString, translated);
    QFETCH(QString, orEmpty);
    TListLanguages l;
    l.AddLanguage(QStringLiteral("Magyar"));
    l.LanguageAt(0)->Texts = texts;
    QCOMPARE(l.Translate(text, offset), translated);
    QCOMPARE(l.TranslatedOrEmpty(text, offset), orEmpty);
    // Only language 0 exists, so index 3 must give the text back untouched.
    QCOMPARE(l.TranslateIn(text, 3, offset), text);
}

void TestListLanguages::languagesAndAssign()
{
    TListLanguages l;
    // A name of 60 characters is cut to 50.
    QCOMPARE(l.AddLanguage(QString(60, u'n')), 0);
    QCOMPARE(l.LanguageAt(0)->Name.size(), 50);
    l.AddLanguage(QStringLiteral("English"));
    l.LanguageAt(1)->Texts << QStringLiteral("Company:");
    l.CurrentLanguageIndex = 1;
    QCOMPARE(TListLanguages::Token(25), QStringLiteral("##0025##"));

    TListLanguages copy;
    // Assign must replace this entry, not add to it: the count afterwards is 2, not 3. The current
    // index comes across too, or token 1 would not give the English text.
    copy.AddLanguage(QStringLiteral("régi"));
    copy.Assign(l);
    QCOMPARE(copy.LanguageCount(), 2);
    QCOMPARE(copy.Translate(QStringLiteral("##0001##")), QStringLiteral("Company:"));
    // A copy, not shared texts.
    l.LanguageAt(1)->Texts[0] = QStringLiteral("Firm:");
    QCOMPARE(copy.Translate(QStringLiteral("##0001##")), QStringLiteral("Company:"));
    // Deleting the first language moves English down to index 0.
    copy.DeleteLanguage(0);
    QCOMPARE(copy.LanguageAt(0)->Name, QStringLiteral("English"));
}

QTEST_GUILESS_MAIN(TestListLanguages)
#include "tst_listlanguages.moc"
