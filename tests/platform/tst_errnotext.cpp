// Operating-system errors in the program's messages: Hungarian words and the error's name,
// never the system's English text.
#include "platform/errnotext.h"

#include <cerrno>
#include <cstring>

#include <QtTest>

class TestErrnoText : public QObject {
    Q_OBJECT
private slots:
    void saidInHungarian_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no locks") << ENOLCK << "nem érhető el zárolás (ENOLCK)";
        QTest::newRow("no right") << EACCES << "nincs hozzá jogosultság (EACCES)";
        QTest::newRow("disk full") << ENOSPC << "betelt a lemez (ENOSPC)";
        QTest::newRow("a link on the way") << ELOOP << "hivatkozás (link) áll az útjában (ELOOP)";
        QTest::newRow("read-only") << EROFS << "a meghajtó csak olvasható (EROFS)";
        // Not one of the program's usual errors: said as a system error with its name.
        QTest::newRow("another error") << EPROTO << "rendszerhiba (EPROTO)";
    }
    void saidInHungarian()
    {
        QFETCH(int, err);
        QFETCH(QString, expected);
        const QString text = mv::systemErrorText(err);
        QCOMPARE(text, expected);
        QVERIFY(!text.contains(QString::fromLocal8Bit(std::strerror(err))));
    }
};

QTEST_GUILESS_MAIN(TestErrnoText)
#include "tst_errnotext.moc"
