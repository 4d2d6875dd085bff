// The "Formátum" page of the partner and voucher-register filter dialogs: the default layout
// prints what the list printed before, F6 switches pages, a column taken off is not printed,
// a layout saved as default in Form<List>.ini is there next time, and F2 on the format page
// previews the list with the dialog's current values while the dialog stays open.
#include "reports/columnlayout.h"
#include "reports/listengine.h"
#include "reports/listfilterdialogs.h"
#include "reports/listkinds.h"
#include "reports/listparameters.h"
#include "reports/listrun.h"
#include "data/cegadatok.h"
#include "printing/designerframe.h"
#include "printing/listdesign.h"
#include "printing/previewform.h"
#include "printing/reportparamsmenu.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace reports;

namespace {

// The designer frame of a filter dialog (it carries no meta-object of its own, so it is found
// by its name).
TListaKeszitoFrame *frameOf(QDialog *d)
{
    return static_cast<TListaKeszitoFrame *>(d->findChild<QWidget *>(QStringLiteral("PartnerListaKeszitoFrame")));
}

QStringList fieldsOf(const TListaFormatum &f)
{
    QStringList out;
    for (const TListaOszlop &c : f.Columns) out << c.FieldName;
    return out;
}

} // namespace

class TestColumnLayout : public QObject {
    Q_OBJECT

private slots:
    // The default definition offers every column once and shows the list's own default layout.
    void defaultDefinition_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("columns");
        QTest::newRow("partners") << int(KindPartners) << 23;
        QTest::newRow("voucher register") << int(KindVoucherRegister) << 30;
    }
    void defaultDefinition()
    {
        QFETCH(int, kind);
        QFETCH(int, columns);
        TListDesign design;
        design.LoadDefinition(DefaultColumnDefinition(kind));
        QCOMPARE(design.Definition().size(), columns);
        QCOMPARE(fieldsOf(design.ListFormat()), fieldsOf(DefaultListFormat(kind)));
        QCOMPARE(design.ListFormat().Orientation, DefaultListFormat(kind).Orientation);
        QSet<int> numbers;
        for (const TListaOszlop &c : design.Definition()) numbers.insert(c.FieldNo);
        QCOMPARE(numbers.size(), columns);
        QVERIFY(DefaultColumnDefinition(KindChartOfAccounts).isEmpty());
    }

    // F6 to the format page, the tax number taken off, the layout saved as default; PgDn stores
    // it into the list format; a new dialog opens with the saved layout.
    void layoutReachesTheListAndIsSaved()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TListaData data;
        PrepareListData(data, KindPartners, CompanyData());
        ModalAnswer answer = answerModal<TPartnerSzuresFM>([&](TPartnerSzuresFM *d) {
            auto *pages = d->findChild<QTabWidget *>(QStringLiteral("FormatPages"));
            QVERIFY(pages);
            QCOMPARE(pages->tabText(1), QStringLiteral("Formátum [F6]"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(pages->currentIndex(), 1);
            auto *frame = frameOf(d);
            QVERIFY(frame);
            QVERIFY(frame->HideField(QStringLiteral("ADOSZAM")));
            QVERIFY(!frame->FormatMenu()->SaveAsNew(QStringLiteral("Keskeny"), true).isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(pages->currentIndex(), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        });
        QVERIFY(RunListFilter(KindPartners, data, nullptr));
        QVERIFY(answer.seen());
        QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("ADOSZAM")) < 0);
        QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("NEV")) >= 0);
        QVERIFY(QFile::exists(f.root.path() + QStringLiteral("Parameterek/FormPartner.ini")));

        TListaData again;
        PrepareListData(again, KindPartners, CompanyData());
        ModalAnswer second = answerModal<TPartnerSzuresFM>([](TPartnerSzuresFM *) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        });
        QVERIFY(RunListFilter(KindPartners, again, nullptr));
        QCOMPARE(fieldsOf(again.ListFormat), fieldsOf(data.ListFormat));
    }

    // F2 on the format page previews the list as the dialog stands (a typed code filter and a
    // column taken off), and the dialog stays open; Esc then leaves it without a list.
    void previewFromTheFormatPage()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}, {"SZEKVAROS", "Győr"}}));
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "Q2"}, {"NEV", "Béta Kft."}}));
        TListaData data;
        PrepareListData(data, KindPartners, CompanyData());
        QString page;
        bool stayedOpen = false;
        ModalAnswer answer = answerModal<TPartnerSzuresFM>([&](TPartnerSzuresFM *d) {
            d->PartnerkodEdit->setText(QStringLiteral("P"));
            auto *frame = frameOf(d);
            QVERIFY(frame->HideField(QStringLiteral("SZEKVAROS")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            ModalAnswer preview = answerModal<TPreviewForm>([&](TPreviewForm *p) {
                page = p->PagePreview().Picture().dump().join(u'\n');
                p->reject();
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY(preview.seen());
            stayedOpen = d->isVisible();
            QVERIFY(activate(d));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(!RunListFilter(KindPartners, data, nullptr));
        QVERIFY(stayedOpen);
        QVERIFY2(page.contains(QStringLiteral("Alfa Bt.")), qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("Béta Kft.")), qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("Győr")), qPrintable(page));
        QVERIFY(f.seam.messages.isEmpty());
    }
};

QTEST_MAIN(TestColumnLayout)
#include "tst_columnlayout.moc"
