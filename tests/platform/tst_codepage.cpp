#include "platform/codepage.h"

#include <QtTest>

using mv::TextCodec;

class TestCodepage : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        const QString hu = QStringLiteral("őŐűŰáÁ");
        QTest::newRow("windows-1250") << int(TextCodec::Windows1250) << hu << QByteArray("\xf5\xd5\xfb\xdb\xe1\xc1");
        QTest::newRow("cp852") << int(TextCodec::Cp852) << hu << QByteArray("\x8b\x8a\xfb\xeb\xa0\xb5");
        QTest::newRow("utf-8") << int(TextCodec::Utf8) << hu << hu.toUtf8();
        QTest::newRow("euro in windows-1250") << int(TextCodec::Windows1250) << QStringLiteral("€") << QByteArray("\x80");
    }
    void roundTrip()
    {
        QFETCH(int, codec); QFETCH(QString, text); QFETCH(QByteArray, bytes);
        bool lossless = false;
        QCOMPARE(mv::encodeText(text, TextCodec(codec), &lossless), bytes);
        QVERIFY(lossless);
        QCOMPARE(mv::decodeText(bytes, TextCodec(codec)), text);
    }

    // Every character the code page cannot hold becomes one "?", the invisible ones included.
    void unmappableBecomesQuestionMark_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        const int cp1250 = int(TextCodec::Windows1250);
        QTest::newRow("ideograph") << cp1250 << QStringLiteral("a漢b?") << QByteArray("a?b?");
        QTest::newRow("byte-order mark") << cp1250 << QStringLiteral("\uFEFFab") << QByteArray("?ab");
        QTest::newRow("zero-width space") << cp1250 << QStringLiteral("a\u200Bb") << QByteArray("a?b");
        QTest::newRow("word joiner") << cp1250 << QStringLiteral("a\u2060b") << QByteArray("a?b");
        QTest::newRow("soft hyphen kept") << cp1250 << QStringLiteral("a\u00ADb") << QByteArray("a\xAD" "b");
        QTest::newRow("emoji is one character") << cp1250 << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("cp852 zero-width space") << int(TextCodec::Cp852) << QStringLiteral("a\u200Bb")
                                                << QByteArray("a?b");
    }
    void unmappableBecomesQuestionMark()
    {
        QFETCH(int, codec); QFETCH(QString, text); QFETCH(QByteArray, bytes);
        bool lossless = true;
        QCOMPARE(mv::encodeText(text, TextCodec(codec), &lossless), bytes);
        // Only the soft hyphen has a place in the code page.
        QCOMPARE(lossless, text.contains(u'\u00AD'));
    }

    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("abc") << int(TextCodec::Utf8) << "abc";
        QTest::newRow("utf-8") << QByteArray("Gy\xc5\x91r") << int(TextCodec::Utf8) << "Győr";
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbfGy\xc5\x91r") << int(TextCodec::Utf8) << "Győr";
        QTest::newRow("windows-1250") << QByteArray("Gy\xf5r") << int(TextCodec::Windows1250) << "Győr";
        QTest::newRow("overlong utf-8 is not utf-8") << QByteArray("\xc0\xaf") << int(TextCodec::Windows1250) << "ŔŻ";
    }
    void detection()
    {
        QFETCH(QByteArray, bytes); QFETCH(int, codec); QFETCH(QString, text);
        TextCodec found = TextCodec::Cp852;
        QCOMPARE(mv::decodeDetected(bytes, &found), text);
        QCOMPARE(int(found), codec);
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
