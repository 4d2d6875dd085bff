// The saved-list loader: the lists an index offers (the last shown one first), a saved list
// loaded into the preview by keys with the layout it was saved with, and the refusals (a
// missing list file, a name leading out of the folder, a family without saved lists).
#include "reports/savedlistloader.h"
#include "reports/savedlistloaderlogic.h"
#include "reports/listkinds.h"
#include "printing/previewform.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "plantedentries.h"
#include "plantedlistslink.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace reports;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int familyRow(int kind)
{
    for (int i = 0; i < SavedListFamilies().size(); ++i)
        if (SavedListFamilies()[i].kind == kind) return i;
    return -1;
}

} // namespace

class TestSavedListLoader : public QObject {
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void entriesOfAnIndex()
    {
        const QString index = m_dir->filePath(QStringLiteral("LMPartner.ini"));
        QVERIFY(ReadSavedListEntries(index).texts.isEmpty());
        writeFile(index, "[Havi]\r\nFILENEV=LMPartner001.lst\r\n[BelsoParameter]\r\nDefaultGroupName=Havi\r\n"
                         "[##UTOLSO##]\r\nFILENEV=LMPartner000.lst\r\n[Éves]\r\nFILENEV=LMPartner002.lst\r\n");
        const TSavedListEntries e = ReadSavedListEntries(index);
        QCOMPARE(e.texts, QStringList({LastListEntryText(), QStringLiteral("Havi"), QStringLiteral("Éves")}));
        QCOMPARE(e.groups, QStringList({QStringLiteral("##UTOLSO##"), QStringLiteral("Havi"), QStringLiteral("Éves")}));
        QCOMPARE(e.lastListRow, 0);
    }

    // Every family names its kind's index file, as the preview saves them.
    void familiesCoverTheSavedKinds()
    {
        QCOMPARE(SavedListFamilies().size(), 23);
        QCOMPARE(SavedListFamilies().first().title, QStringLiteral("Főkönyvi kivonat"));
        QCOMPARE(SavedListFamilies()[familyRow(KindVatList)].indexFile, QStringLiteral("LMAFALista.ini"));
        QCOMPARE(SavedListFamilies()[familyRow(KindPartners)].indexFile, QStringLiteral("LMPartner.ini"));
    }

    // A named list opened by keys: its pages (the lines before the first marker a page of their
    // own), its landscape layout, the kind's title as its name, and no saving from the preview.
    void loadsAListIntoThePreview()
    {
        CompanyFixture f;
        writeFile(m_dir->filePath(QStringLiteral("LMPartner.ini")),
                  "[Havi]\r\nFILENEV=LMPartner001.lst\r\nPAGELAYOUT=a4l\r\n[Rossz]\r\nFILENEV=..\\Mirovan.db\r\n"
                  "[Nincs]\r\nFILENEV=LMPartner009.lst\r\n[Ures]\r\nDOCUMENTNAME=x\r\n");
        writeFile(m_dir->filePath(QStringLiteral("LMPartner001.lst")),
                  "text=40;100;Left;Elotte\r\n<<PAGENUMBER=1>>\r\ntext=40;100;Left;Alfa Bt.\r\n<<PAGENUMBER=2>>\r\n"
                  "text=40;100;Left;Beta Kft.\r\n");
        TListaBetoltesFM dialog(m_dir->path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.ListakListBox->setCurrentRow(familyRow(KindPartners));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 4);
        QTest::keyClick(dialog.ListakListBox, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.ListaMentesekListBox);

        bool canSave = true;
        ModalAnswer preview = answerModal<TPreviewForm>([&](TPreviewForm *p) {
            canSave = p->SavedLists() != nullptr;
            p->reject();
        });
        QTest::keyClick(dialog.ListaMentesekListBox, Qt::Key_Return);
        QVERIFY(preview.seen());
        QCOMPARE(dialog.Document().PageCount(), 3);
        QCOMPARE(dialog.Document().PageLayout, plA4L);
        QCOMPARE(dialog.Document().DocumentName, ListKindInfo(KindPartners).ShortTitle);
        QVERIFY(!canSave);

        // A name leading out of the folder and a missing file: the warning, no preview; a list
        // without a file: nothing at all.
        for (int row : {1, 2, 3}) {
            dialog.ListaMentesekListBox->setCurrentRow(row);
            QTest::keyClick(dialog.ListaMentesekListBox, Qt::Key_Return);
        }
        QCOMPARE(f.seam.messages.size(), 2);
        for (const auto &m : f.seam.messages) {
            QCOMPARE(m.text, QStringLiteral("A listafájl nem létezik!"));
            QCOMPARE(m.caption, QStringLiteral("Figyelmeztetés"));
        }
        QVERIFY(dialog.isVisible());
    }

