#include "periodend/statementcollection.h"
#include "periodend/eulisting.h"

#include "data/balances.h"
#include "reports/trialbalance.h"
#include "printing/memtable.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "platform/interaction.h"
#include "shell/progress.h"

namespace periodend {

namespace {

constexpr quint8 Str = MemoryFieldType::String, Int = MemoryFieldType::Integer, Cur = MemoryFieldType::Currency,
                 Bool = MemoryFieldType::Boolean, Tab = MemoryFieldType::Table;

void addField(TTolvarMemoryDataTable &t, const char *name, quint8 type, const char *label, bool visible = true)
{
    t.AddField(QString::fromLatin1(name), QString::fromUtf8(label), type);
    t.FieldByName(QString::fromLatin1(name))->Visible = visible;
}

TTolvarMemoryFieldData &field(TTolvarMemoryDataTable &t, const char *name)
{
    return *t.FieldDataByName(QString::fromLatin1(name));
}

QChar operatorSign(uint8_t op)
{
    switch (op) {
    case MuveletKivon: return u'-';
    case MuveletSzoroz: return u'*';
    case MuveletOszt: return u'/';
    default: return u'+';
    }
}

QChar operandLetter(uint8_t kind)
{
    switch (kind) {
    case OperandusTartozik: return u'T';
    case OperandusKovetel: return u'K';
    case OperandusSor: return u'$';
    default: return u'E';
    }
}

QString accountName(const TSzamlaTukorRecord &rec, int language)
{
    switch (language) {
    case 1: return rec.SZAMLANEV;
    case 2: return rec.SZLANEV_2;
    case 3: return rec.SZLANEV_3;
    default: return QString();
    }
}

}  // namespace

TStatementParameters DefaultStatementParameters(int Year)
{
    TStatementParameters p;
    p.EV = Year;
    p.DEVIZANEM = QStringLiteral("HUF");
    p.DEVIZANEV = QStringLiteral("Magyar forint");
    p.TDATUM1 = QDate(Year, 1, 1);
    p.TDATUM2 = QDate(Year, 12, 31);
    // The trial balance's voucher dates, so that the statements and the trial balance of a year
    // take the same vouchers.
    p.BDATUM1 = reports::DefaultVoucherDateStart();
    p.BDATUM2 = reports::DefaultVoucherDateEnd(Year);
    p.NYELV = 1;
    p.NYITOT = true;
    p.ZAROT = true;
    p.HONAP1 = 0;
    p.HONAP2 = 13;
    return p;
}

void SetupStatementAccumulator(TGyujtoHalmozo &acc, const TStatementParameters &p)
{

    acc.Year = p.EV;
    if (DateGiven(p.TDATUM1)) acc.PerformanceDateFrom = p.TDATUM1;
    if (DateGiven(p.TDATUM2)) acc.PerformanceDateTo = p.TDATUM2;
    if (DateGiven(p.BDATUM1)) acc.VoucherDateFrom = p.BDATUM1;
    if (DateGiven(p.BDATUM2)) acc.VoucherDateTo = p.BDATUM2;
    acc.CostBearerPattern = p.KOLTSEGVISELO.trimmed().isEmpty() ? QStringLiteral("*") : p.KOLTSEGVISELO.left(20);
    acc.IncludeOpening = p.NYITOT;
    acc.IncludeClosing = p.ZAROT;
    acc.OpeningClosingOnly = p.HONAP1 == p.HONAP2 && (p.HONAP1 == 0 || p.HONAP1 == 13);
    acc.SetCurrency(reports::AccumulatorCurrency(p.DEVIZANEM));
}

QString StatementCollectionProgressText()
{
    return QStringLiteral("A listához szükséges adatok kigyűjtése folyamatban.\n\rSzíves türelmét kérjük.");
}

TStatementResult ComputeStatementRows(TBevallasDefinicio &Definition, const TStatementParameters &Parameters,
                                      const TInputRowsPrompt &AskInputs, const std::function<bool()> &Cancelled)
{
    TStatementResult result;
    ResetDefinitionRows(Definition.Sorok);
    // A refused definition is said before anything is asked or collected.
    for (const TStatementProblem &p : CheckDefinitionFormulas(Definition.Sorok))
        if (p.refuses()) result.Problems.append(p);
    if (!result.Problems.isEmpty()) {
        QStringList texts;
        for (const TStatementProblem &p : result.Problems) texts << p.Message;
        result.ErrorText = texts.join(u'\n');
        return result;
    }
    if (AskInputs) {
        // The input panel is not to sit behind a progress window of an earlier step.
        if (ProgressForm()) CloseProgress();
        if (!AskInputs(Definition, Parameters.NYELV)) {
            result.Cancelled = true;
            return result;
        }
    }

    // The progress window stays while the postings are collected and the rows computed; Esc in
    // it stops the collection.
    struct TCollectionProgress {
        TCollectionProgress()
        {
            ProgressCancelFlag() = false;
            ShowProgress(StatementCollectionProgressText(), QStringLiteral("Folyamat"), ProgressOptions{.showBar = true});
        }
        ~TCollectionProgress() { CloseProgress(); }
    } progress;
    TGyujtoHalmozo accumulator;
    SetupStatementAccumulator(accumulator, Parameters);
    accumulator.StoreToTable = false;
    bool stopped = false;
    const bool collected = accumulator.Collect(1, stopped);   // months of the performance date
    if (stopped || (Cancelled && Cancelled())) {
        result.Cancelled = true;
        return result;
    }
    if (!collected) {
        result.ErrorText = QStringLiteral("A könyvelési tételek nem olvashatók.");
        return result;
    }

    TMemSzamlaTukor chart(Parameters.EV, false);
    QStringList accounts;
    accounts.reserve(chart.Count());
    for (const TSzamlaTukorRecord &rec : chart.Accounts()) accounts << rec.SZAMLASZAM;
    const TGyujtoHalmozoBalances balances(accumulator, accounts);
    result.Ok = ComputeStatement(Definition, balances, &result.Problems, &result.Components);
    return result;
}

bool AcceptStatementWarnings(const TStatementProblems &Problems)
{
    QStringList lines;
    for (const TStatementProblem &p : Problems)
        if (!p.refuses()) lines << p.Message;
    if (lines.isEmpty()) return true;
    // A long list is cut so that the box stays on the screen; the count says what is left out.
    constexpr int shown = 15;
    if (lines.size() > shown) {
        const int rest = int(lines.size()) - shown;
        lines = lines.mid(0, shown);
        lines << QStringLiteral("... és további %1 probléma.").arg(rest);
    }
    const QString text = QStringLiteral("A kimutatás számítása során a következő problémák adódtak:\n\n")
                         + lines.join(u'\n')
                         + QStringLiteral("\n\nAz érintett sorok értéke ezek miatt eltérhet a várttól. "
                                          "Kívánja így folytatni?");
    return AskYesNo(text, AskDefaultNo, QStringLiteral("Kimutatás")) == mv::mrYes;
}

QString StatementAmountText(Money Value)
{
    return FormatAmount(QString(), true, Value);
}

QString StatementThousandsText(Money Thousands)
{
    const int64_t units = Thousands.units();
    int64_t whole = units / Money::Scale;
    const int64_t rest = units % Money::Scale;
    const int64_t twice = (rest < 0 ? -rest : rest) * 2;
    if (twice > Money::Scale || (twice == Money::Scale && whole % 2 != 0)) whole += units < 0 ? -1 : 1;
    return FormatAmount(QString(), false, Money::fromUnits(whole * Money::Scale));
}

std::unique_ptr<TTolvarMemoryDataTable> BuildStatementTable(const TBevallasDefinicio &Definition,
                                                            const TBevallasDefinicioOsszetevoSorok &Components,
                                                            const TStatementParameters &Parameters,
                                                            const TMemSzamlaTukor &Chart)
{
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    TTolvarMemoryDataTable &t = *table;
    addField(t, "KOD", Int, "Kód");
    addField(t, "AZONOSITO", Str, "Sorszám");
    addField(t, "MEGNEVEZES", Str, "A tétel megnevezése");
    addField(t, "FELTETEL", Bool, "Feltétel");
    addField(t, "OSSZEG", Cur, "Összeg");
    addField(t, "OSSZEGEZER", Cur, "Összeg ezer");
    addField(t, "S_OSSZEG", Str, "Összeg", false);
    addField(t, "S_OSSZEGEZER", Str, "Összeg ezer", false);
    addField(t, "JELLEMZOK", Int, "");
    if (Parameters.RESZLETES) addField(t, "RESZLETEZES", Tab, "");
    t.Prepare();

    const int language = Parameters.NYELV;
    const TDefinitionRowIndex rowIndex(Definition.Sorok);
    TTolvarMemoryDataTable *structure = nullptr;   // the first row's detail table
    for (size_t i = 0; i < Definition.Sorok.size(); ++i) {
        const TBevallasDefinicioSor &row = Definition.Sorok[i];
        t.Append();
        field(t, "KOD").SetAsInteger(row.KOD);
        field(t, "AZONOSITO").SetAsString(row.AZONOSITO);
        field(t, "MEGNEVEZES").SetAsString(language >= 1 && language <= 3 ? row.Felirat(language) : row.FELIRAT1);
        field(t, "FELTETEL").SetAsBoolean(row.Feltetel);
        field(t, "OSSZEG").SetAsCurrency(row.Szamitott);
        field(t, "OSSZEGEZER").SetAsCurrency(row.Ezres);
        field(t, "S_OSSZEG").SetAsString(StatementAmountText(row.Szamitott));
        field(t, "S_OSSZEGEZER").SetAsString(StatementThousandsText(row.Ezres));
        field(t, "JELLEMZOK").SetAsInteger(row.JELLEMZOK & 0xFF);
        if (!Parameters.RESZLETES) continue;

        TTolvarMemoryDataTable &detail = *t.DetailTableByName(QStringLiteral("RESZLETEZES"));
        if (!structure) {
            addField(detail, "DEFSORELEM", Str, "Sorösszetevő azonosító");
            addField(detail, "DEFSORELEMNEV", Str, "Sorösszetevő megnevezés");
            addField(detail, "ERTEK", Cur, "Összeg");
            addField(detail, "ERTEKEZER", Cur, "Összeg ezer");
            addField(detail, "S_ERTEK", Str, "Összeg", false);
            detail.Prepare();
            structure = &detail;
        } else {
            detail.ShareStructure(structure);
        }
        if (row.TIPUS != SorTipusSzamitott || i >= Components.size()) continue;
        for (const TBevallasDefinicioOsszetevo &c : Components[i]) {
            if (c.Muvelet == MuveletNyito || c.Muvelet == MuveletZaro) continue;
            QString name;
            if (c.Fajta == OperandusSor) {
                bool ok = false;
                const int code = c.Operandus.trimmed().toInt(&ok);
                const int j = rowIndex.find(ok ? code : 0);
                if (j >= 0 && language >= 1 && language <= 3) name = Definition.Sorok[j].Felirat(language);
            } else if (c.Fajta != OperandusNincs) {
                TSzamlaTukorRecord rec;
                Chart.FindAccount(c.Operandus, 0, rec);
                name = accountName(rec, language);
            }
            detail.Append();
            field(detail, "DEFSORELEM").SetAsString(QString(operatorSign(c.Muvelet)) + operandLetter(c.Fajta) + c.Operandus);
            field(detail, "DEFSORELEMNEV").SetAsString(name);
            field(detail, "ERTEK").SetAsCurrency(c.Ertek);
            field(detail, "ERTEKEZER").SetAsCurrency(ThousandsHalfEven(c.Ertek));
            field(detail, "S_ERTEK").SetAsString(StatementAmountText(c.Ertek));
        }
    }
    t.First();
    return table;
}

std::unique_ptr<TTolvarMemoryDataTable> CollectStatementTable(TBevallasDefinicio &Definition,
                                                              const TStatementParameters &Parameters,
                                                              TStatementResult &Result,
                                                              const TInputRowsPrompt &AskInputs,
                                                              const std::function<bool()> &Cancelled)
{
    Result = ComputeStatementRows(Definition, Parameters, AskInputs, Cancelled);
    if (!Result.Ok) return nullptr;
    if (!AcceptStatementWarnings(Result.Problems)) {
        Result.Ok = false;
        Result.Cancelled = true;
        return nullptr;
    }
    TMemSzamlaTukor chart(Parameters.EV, false);
    return BuildStatementTable(Definition, Result.Components, Parameters, chart);
}

}  // namespace periodend
