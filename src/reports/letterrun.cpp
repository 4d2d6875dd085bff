#include "reports/letterrun.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "printing/memtable.h"
#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/mailpreviewform.h"
#include "reports/mailsform.h"
#include "shell/appcontext.h"
#include "shell/messages.h"

namespace reports {

bool CollectLetterSource(TListaData &data, TLetterSource &source, std::unique_ptr<TTolvarMemoryDataTable> &table,
                         QString *error)
{
    TDGear *gear = appContext().dgear;
    if (!gear) return false;
    TListQueryResult result;
    if (!RunListQuery(data, gear->database(), result)) {
        if (error) *error = result.error;
        return false;
    }
    table = CollectCustomerSupplierAnalytics(data, result, gear->database());
    if (!table) return false;
    source.table = table.get();
    source.summaryLevel = data.VSZAnalitika.TIPUS;
    source.format = data.ListFormat.Columns.isEmpty() ? AnalyticsDefaultFormat(KindPartnerAnalytics, data.VSZAnalitika.TIPUS, data.ListMode == 1)
                                                      : data.ListFormat;
    if (!source.today.isValid()) source.today = QDate::currentDate();
    return true;
}

bool RunLetterForms(TLetterSource &source, QWidget *parent)
{
    TMailsForm mails(parent);
    mails.SetLetterKind(source.kind);
    mails.LoadPartnerList(source);
    if (mails.exec() != QDialog::Accepted) return false;
    TMailPreviewForm preview(parent);
    if (!preview.Setup(source, mails.GetTemplateFile())) return false;
    preview.exec();
    return true;
}

void RunPartnerLetters(int mode, QWidget *parent)
{
    if (mode == 2) {
        RunLateInterest(parent);
        return;
    }
    if (!ListCompanyOpen()) return;
    TListaData data;
    PrepareListData(data, KindPartnerAnalytics, CompanyData());
    data.ListMode = 1;
    if (!RunAnalyticsFilter(KindPartnerAnalytics, data, parent)) return;
    TLetterSource source;
    source.kind = LetterBalance;
    std::unique_ptr<TTolvarMemoryDataTable> table;
    QString error;
    if (!CollectLetterSource(data, source, table, &error)) {
        if (!error.isEmpty()) ShowError(error, QStringLiteral("Levelezés"));
        return;
    }
    RunLetterForms(source, parent);
}

} // namespace reports
