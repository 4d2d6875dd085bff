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

    // Offsets counted by hand from 0; "Gy" + "ő" (C5 91) + "r" puts a byte after it at 5.
    void firstInvalidByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qlonglong>("offset");
        QTest::addColumn<bool>("multiByte");
        QTest::newRow("ascii") << QByteArray("abc") << -1LL << false;
        QTest::newRow("valid text") << QByteArray("Gy\xc5\x91r \xe2\x82\xac \xf0\x9f\x98\x80") << -1LL << true;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "a") << -1LL << true;
        QTest::newRow("empty") << QByteArray() << -1LL << false;
        // 80 can only follow a lead byte.
        QTest::newRow("stray continuation byte") << QByteArray("ab\x80" "c") << 2LL << false;
        // E2 82 AC is the euro sign; its last byte is missing.
        QTest::newRow("cut at the end") << QByteArray("Gy\xc5\x91r\xe2\x82") << 5LL << true;
        // C5 wants a continuation byte, "a" is none.
        QTest::newRow("broken off") << QByteArray("x\xc5" "a") << 1LL << false;
        // "/" (2F) in two bytes: C0 AF; and in three: E0 80 AF (E0 wants A0..BF next).
        QTest::newRow("overlong in two bytes") << QByteArray("a\xc0\xaf") << 1LL << false;
        QTest::newRow("overlong in three bytes") << QByteArray("ab\xe0\x80\xaf") << 2LL << false;
        // U+D800 would be ED A0 80 (ED wants 80..9F next).
        QTest::newRow("surrogate") << QByteArray("x\xed\xa0\x80") << 1LL << false;
        // U+110000 would be F4 90 80 80 (F4 wants 80..8F next).
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 0LL << false;
        // A Windows-1250 "ő" (F5) first, a whole UTF-8 "ő" after it: the offset is the first
        // damage, and the whole character further on is still seen.
        QTest::newRow("damage before a whole character") << QByteArray("\xf5 \xc5\x91") << 0LL << true;
    }
    void firstInvalidByte()
    {
        QFETCH(QByteArray, bytes); QFETCH(qlonglong, offset); QFETCH(bool, multiByte);
        bool found = !multiByte;
        QCOMPARE(qlonglong(mv::firstInvalidUtf8(bytes, &found)), offset);
        QCOMPARE(found, multiByte);
        QCOMPARE(qlonglong(mv::firstInvalidUtf8(bytes)), offset);
        QCOMPARE(mv::isValidUtf8(bytes), offset < 0);
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
