// The format page and its column dialog driven through their controls, and the saved-layout
// menu's items.
#include "printing/designerframe.h"
#include "printing/reportparamsmenu.h"

#include "modaldialog.h"
#include "showactive.h"

#include "platform/scriptedinteraction.h"

#include <QCheckBox>
#include <QFileInfo>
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
    void saveDialogRefusesWhatTheFileCannotHold_data();
    void saveDialogRefusesWhatTheFileCannotHold();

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

void TestDesignerFrame::saveDialogRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // A section name ends at "]", and "=" parts a key from its value: such a name would be
    // saved as some other group, or break the file.
    QTest::newRow("opening bracket") << "[Havi" << true;
    QTest::newRow("closing bracket") << "Havi]" << true;
    QTest::newRow("both brackets") << "Havi [1]" << true;
    QTest::newRow("equals") << "Havi=1" << true;
    // A group is found by its menu item's caption without "&": "Kft & Bt" would be looked
    // for as "Kft  Bt", and neither loaded nor deleted.
    QTest::newRow("ampersand") << "Kft & Bt" << true;
    QTest::newRow("plain name") << "Havi (1.) - 2025" << false;
}

// The save dialog of the parameters menu, typed into and confirmed with Enter as the user does:
// a name the file cannot hold is refused with the reason and the dialog stays open for another
// name; nothing is written.
void TestDesignerFrame::saveDialogRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    mv::ScriptedInteraction seam;
    const QString file = m_dir.filePath(QStringLiteral("Parameterek/Param%1.ini").arg(QString::fromLatin1(QTest::currentDataTag()).remove(u' ')));
    TParametersPopupMenuClass menu(file);
    menu.OnBeforeSave = [&menu] { menu.WriteValue(QStringLiteral("EV"), QStringLiteral("2025")); };
    bool openAfterEnter = false;
    ModalAnswer save = answerModal<TParametersSaveDialog>([&](TParametersSaveDialog *dlg) {
        QTest::keyClicks(dlg->NameEdit(), name);
        QTest::keyClick(dlg->NameEdit(), Qt::Key_Return);
        openAfterEnter = dlg->isVisible();
        if (openAfterEnter) QTest::keyClick(dlg, Qt::Key_Escape);
    });
    menu.RunSaveDialog(nullptr);
    QVERIFY(save.seen());
    QCOMPARE(openAfterEnter, refused);
    if (refused) {
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QStringLiteral("A megnevezésben nem állhat „[”, „]”, „=” vagy „&” jel, és sortörés sem: "
                                                       "ilyen néven a csoport nem tárolható. Kérem, adjon meg másik nevet."));
        QCOMPARE(seam.messages[0].caption, QStringLiteral("Paraméterek mentése"));
        QVERIFY(menu.Groups().isEmpty());
        QVERIFY(!QFileInfo::exists(file));
    } else {
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(menu.Groups(), QStringList{name});
        QCOMPARE(menu.ReadGroupValue(name, QStringLiteral("EV")), QStringLiteral("2025"));
    }
}

QTEST_MAIN(TestDesignerFrame)
#include "tst_designerframe.moc"
