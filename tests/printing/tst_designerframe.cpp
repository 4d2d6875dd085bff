// The format page and its column dialog driven through their controls, and the saved-layout
// menu's items.
#include "printing/designerframe.h"
#include "printing/reportparamsmenu.h"

#include "showactive.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QStringList kDefinition{
    QStringLiteral(R"(FIELDNO="1" FIELD="KOD" CAPTION="Kód" WIDTH="20" ALIGN="0" LINE="1" VISIBLE="1")"),
    QStringLiteral(R"(FIELDNO="2" FIELD="NEV" CAPTION="Név" WIDTH="60" ALIGN="0" LINE="1" VISIBLE="0")"),
    QStringLiteral(R"(FIELDNO="3" FIELD="VAROS" CAPTION="Város" WIDTH="40" ALIGN="2" LINE="1" VISIBLE="0")"),
};
} // namespace

class TestDesignerFrame : public QObject {
    Q_OBJECT
private slots:
    void buttonsEditTheEnginesFormat();
    void defaultLayoutLoadsWithTheDefinition();
    void columnDialogClampsOnLeave();
    void groupDialogsFollowTheMenuFlags();

private:
    QTemporaryDir m_dir;
};

void TestDesignerFrame::buttonsEditTheEnginesFormat()
{
    TListaFormatum format;
    TListaKeszitoFrame frame;
    frame.SetListFormat(&format);
    frame.LoadDefinition(kDefinition);
    QCOMPARE(frame.HiddenList()->count(), 2);
    QCOMPARE(frame.VisibleView()->topLevelItemCount(), 1);
    QCOMPARE(frame.SzelessegekLabel()->text(), QStringLiteral("20mm. / 210mm."));

    frame.HiddenList()->setCurrentRow(1);
    frame.AddFieldButton()->click();
    QCOMPARE(format.Columns.size(), 2);
    QCOMPARE(format.Columns[1].FieldName, QStringLiteral("VAROS"));
    QCOMPARE(frame.HiddenList()->currentRow(), 0);   // the one before, as the last was taken
    QCOMPARE(frame.VisibleView()->topLevelItem(1)->text(2), QStringLiteral("Középre"));
    QCOMPARE(frame.SzelessegekLabel()->text(), QStringLiteral("63mm. / 210mm."));

    frame.VisibleView()->setCurrentItem(frame.VisibleView()->topLevelItem(1));
    frame.FieldUpButton()->click();
    QCOMPARE(format.Columns[0].FieldName, QStringLiteral("VAROS"));
    QCOMPARE(frame.VisibleView()->indexOfTopLevelItem(frame.VisibleView()->currentItem()), 0);
    frame.RemoveFieldButton()->click();
    QCOMPARE(format.Columns.size(), 1);
    QCOMPARE(frame.HiddenList()->item(1)->text(), QStringLiteral("Város"));

    frame.LaphelyzetCB()->click();
    QCOMPARE(format.Orientation, 1);
    QCOMPARE(frame.SzelessegekLabel()->text(), QStringLiteral("20mm. / 297mm."));

    int previews = 0;
    frame.OnPreview = [&] { ++previews; };
    QVERIFY(showActive(frame));
    QTest::keyClick(&frame, Qt::Key_F2);
    QCOMPARE(previews, 1);
}

void TestDesignerFrame::defaultLayoutLoadsWithTheDefinition()
{
    const QString file = m_dir.filePath(QStringLiteral("FormPartner.ini"));
    {
        TListaKeszitoFrame frame;
        TParametersPopupMenuClass menu(file, QStringLiteral("Formátum mentése..."));
        frame.SetParameterMenu(&menu);
        frame.LoadDefinition(kDefinition);
        frame.ShowField(QStringLiteral("NEV"));
        frame.SwapFieldPosition(QStringLiteral("NEV"), 0);
        QCOMPARE(menu.SaveAsNew(QStringLiteral("Névvel"), true), QStringLiteral("Névvel"));
        const QList<QAction *> actions = menu.Menu()->actions();
        QCOMPARE(actions.size(), 3);   // the group, a separator, the save item
        QVERIFY(actions[0]->font().bold());
        QCOMPARE(actions[2]->text(), QStringLiteral("Formátum mentése..."));
    }
    TListaFormatum format;
    TListaKeszitoFrame frame;
    TParametersPopupMenuClass menu(file);
    frame.SetParameterMenu(&menu);
    frame.SetListFormat(&format);
    frame.LoadDefinition(kDefinition);
    QCOMPARE(format.Columns.size(), 2);
    QCOMPARE(format.Columns[0].FieldName, QStringLiteral("NEV"));
    QCOMPARE(frame.VisibleView()->topLevelItem(0)->text(0), QStringLiteral("Név"));
}

void TestDesignerFrame::columnDialogClampsOnLeave()
{
    TListaOszlop c;
    c.Caption = QStringLiteral("Összeg");
    c.Width = 30;
    c.Align = TListaOszlop::AlignRight;
    TMezoFormatumFM dialog(c);
    QVERIFY(showActive(dialog));
    dialog.WidthEdit()->setFocus();
    dialog.WidthEdit()->selectAll();
    QTest::keyClicks(dialog.WidthEdit(), QStringLiteral("300"));
    dialog.LineEdit()->setFocus();
    QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("200"));
    dialog.LineEdit()->selectAll();
    QTest::keyClicks(dialog.LineEdit(), QStringLiteral("0"));
    dialog.CaptionEdit()->setFocus();
    QCOMPARE(dialog.LineEdit()->text(), QStringLiteral("1"));
    QCOMPARE(dialog.Align(), quint8(TListaOszlop::AlignRight));
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDesignerFrame::groupDialogsFollowTheMenuFlags()
{
    TParametersGroupDialog modifyOnly(QStringLiteral("Formátum"), true, false, true);
    QVERIFY(!modifyOnly.LoadButton()->isEnabled());
    QCOMPARE(modifyOnly.Action(), TParametersGroupMenu::ActionModify);
    QVERIFY(modifyOnly.AsDefault());

    TParametersGroupDialog noDefault(QStringLiteral("Paraméterek"), true, true, false);
    QCOMPARE(noDefault.Action(), TParametersGroupMenu::ActionLoad);
    QVERIFY(!noDefault.DefaultCheck()->isEnabled());
    QVERIFY(!noDefault.AsDefault());
    noDefault.DeleteButton()->setChecked(true);
    QCOMPARE(noDefault.Action(), TParametersGroupMenu::ActionDelete);

    TParametersSaveDialog save(QStringLiteral("Paraméterek"), false);
    QCOMPARE(save.windowTitle(), QStringLiteral("Paraméterek mentése"));
    QVERIFY(showActive(save));
    QTest::keyClicks(save.NameEdit(), QString(40, u'x'));
    QCOMPARE(save.Name().size(), TParametersGroupMenu::MaxNameLength);
}

QTEST_MAIN(TestDesignerFrame)
#include "tst_designerframe.moc"
