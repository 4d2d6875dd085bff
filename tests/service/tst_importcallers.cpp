// Finds an import that stores postings without the imports' reference check. Every source file
// of the service folder that hands posting lines to a voucher it writes asks
// MissingVoucherReference, the one place that refuses a posting to an account the chart lacks
// or to a node account (as voucher entry refuses the line). A new importer that skips it fails
// here with its file's name; a file that truly needs no check is named with its reason.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString serviceRoot() { return QDir::cleanPath(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../src/service")) + u'/'; }

QString withoutComments(QString text)
{
    static const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    return text.remove(comments);
}

// Files that set posting lines and write the voucher without the check, each with its reason.
const QStringList kNoCheckNeeded{
    // Its new vouchers carry VAT lines only; posting lines are set only by the reversal of a
    // stored voucher, which keeps that voucher's own lines.
    QStringLiteral("cashdeskimport.cpp"),
};

} // namespace

class TestImportCallers : public QObject {
    Q_OBJECT
private slots:
    void everyImporterOfPostingsAsksTheReferenceCheck()
    {
        static const QRegularExpression setsPostings(QStringLiteral(R"(\bSetPostingLines\s*\()"));
        static const QRegularExpression writes(QStringLiteral(R"(\b(SaveInEnclosingWrite|SaveReplacing|Save)\s*\()"));
        static const QRegularExpression checks(QStringLiteral(R"(\bMissingVoucherReference\s*\()"));
        const QStringList files = QDir(serviceRoot()).entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
        QVERIFY(files.contains(QStringLiteral("invoiceimport.cpp")));
        QStringList importers, outside;
        for (const QString &name : files) {
            QFile f(serviceRoot() + name);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            const QString text = withoutComments(QString::fromUtf8(f.readAll()));
            if (!setsPostings.match(text).hasMatch() || !writes.match(text).hasMatch()) continue;
            importers << name;
            if (!checks.match(text).hasMatch() && !kNoCheckNeeded.contains(name)) outside << name;
        }
        // The scan sees the importers it guards.
        QVERIFY2(importers.contains(QStringLiteral("invoiceimport.cpp")) && importers.contains(QStringLiteral("nativeimport.cpp")),
                 qPrintable(importers.join(u' ')));
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("Posting lines stored without MissingVoucherReference: ") + outside.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestImportCallers)
#include "tst_importcallers.moc"
