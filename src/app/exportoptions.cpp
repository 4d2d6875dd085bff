/*
 * Builds the list export dialog and moves its values between the widgets and the settings record
 * behind SetupData. The constructor creates the controls, LoadControls fills them from the record
 * and StoreControls writes them back, so a new option needs a line in both. The export target
 * travels as the number of its radio button.
 */
#include "app/exportoptions.h"

#include "app/settingsrules.h"
#include "controls/maskededit.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace settingsrules;

TExportOptions::TExportOptions(QWidget *parent) : TSettingsDialog(parent)
{
    setObjectName(QStringLiteral("ExportOptions"));
    setWindowTitle(QStringLiteral("  [  Lista exportálása  ]"));
    auto *group = new QGroupBox(QStringLiteral("-=[  Export beállítások  ]=-"), this);
    auto *grid = new QGridLayout(group);
    // Puts a label and its field side by side in one grid row. The length passed in is the limit
    // StoreControls later hands to StoredText, so both places must use the same constant.
    auto edit = [&](int row, const QString &label, const char *name, int length) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        grid->addWidget(new QLabel(label, group), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    CSVSeparator = edit(0, QStringLiteral("CSV elválasztójel :"), "CSVSeparator", settingslimits::CSVElvalaszto);
    BufferSet = new QCheckBox(QStringLiteral("Átmeneti tároló alkalmazása"), group);
    BufferSet->setObjectName(QStringLiteral("BufferSet"));
    grid->addWidget(BufferSet, 1, 0, 1, 2);
    RecordsPerPage = new TMaskedEdit(group);
    RecordsPerPage->setObjectName(QStringLiteral("RecordsPerPage"));
    RecordsPerPage->SetMask(QStringLiteral("9999"));
    grid->addWidget(new QLabel(QStringLiteral("Tételek száma \"oldalanként\" :"), group), 2, 0);
    grid->addWidget(RecordsPerPage, 2, 1);
    UpcaseState = new QCheckBox(QStringLiteral("Nagybetűssé alakít"), group);
    UpcaseState->setObjectName(QStringLiteral("UpcaseState"));
    grid->addWidget(UpcaseState, 3, 0, 1, 2);
    XMLMain = edit(4, QStringLiteral("XML Főrovat :"), "XMLMain", settingslimits::XMLName);
    XMLRec = edit(5, QStringLiteral("XML Rekord :"), "XMLRec", settingslimits::XMLName);
    TargetGroup = new QButtonGroup(this);
    const QStringList targets = {QStringLiteral("&CSV állomány"), QStringLiteral("&XML állomány"),
                                 QStringLiteral("&HTML állomány"), QStringLiteral("&Excel állomány")};
    // Runs parallel to the target texts: i picks the name, becomes the button's id and sets the
    // grid row 6 + i. A target added to one list only would shift the names or read past this
    // array.
    const char *names[] = {"RadioCSV", "RadioXML", "RadioHTM", "RadioEXC"};
    for (int i = 0; i < targets.size(); ++i) {
        auto *r = new QRadioButton(targets.at(i), group);
        r->setObjectName(QString::fromLatin1(names[i]));
        TargetGroup->addButton(r, i);
        grid->addWidget(r, 6 + i, 0, 1, 2);
    }
    contentLayout()->addWidget(group);
    finishSetup();
    CSVSeparator->setFocus();
}

void TExportOptions::LoadControls()
{
    const TSetupData &s = SetupData();
    CSVSeparator->setText(s.CSVElvalaszto);
    BufferSet->setChecked(s.Buffer);
    RecordsPerPage->SetAsInteger(s.MaxSorok);
    UpcaseState->setChecked(s.Nagybetus);
    XMLMain->setText(s.XMLGlobal);
    XMLRec->setText(s.XMLRecord);
    // QButtonGroup::button returns null for an unknown id, so ExportTargetIndex has to answer with
    // 0 to 3 here.
    TargetGroup->button(ExportTargetIndex(s.XTipus))->setChecked(true);
}

void TExportOptions::StoreControls()
{
    TSetupData &s = SetupData();
    s.CSVElvalaszto = StoredText(CSVSeparator->text(), settingslimits::CSVElvalaszto);
    s.Buffer = BufferSet->isChecked();
    s.MaxSorok = RecordsPerPage->GetAsInteger();
    s.Nagybetus = UpcaseState->isChecked();
    s.XMLGlobal = StoredText(XMLMain->text(), settingslimits::XMLName);
    s.XMLRecord = StoredText(XMLRec->text(), settingslimits::XMLName);
    // checkedId is -1 while no button is checked; qMax turns that into 0, the CSV target. With XML
    // checked it stores 1.
    s.XTipus = qMax(0, TargetGroup->checkedId());
}

void ShowExportOptions(QWidget *parent)
{
    TExportOptions dlg(parent);
    dlg.exec();
}
