#include "printing/pagedocument.h"

#include <QtTest>

class TestPageDocument : public QObject
{
    Q_OBJECT
private slots:
    void emptyDocumentHasNoPages()
    {
        TDocumentPages doc;
        QCOMPARE(doc.pageCount(), 0);
    }
};

QTEST_MAIN(TestPageDocument)
#include "tst_pagedocument.moc"
