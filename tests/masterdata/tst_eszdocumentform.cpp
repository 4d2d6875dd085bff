#include "controls/variantgrid.h"
#include "masterdata/eszdocumentform.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "registerfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>
#include <QTemporaryDir>

using masterdata::TESzDocumentFM;

class TestESzDocumentForm : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString folder() const { return m_root.filePath(QStringLiteral("ESzDokumentumok")); }

    static void typeLine(TESzDocumentFM &form, const QString &text)
    {
        QTest::keyClick(form.Grid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.CellEditor);
        typeText(form.CellEditor, text);
        QTest::keyClick(form.CellEditor, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.Grid);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        SetDataRootPath(m_root.path());
        QVERIFY(QDir().mkpath(folder()));
    }

    void linesTypedAndSaved()
    {
        mv::ScriptedInteraction answers;
        TESzDocumentFM form;
        QVERIFY(showActive(form));
        form.NameEdit->setFocus();
        form.NameEdit->selectAll();
        typeText(form.NameEdit, QStringLiteral("Próba"));
        QVERIFY(form.IsModified());

        form.Pages->setCurrentIndex(1);
        form.Grid->setFocus();
        typeLine(form, QStringLiteral("Első sor"));
        // Shift+Insert adds a row after the current one, Insert one before it.
        QTest::keyClick(form.Grid, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(form.Grid->Row(), 2);
        typeLine(form, QStringLiteral("Harmadik"));
        QTest::keyClick(form.Grid, Qt::Key_Insert);
        QCOMPARE(form.Grid->Row(), 2);
        typeLine(form, QStringLiteral("Közbülső"));
        // Editing a line: its text comes into the editor, Enter writes the change back.
        QTest::keyClick(form.Grid, Qt::Key_Up);
        QTest::keyClick(form.Grid, Qt::Key_Return);
        QCOMPARE(form.CellEditor->text(), QStringLiteral("Első sor"));
        QTest::keyClick(form.CellEditor, Qt::Key_End);
        typeText(form.CellEditor, QStringLiteral(" javítva"));
        QTest::keyClick(form.CellEditor, Qt::Key_Return);
        QCOMPARE(form.Grid->GetCell(1, 1).toString(), QStringLiteral("Első sor javítva"));

        answers.fileAnswers.enqueue(folder() + QStringLiteral("/proba"));
        QTest::keyClick(&form, Qt::Key_F6);
        QCOMPARE(answers.files.size(), 1);
        QCOMPARE(answers.files.at(0).directory, folder() + u'/');
        QVERIFY(answers.messageNumbers().isEmpty());
        QVERIFY(!form.IsModified());
        QCOMPARE(form.Pages->currentIndex(), 0);

        TESzDokumentum saved;
        QVERIFY(saved.LoadFromFile(folder() + QStringLiteral("/proba.ESz")));
        QCOMPARE(saved.Name, QStringLiteral("Próba"));
        QCOMPARE(saved.Lines, (QStringList{QStringLiteral("Első sor javítva"), QStringLiteral("Közbülső"),
                                           QStringLiteral("Harmadik")}));
        form.close();
        QVERIFY(answers.messageNumbers().isEmpty());  // nothing left unsaved
    }

    void deleteEmptiesTheOnlyLine()
    {
        mv::ScriptedInteraction answers;
        TESzDocumentFM form;
        QVERIFY(showActive(form));
        form.Pages->setCurrentIndex(1);
        form.Grid->setFocus();
        typeLine(form, QStringLiteral("egyetlen"));
        QTest::keyClick(form.Grid, Qt::Key_Delete);
        QCOMPARE(form.Grid->RowCount(), 2);
        QCOMPARE(form.Grid->GetCell(1, 1).toString(), QString());
        answers.messageAnswers.enqueue(7);
        form.close();
    }

    void readOnlyDocumentLocked()
    {
        TESzDokumentum doc;
        doc.Name = QStringLiteral("Zárt");
        doc.ReadOnly = true;
        doc.Lines = {QStringLiteral("sor")};
        QVERIFY(doc.SaveToFile(folder() + QStringLiteral("/zart.ESz")));

        mv::ScriptedInteraction answers;
        TESzDocumentFM form(nullptr, QStringLiteral("zart.ESz"));
        QVERIFY(showActive(form));
        QVERIFY(!form.ReadOnlyMark->isHidden());
        QVERIFY(form.NameEdit->isReadOnly());
        QVERIFY(form.CellEditor->isReadOnly());
        QVERIFY(form.CommentMemo->isReadOnly());
        typeText(form.NameEdit, QStringLiteral("xyz"));
        QCOMPARE(form.NameEdit->text(), QStringLiteral("Zárt"));
        QVERIFY(!form.IsModified());
        // Saved under another name it stays read-only.
        answers.fileAnswers.enqueue(folder() + QStringLiteral("/zart2.ESz"));
        form.SaveAction();
        TESzDokumentum back;
        QVERIFY(back.LoadFromFile(folder() + QStringLiteral("/zart2.ESz")));
        QVERIFY(back.ReadOnly);
        form.close();
    }

    void cancelledSaveAsksAgainOnClose()
    {
        mv::ScriptedInteraction answers;
        TESzDocumentFM form;
        QVERIFY(showActive(form));
        typeText(form.VersionEdit, QStringLiteral("1"));
        QVERIFY(form.IsModified());
        QTest::keyClick(&form, Qt::Key_F6);  // the file chooser is cancelled
        QVERIFY(form.IsModified());
        answers.messageAnswers.enqueue(7);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(answers.messageNumbers(), QList<int>{9008});
        QVERIFY(!form.isVisible());
    }

    void loadFailureShown()
    {
        mv::ScriptedInteraction answers;
        TESzDocumentFM form(nullptr, QStringLiteral("../kivul.ESz"));
        QCOMPARE(answers.messageNumbers(), QList<int>{9006});
        QVERIFY(answers.messages.at(0).text.contains(QStringLiteral("( ../kivul.ESz )")));
        QCOMPARE(form.NameEdit->text(), QStringLiteral(" (megnevezés) "));
    }

    void processShowsPagesAndProblems()
    {
        mv::ScriptedInteraction answers;
        TESzDocumentFM form;
        QVERIFY(showActive(form));
        form.Logic().Fields.Rows = {QStringLiteral("Összesen: #SZAMOL [ 2*3+1 ]"), QStringLiteral("#SZAMOL rossz")};
        int pageCount = -1;
        QStringList firstPage;
        form.OnShowPages = [&](TDocumentPages &pages) {
            pageCount = pages.PageCount();
            firstPage = pages.Page(0);
        };
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(answers.messageNumbers(), QList<int>{8401});
        QCOMPARE(pageCount, 1);
        QVERIFY(firstPage.contains(QStringLiteral("Text= 0; 500; Left;Összesen: 7,00")));
        QVERIFY(form.isVisible());
        form.Logic().Modified = false;
        form.close();
    }
};

QTEST_MAIN(TestESzDocumentForm)
#include "tst_eszdocumentform.moc"
