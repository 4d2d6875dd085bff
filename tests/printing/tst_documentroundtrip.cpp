// Files the program writes for itself read back the same: a user document (.ESz) and a saved
// list, each written and read again over awkward values: the texts the readers once took for
// their own markers ("@@@@@", "; PAGENUMBER=2"), blanks, quotes, code-page edges, byte-order
// marks, empty and maximal contents.
#include "printing/pagedocument.h"
#include "printing/savedlists.h"
#include "printing/userdocument.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Bom = QString(QChar(0xFEFF));

} // namespace

class TestDocumentRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void userDocument_data();
    void userDocument();
    void savedList_data();
    void savedList();
};

void TestDocumentRoundTrip::userDocument_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the old missing-key marker")
        << QStringList{QStringLiteral("első"), QStringLiteral("@@@@@"), QStringLiteral("harmadik")};
    QTest::newRow("blanks and quotes kept")
        << QStringList{QStringLiteral("   behúzott sor   "), QStringLiteral("\"idézőjelben\""), QStringLiteral("'aposztróf'")};
    QTest::newRow("ini look-alikes")
        << QStringList{QStringLiteral("[Fejlec]"), QStringLiteral("Sor0=kulcs"), QStringLiteral("; megjegyzésnek látszik"),
                       QStringLiteral("# is")};
    QTest::newRow("directives and code-page edges")
        << QStringList{QStringLiteral("#EGYENLEG[ 311 ; E ; 12 ]"), QStringLiteral("Árvíztűrő ŐŰ € ✓ 𝄞"), Bom + QStringLiteral("jel")};
    QTest::newRow("empty lines between") << QStringList{QStringLiteral("a"), QString(), QString(), QStringLiteral("b")};
    QStringList full;
    for (int i = 0; i < ESzMaxLines; ++i) full << QStringLiteral("%1. sor").arg(i);
    QTest::newRow("the most lines read") << full;
}

void TestDocumentRoundTrip::userDocument()
{
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("proba.esz"));
    TESzDokumentum doc;
    doc.Name = QStringLiteral("Próba @@@@@");
    doc.Version = QStringLiteral("1.2.3.4");
    doc.Comments = {QStringLiteral("@@@@@"), QStringLiteral("megjegyzés")};
    doc.Lines = lines;
    QString error;
    QVERIFY2(doc.SaveToFile(path, &error), qPrintable(error));
    TESzDokumentum back;
    QVERIFY2(back.LoadFromFile(path, &error), qPrintable(error));
    QCOMPARE(back.Lines, lines);
    QCOMPARE(back.Comments, doc.Comments);
    QCOMPARE(back.Name, doc.Name);
}

void TestDocumentRoundTrip::savedList_data()
{
    QTest::addColumn<QList<QStringList>>("pages");
    QTest::newRow("a line like a page marker")
        << QList<QStringList>{{QStringLiteral("; PAGENUMBER=2"), QStringLiteral("text=40;100;Left;PAGENUMBER=3")},
                              {QStringLiteral("x PAGENUMBER=4>>")}};
    QTest::newRow("empty pages") << QList<QStringList>{{}, {QStringLiteral("középső")}, {}};
    QTest::newRow("code-page edges and a byte-order mark")
        << QList<QStringList>{{Bom + QStringLiteral("elején"), QStringLiteral("Tűzőgép € ✓"), QStringLiteral("   ")}};
}

void TestDocumentRoundTrip::savedList()
{
    QFETCH(QList<QStringList>, pages);
    TDocumentPages doc;
    for (const QStringList &p : pages) doc.AddPage(p);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista000.lst"));
    QString error;
    QVERIFY2(TSavedLists::WriteListFile(path, doc, &error), qPrintable(error));
    TDocumentPages back;
    QVERIFY2(TSavedLists::ReadListFile(path, back, &error), qPrintable(error));
    QCOMPARE(back.PageCount(), int(pages.size()));
    for (int p = 0; p < pages.size(); ++p) QCOMPARE(back.Pages(p + 1), pages[p]);
}

QTEST_MAIN(TestDocumentRoundTrip)
#include "tst_documentroundtrip.moc"
