#include "periodend/statementrun.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "printing/memtable.h"
#include "printing/previewform.h"
#include "printing/xmlrecordfile.h"
#include "reports/listengine.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/statementbody.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/settings.h"

namespace periodend {

namespace {

QString joinedAddress(const TCegAdatRecord &c)
{
    QString out;
    if (!c.Irsz.trimmed().isEmpty()) out += c.Irsz.trimmed() + QStringLiteral(". ");
    if (!c.Varos.trimmed().isEmpty()) out += c.Varos.trimmed() + QStringLiteral(", ");
    return out + c.Cim.trimmed();
}

}  // namespace

QString StatementTitle(const TBevallasDefinicio &Definition, int Language)
{
    const QString title = Language == 2 ? Definition.FOCIM2 : Language == 3 ? Definition.FOCIM3 : Definition.FOCIM;
    return (title.trimmed().isEmpty() ? Definition.FOCIM : title).trimmed();
}

TStatementPrintRun::TStatementPrintRun(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                                       mvdata::CompanyDatabase &db)
    : List(Data, db), m_definition(Definition)
{
    reports::PrepareListData(Data, reports::KindStatement, CompanyData());
    Data.StatementParameters = Parameters;
    Data.StatementRun = true;
    Data.PageLayout = 1;
    const TSetupData &s = SetupData();
    List.Header.Datumozo = s.Datumozo;
    List.Header.ListaDatum = s.ListaDatum;
    List.Header.GraphicMode = !s.Karakteres;
    List.Header.TradeRegisterNumber = CompanyData().CegJegyzekSzam;
    reports::FillStatementLanguages(m_texts);
}

TStatementPrintRun::~TStatementPrintRun() = default;

reports::TListRunOutcome TStatementPrintRun::Run()
{
    ErrorText.clear();
    const TStatementParameters &p = Data.StatementParameters;
    m_table = CollectStatementTable(m_definition, p, Result, AskInputs);
    if (!m_table) {
        if (Result.Cancelled) return reports::TListRunOutcome::Cancelled;
        ErrorText = Result.ErrorText;
        return reports::TListRunOutcome::Failed;
    }
    m_texts.CurrentLanguageIndex = p.NYELV >= 1 && p.NYELV <= 3 ? p.NYELV - 1 : 0;
    List.Printer.Languages = &m_texts;
    List.Header.ListText = [this](const QString &code) { return m_texts.Translate(code); };
    List.Header.StatementTitle = StatementTitle(m_definition, p.NYELV);
    List.CollectedTable = m_table.get();
    const reports::TListRunOutcome outcome = List.Run();
    List.CollectedTable = nullptr;
    if (outcome == reports::TListRunOutcome::Failed) ErrorText = List.ErrorText;
    return outcome;
}

TStatementSubmitter StatementSubmitterOfCompany()
{
    const TCegAdatRecord &c = CompanyData();
    TStatementSubmitter s;
    s.Name = c.Nev;
    s.TaxNumber = c.AdoSzam;
    s.RegistrationNumber = c.CegJegyzekSzam;
    s.Address = joinedAddress(c);
    s.Phone = c.Telefon1;
    return s;
}

namespace {

// The two record kinds of the file, the rows' kind defined first as the form-filling program
// expects, and the records: the submission record, then one per statement row.
void fillSubmission(TXMLArray &xml, const TBevallasDefinicio &d, TTolvarMemoryDataTable &table,
                    const TStatementSubmitter &s, const QDate &today)
{
    xml.Clear();
    xml.DocType = QStringLiteral("FELADAS");
    xml.GlobalSection = QStringLiteral("Kimutatas");
    xml.RecordSection = QStringLiteral("row");
    xml.XMLFileVersion = 10;
    xml.DataPacketVersion = 2000;
    xml.MaxRecordCount = 1000;
    xml.WriteEmptyStringFields = true;
    xml.AddRecordKind(QStringLiteral("MERLEGSOR"));
    TXMLRecordToken *rows = xml.RecordKind(0);
    rows->FieldDefs.Add(QStringLiteral("KOD"), xftInteger);
    rows->FieldDefs.Add(QStringLiteral("AZONOSITO"), xftString, 10);
    rows->FieldDefs.Add(QStringLiteral("ERTEK"), xftFloat);
    rows->FieldDefs.Add(QStringLiteral("EZREDERTEK"), xftFloat);
    xml.AddRecordKind(QStringLiteral("FELADASADAT"));
    TXMLRecordToken *head = xml.RecordKind(1);
    // The file carries no field sizes and the form-filling program reads every text whole (a
    // long address too), so the texts are not cut to the sizes the record describes.
    const std::pair<const char *, int> headFields[] = {
        {"VERZIO", xftInteger}, {"CEGNEV", xftString}, {"ADOSZAM", xftString}, {"DATUM", xftDate},
        {"FELADTIPUS", xftString}, {"FORRAS", xftString}, {"FORRASVER", xftString}, {"CEL", xftString},
        {"MERLEGAZONOSITO", xftString}, {"MERLEGEV", xftInteger}, {"MERLEGNYOMTATVANYID", xftString},
        {"MERLEGNYOMTATVANYSUBID", xftString}, {"CEGJEGYZEKSZAM", xftString}, {"CEGCIM", xftString},
        {"CEGTEL", xftString}};
    for (const auto &[name, type] : headFields)
        head->FieldDefs.Add(QString::fromLatin1(name), type, type == xftString ? 255 : 0);
    xml.ResetData();
    xml.SetMetadataFlags(false, false, true, false);

    xml.AppendRecord(1);
    const QVariant headValues[] = {16, s.Name, s.TaxNumber, today, QStringLiteral("MERLEGSOROK"),
                                   QStringLiteral("Mirovan"), mv::ProgramVersionText(), QStringLiteral("Pellomar"),
                                   d.AZONOSITO, d.EV, d.NYOMTATVANYID, d.NYOMTATVANYSUBID, s.RegistrationNumber,
                                   s.Address, s.Phone};
    for (int i = 0; i < int(std::size(headValues)); ++i) xml.SetFieldValue(i, headValues[i]);
    for (bool empty = table.First(); !empty && !table.Eof(false); table.Next()) {
        xml.AppendRecord(0);
        xml.SetFieldValue(0, table.FieldDataByName(QStringLiteral("KOD"))->GetAsInteger());
        xml.SetFieldValue(1, table.FieldDataByName(QStringLiteral("AZONOSITO"))->GetAsString());
        xml.SetFieldValue(2, QVariant::fromValue(table.FieldDataByName(QStringLiteral("OSSZEG"))->GetAsCurrency()));
        xml.SetFieldValue(3, QVariant::fromValue(table.FieldDataByName(QStringLiteral("OSSZEGEZER"))->GetAsCurrency()));
    }
}

}  // namespace

QString StatementSubmissionText(const TBevallasDefinicio &Definition, TTolvarMemoryDataTable &Table,
                                const TStatementSubmitter &Submitter, const QDate &Today)
{
    TXMLArray xml;
    fillSubmission(xml, Definition, Table, Submitter, Today);
    return xml.DocumentText(xsfDocType);
}

bool WriteStatementSubmission(const QString &FileName, TBevallasDefinicio &Definition,
                              const TStatementParameters &Parameters, const TStatementSubmitter &Submitter,
                              const TInputRowsPrompt &AskInputs, QString *ErrorText, bool *Cancelled)
{
    if (Cancelled) *Cancelled = false;
    TStatementResult result;
    std::unique_ptr<TTolvarMemoryDataTable> table = CollectStatementTable(Definition, Parameters, result, AskInputs);
    if (!table) {
        if (Cancelled) *Cancelled = result.Cancelled;
        if (ErrorText) *ErrorText = result.ErrorText;
        return false;
    }
    TXMLArray xml;
    try {
        fillSubmission(xml, Definition, *table, Submitter, QDate::currentDate());
    } catch (const EXMLDataError &e) {
        if (ErrorText) *ErrorText = e.Message();
        return false;
    }
    if (xml.SaveToFile(FileName, xsfDocType) != 0) {
        if (ErrorText) *ErrorText = QStringLiteral("A feladásfájl nem írható: %1").arg(FileName);
        return false;
    }
    return true;
}

bool ExportStatement(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                     const TInputRowsPrompt &AskInputs, QWidget *Parent)
{
    if (!reports::ListCompanyOpen()) return false;
    TStatementResult result;
    std::unique_ptr<TTolvarMemoryDataTable> table = CollectStatementTable(Definition, Parameters, result, AskInputs);
    if (!table) {
        if (!result.Cancelled) ShowError(result.ErrorText, QStringLiteral("Kimutatás"));
        return false;
    }
    TListaData data;
    reports::PrepareListData(data, reports::KindStatement, CompanyData());
    data.StatementParameters = Parameters;
    data.StatementTitle = StatementTitle(Definition, Parameters.NYELV);
    return reports::RunListExport(data, Parent, table.get());
}

bool PrintStatementWithPreview(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                               const TInputRowsPrompt &AskInputs, QWidget *Parent)
{
    if (!reports::ListCompanyOpen()) return false;
    TDGear *gear = appContext().dgear;
    TStatementPrintRun run(Definition, Parameters, gear->database());
    run.AskInputs = AskInputs;
    const reports::TListRunOutcome outcome = run.Run();
    if (outcome == reports::TListRunOutcome::Cancelled) return false;
    if (outcome == reports::TListRunOutcome::Failed) {
        ShowError(run.ErrorText, QStringLiteral("Kimutatás"));
        return false;
    }
    const QString index = reports::SavedListIndexFile(reports::KindStatement);
    TPreviewForm preview(Parent);
    if (preview.PrepareDocument(&run.List.Printer.Document,
                                index.isEmpty() ? QString() : gear->CompanyPath() + progfiles::SavedListsFolder + index))
        preview.exec();
    return true;
}

}  // namespace periodend