    // A list file or an index that is a link, or not a plain file (a pipe in the list file's
    // place, a folder in the index's), is refused at once with a message naming it and what
    // stands there; nothing is shown.
    void refusedFilesSaySo_data()
    {
        QTest::addColumn<QString>("list");    // what stands in the list file's place
        QTest::addColumn<QString>("index");   // ... and in the index's
        QTest::addColumn<QString>("listMessage");
        QTest::addColumn<QString>("indexMessage");
        QTest::newRow("links") << "link" << "link" << "A listafájl helyén hivatkozás áll: LMPartner001.lst"
                               << "A listák jegyzékfájlja helyén hivatkozás áll: LMBankok.ini";
        QTest::newRow("pipe and folder") << "fifo" << "folder"
                                         << "A listafájl helyén csővezeték (FIFO) áll: LMPartner001.lst"
                                         << "A listák jegyzékfájlja helyén mappa áll: LMBankok.ini";
    }
    void refusedFilesSaySo()
    {
        QFETCH(QString, list);
        QFETCH(QString, index);
        QFETCH(QString, listMessage);
        QFETCH(QString, indexMessage);
        CompanyFixture f;
        writeFile(m_dir->filePath(QStringLiteral("LMPartner.ini")), "[Havi]\r\nFILENEV=LMPartner001.lst\r\n");
        const QString listFile = m_dir->filePath(QStringLiteral("LMPartner001.lst"));
        const QString indexFile = m_dir->filePath(QStringLiteral("LMBankok.ini"));
        if (list == QLatin1String("link")) {
            writeFile(m_dir->filePath(QStringLiteral("outside.lst")), "<<PAGENUMBER=1>>\r\ntext=40;100;Left;Titok\r\n");
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("outside.lst")), listFile));
        } else {
            QVERIFY(plantEntry(listFile, list));
        }
        if (index == QLatin1String("link")) {
            writeFile(m_dir->filePath(QStringLiteral("outside.ini")), "[Havi]\r\nFILENEV=LMBankok001.lst\r\n");
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("outside.ini")), indexFile));
        } else {
            QVERIFY(plantEntry(indexFile, index));
        }
        FifoWatchdog watchdog({listFile});

        TListaBetoltesFM dialog(m_dir->path());
        dialog.show();
        dialog.ListakListBox->setCurrentRow(familyRow(KindPartners));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 1);
        QTest::keyClick(dialog.ListaMentesekListBox, Qt::Key_Return);
        // The refused index is not read: its family offers nothing, and Enter says why.
        dialog.ListakListBox->setCurrentRow(familyRow(KindBankVouchers));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 0);
        QTest::keyClick(dialog.ListaMentesekListBox, Qt::Key_Return);

        QVERIFY(!watchdog.fired());
        QCOMPARE(f.seam.messages.size(), 2);
        QCOMPARE(f.seam.messages[0].text, listMessage);
        QCOMPARE(f.seam.messages[1].text, indexMessage);
        QCOMPARE(f.seam.messages[1].caption, QStringLiteral("Figyelmeztetés"));
        QCOMPARE(dialog.Document().PageCount(), 0);
        QVERIFY(dialog.isVisible());
    }

    // Another user who may write the company folder puts a link in place of its lists' folder,
    // or of the company folder itself, leading to a folder of his with an index and a list: the
    // loader lists nothing from where it leads, and Enter names the link.
    void linkedFolderListsNothing_data()
    {
        QTest::addColumn<QString>("linked");   // the folder replaced by the link, under the root
        QTest::newRow("lists' folder") << "Dat001/ListaMentesek";
        QTest::newRow("company folder") << "Dat001";
    }
    void linkedFolderListsNothing()
    {
        QFETCH(QString, linked);
        CompanyFixture f;
        const PlantedListsLink planted(linked, QStringLiteral("LMPartner"));
        QVERIFY(planted.isValid());

        TListaBetoltesFM dialog(planted.listsFolder());
        dialog.show();
        dialog.ListakListBox->setCurrentRow(familyRow(KindPartners));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 0);
        QTest::keyClick(dialog.ListaMentesekListBox, Qt::Key_Return);
        QCOMPARE(f.seam.messages.size(), 1);
        QCOMPARE(f.seam.messages[0].text, mv::notAFolderText(planted.link(), mv::EntryKind::Link));
        QCOMPARE(dialog.Document().PageCount(), 0);
    }

    // The last shown list can be saved under a name from the preview; the list is read again
    // after the preview closes. A family without an index offers nothing and Enter does nothing.
    void lastListOffersSaving()
    {
        CompanyFixture f;
        const QString index = m_dir->filePath(QStringLiteral("LMBankok.ini"));
        writeFile(index, "[##UTOLSO##]\r\nFILENEV=LMBankok000.lst\r\n");
        writeFile(m_dir->filePath(QStringLiteral("LMBankok000.lst")), "<<PAGENUMBER=1>>\r\ntext=40;100;Left;Bank\r\n");
        TListaBetoltesFM dialog(m_dir->path());
        dialog.show();
        dialog.ListakListBox->setCurrentRow(familyRow(KindCashList));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 0);
        dialog.OKButton->click();
        QVERIFY(f.seam.messages.isEmpty());

        dialog.ListakListBox->setCurrentRow(familyRow(KindBankVouchers));
        QCOMPARE(dialog.ListaMentesekListBox->item(0)->text(), LastListEntryText());
        QString savedIndex;
        ModalAnswer preview = answerModal<TPreviewForm>([&](TPreviewForm *p) {
            if (p->SavedLists()) savedIndex = p->SavedLists()->IndexFile();
            // What the preview saves meanwhile is listed when it closes.
            QFile ini(index);
            QVERIFY(ini.open(QIODevice::Append));
            ini.write("[Januar]\r\nFILENEV=LMBankok001.lst\r\n");
            ini.close();
            p->reject();
        });
        dialog.OKButton->click();
        QVERIFY(preview.seen());
        QCOMPARE(QFileInfo(savedIndex).fileName(), QStringLiteral("LMBankok.ini"));
        QCOMPARE(dialog.ListaMentesekListBox->count(), 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestSavedListLoader)
#include "tst_savedlistloader.moc"
