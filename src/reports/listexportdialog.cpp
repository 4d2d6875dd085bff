/*
 * Asks how and where a list is to be exported, then runs the export under a progress window and
 * tells the user how it ended. The dialog fills its controls from the user's settings and hands
 * them back as one options record; it writes nothing itself. The run function shows the dialog,
 * adds the company data to the record, has a file chosen, and passes both to a text writer given
 * by the caller or to the general list export. A single stop object is asked during the writing
 * and again afterwards, which is how a user's stop is told from a failure.
 */
#include "reports/listexportdialog.h"
#include "platform/folderhandle.h"

#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

// The start options decide which type is checked. For a kind without a workbook they never hold
// the workbook type, so the disabled button is not the one checked at the start.
TExportFM::TExportFM(int listKind, QWidget *parent) : QDialog(parent), m_kind(listKind)
{
    setObjectName(QStringLiteral("TExportFM"));
    setWindowTitle(QStringLiteral("Lista exportálása"));
    auto *types = new QGroupBox(this);
    types->setObjectName(QStringLiteral("ExportTipusPanel"));
    auto *tl = new QVBoxLayout(types);
    // All the buttons get the same group box as parent, which is what makes Qt treat them as
    // mutually exclusive; with different parents several could be checked at once.
    auto radio = [&](const QString &text, const char *name) {
        auto *b = new QRadioButton(text, types);
        b->setObjectName(QLatin1String(name));
        tl->addWidget(b);
        return b;
    };
    XMLRB = radio(QStringLiteral("&XML állomány"), "XMLRB");
    CSVRB = radio(QStringLiteral("&CSV állomány"), "CSVRB");
    HTMLRB = radio(QStringLiteral("&HTML állomány"), "HTMLRB");
    XLSRB = radio(QStringLiteral("Excel állomány"), "XLSRB");
    // The partner-analytics and cost-bearer lists have no workbook layout.
    XLSRB->setEnabled(KindHasWorkbook(listKind));
    // The dialog starts from the user's export settings.
    const TExportOptions start = DefaultExportOptions(listKind, SetupData());
    (start.Kind == ekExcel ? XLSRB : start.Kind == ekXML ? XMLRB : start.Kind == ekHTML ? HTMLRB : CSVRB)->setChecked(true);
    // No control shows this setting, so it is kept here for Options() to pass on unchanged.
    m_fourDecimals = start.FourDecimals;
    CSVElvalasztoEdit = new QLineEdit(start.Separator, this);
    CSVElvalasztoEdit->setObjectName(QStringLiteral("CSVElvalasztoEdit"));
    CSVElvalasztoEdit->setMaxLength(5);
    TetelCountEdit = new QLineEdit(QString::number(start.BlockRows), this);
    TetelCountEdit->setObjectName(QStringLiteral("TetelCountEdit"));
    TetelCountEdit->setValidator(new QIntValidator(0, 999, TetelCountEdit));
    UpCaseCB = new QCheckBox(QStringLiteral("Nagybetűssé alakít"), this);
    UpCaseCB->setObjectName(QStringLiteral("UpCaseCB"));
    UpCaseCB->setChecked(start.UpperCase);
    XML1Edit = new QLineEdit(start.XmlGlobal, this);
    XML1Edit->setObjectName(QStringLiteral("XML1Edit"));
    XML1Edit->setMaxLength(40);
    XML2Edit = new QLineEdit(start.XmlRecord, this);
    XML2Edit->setObjectName(QStringLiteral("XML2Edit"));
    XML2Edit->setMaxLength(40);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés [ESC]"), this);
    BTN_Exit->setObjectName(QStringLiteral("BTN_Exit"));
    BTN_OK = new QPushButton(QStringLiteral("Exportálás [PgDn]"), this);
    BTN_OK->setObjectName(QStringLiteral("BTN_OK"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("CSV elválasztójel:"), CSVElvalasztoEdit);
    form->addRow(QStringLiteral("Tételek száma \"oldalanként\":"), TetelCountEdit);
    form->addRow(QString(), UpCaseCB);
    form->addRow(QStringLiteral("XML főrovat:"), XML1Edit);
    form->addRow(QStringLiteral("XML rekord:"), XML2Edit);
    auto *body = new QHBoxLayout;
    body->addLayout(form);
    body->addWidget(types);
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    plate->addWidget(BTN_OK);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(plate);
    BindStoreAndExitKeys(this, BTN_OK, [this] { accept(); }, BTN_Exit);
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    // Every type stands in the order, the unchecked ones too: Down reaches "Excel állomány",
    // which has no letter of its own, and Space chooses it.
    keys->FieldOrder = [this](QWidget *) {
        return QList<QWidget *>{CSVElvalasztoEdit, TetelCountEdit, UpCaseCB, XML1Edit, XML2Edit, XMLRB, CSVRB, HTMLRB, XLSRB};
    };
    CenterOnScreen(this);
}

// Reads the controls as they stand. The company name and tax number stay empty here; the caller
// has to set them.
TExportOptions TExportFM::Options() const
{
    TExportOptions o;
    // XML is the fallback of the chain, taken when none of the other three buttons is checked.
    o.Kind = XLSRB->isChecked() ? ekExcel : CSVRB->isChecked() ? ekCSV : HTMLRB->isChecked() ? ekHTML : ekXML;
    o.Separator = CSVElvalasztoEdit->text().trimmed();
    // An emptied field gives 0, the same value TExportOptions starts with.
    o.BlockRows = TetelCountEdit->text().toInt();
    o.UpperCase = UpCaseCB->isChecked();
    o.XmlGlobal = XML1Edit->text().trimmed();
    o.XmlRecord = XML2Edit->text().trimmed();
    o.FourDecimals = m_fourDecimals;
    return o;
}

// True only when the export was completed. Closing the dialog or the file chooser without a choice
// gives false with no message, as does a missing or closed database.
bool RunListExport(TListaData &data, QWidget *parent, TTolvarMemoryDataTable *collected, const TTextExportWriter &writeText)
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return false;
    TExportOptions options;
    {
        // The block ends the dialog's life before any message or the file chooser appears; only
        // the copied options go on.
        TExportFM dialog(data.ListKind, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        options = dialog.Options();
    }
    // The workbook of a ledger card keeps its lines under the accounts; ordered by partner
    // they stand under the partners, which the sheet has no place for.
    if (options.Kind == ekExcel && LedgerWorkbookRefused(data)) {
        ShowMessageNo(7019);
        return false;
    }
    options.CompanyName = data.CompanyName;
    options.CompanyTaxNumber = data.CompanyTaxNumber;
    // The folder name is appended without a separator, so CompanyPath() has to end with one.
    const QString folder = gear->CompanyPath() + QStringLiteral("Export/");
    // Made ahead for the file chooser, never in the folder of a company opened read-only.
    if (!RefusedInCompanyFolder(folder, TDataChange::RememberedFile)) mv::makeFolderPath(folder, nullptr);
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("Export fájlnév megadása");
    request.directory = folder;
    request.fileName = ExportFileName(data.ListKind, options.Kind);
    request.filter = ExportFileFilter(options.Kind);
    const QString file = mv::interaction().chooseFile(request);
    if (file.isEmpty()) return false;

    // Cleared before the window opens, so that a cancel left from an earlier run does not count
    // for this one.
    ProgressCancelFlag() = false;
    ShowProgress(QStringLiteral("Exportálás folyamatban.\n\rSzíves türelmét kérjük."), QStringLiteral("Folyamat"), ProgressOptions{});
    QString error;
    // The collection asks at every line read: the window is looked at only now and then.
    const std::function<bool()> noQuestion;
    const bool windowShown = true;
    TListRunStop stop(noQuestion, windowShown);
    // Holds `stop` by reference, so the writers may ask it only until they return.
    const std::function<bool()> cancelled = [&stop] { return stop(); };
    // The caller's writer serves only CSV, XML and HTML. With ekCSV and a writer given, writeText
    // runs; with ekExcel, or without a writer, ExportList does, and only it receives `collected`.
    const bool ok = writeText && options.Kind != ekExcel
                        ? writeText(options, file, &error, cancelled)
                        : ExportList(data, gear->database(), options, file, &error, cancelled, collected);
    // Closed before the outcome is looked at, so none of the messages below appears while the
    // progress window is still up.
    CloseProgress();
    // Tested before the general failure, so a stop is reported as information and not as an error.
    // A stop that came too late to prevent the file still counts as success, since `ok` is then
    // true.
    if (!ok && stop.Stopped()) {
        // Nothing was written under the chosen name; an older file of that name is as it was.
        ShowInfo(ExportStoppedText(), QStringLiteral("Export"));
        return false;
    }
    if (!ok) {
        // The file is named, unless the reason already names it.
        const QString shown = QDir::toNativeSeparators(file);
        ShowError(QStringLiteral("Az exportálás közben hiba történt!\n") + error
                      + (error.contains(shown) ? QString() : QStringLiteral("\nA fájl: ") + shown),
                  QStringLiteral("Export"));
        return false;
    }
    ShowInfo(QStringLiteral("Az exportálás befejeződött."), QStringLiteral("Export"));
    return true;
}

} // namespace reports
