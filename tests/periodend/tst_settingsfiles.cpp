// The settings files the period-end forms keep in the company folder (exchange differences,
// VAT apportionment, retail VAT): whatever stands in a file's place instead of a plain file (a
// pipe, a folder, a link, a device) is said on opening the form and again when PgDn would save
// it (9007 naming what stands there), never waited on, read or written through, and left as
// it is; the form goes on with its defaults.
#include "periodend/exchangedifference.h"
#include "periodend/exchangedifferencedialog.h"
#include "periodend/retailvatdialog.h"
#include "periodend/retailvatrun.h"
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatapportionmentrun.h"

#include "controls/dateedit.h"
#include "monthvouchers.h"
#include "plantedentries.h"

#include <QtTest>

#include <memory>

using namespace periodend;

class TestSettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<VoucherFixture>(); QVERIFY(f->opened); }
    void cleanup() { f.reset(); }

    void plantedInTheSettingsPlace_data();
    void plantedInTheSettingsPlace();

private:
    std::unique_ptr<VoucherFixture> f;
};

void TestSettingsFiles::plantedInTheSettingsPlace_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("found");
    // A link is refused as a link: the settings files lie in the data root.
    const QList<std::pair<const char *, const char *>> kinds{
        {"fifo", "csővezeték (FIFO)"}, {"folder", "mappa"}, {"zerolink", "hivatkozás"}, {"device", "eszközfájl"}};
    for (const char *form : {"exchange", "apportionment", "retail"})
        for (const auto &[planted, found] : kinds)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(form), QLatin1String(planted))))
                << QString::fromLatin1(form) << QString::fromLatin1(planted) << QString::fromUtf8(found);
}

void TestSettingsFiles::plantedInTheSettingsPlace()
{
    QFETCH(QString, form);
    QFETCH(QString, planted);
    QFETCH(QString, found);
    const QString company = f->gear.CompanyPath();
    const QString file = form == u"exchange"        ? ExchangeSettingsPath(company)
                         : form == u"apportionment" ? ApportionSettingsPath(company)
                                                    : RetailVatSettingsPath(company);
    QVERIFY_PLANTED(file, planted);
    const auto before = plantedTree(company);
    const QString name = QFileInfo(file).fileName();
    // Each message said: 9007 naming the settings file and what stands there.
    auto saidOfTheFile = [&] {
        int times = 0;
        for (const auto &m : f->seam.messages)
            if (m.number == 9007 && m.text.contains(name) && m.text.contains(found)) ++times;
        return times;
    };

    std::unique_ptr<QWidget> dialog;
    std::function<void()> pageDown;
    if (form == u"exchange") {
        auto *d = new TArfolyamKulonbozetDlg;
        dialog.reset(d);
        for (TDateEdit *e : {d->TeljesitesTolView, d->TeljesitesIgView, d->BizonylatKeltView}) e->SetAsDate(QDate(2025, 5, 31));
        pageDown = [d] { d->Generate(); };
    } else if (form == u"apportionment") {
        auto *d = new TAFAAranyositoDlg;
        dialog.reset(d);
        d->DatumTolView->SetAsDate(QDate(2025, 1, 1));
        d->DatumIgView->SetAsDate(QDate(2025, 1, 31));
        pageDown = [d] { d->Compute(); };
    } else {
        auto *d = new TBoltiAranyositasFM;
        dialog.reset(d);
        d->DatumTolView->SetAsDate(QDate(2025, 1, 1));
        d->DatumIgView->SetAsDate(QDate(2025, 1, 31));
        pageDown = [d] { d->Compute(); };
    }
    QVERIFY2(saidOfTheFile() == 1, qPrintable(f->seam.messages.isEmpty() ? QStringLiteral("nothing said") : f->seam.messages.first().text));
    f->seam.clear();
    pageDown();
    QVERIFY2(saidOfTheFile() == 1, qPrintable(f->seam.messages.isEmpty() ? QStringLiteral("nothing said") : f->seam.messages.first().text));
    QCOMPARE(plantedTree(company), before);
}

QTEST_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
