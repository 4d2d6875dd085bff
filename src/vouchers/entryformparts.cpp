#include "vouchers/entryformparts.h"

#include "controls/gencalcdlg.h"
#include "controls/maskededit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/templates.h"
#include "masterdata/gazdesemenyform.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/subviewdlg.h"

#include <QApplication>
#include <QLabel>

QLabel *EntryIndicator(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(20, 20));
    l->setToolTip(hint);
    l->setVisible(false);
    return l;
}

void RunCalculatorOnFocusedAmount(QWidget *parent)
{
    auto *masked = qobject_cast<TMaskedEdit *>(QApplication::focusWidget());
    if (!masked || masked->isReadOnly()) {
        (void)ShowCalculator(0, Money(), parent);
        return;
    }
    const Money result = ShowCalculator(0, masked->GetAsCurrency(), parent);
    masked->SetAsCurrency(result);
    masked->setModified(true);
    FocusEdit(masked);
}

TDevizaRecord VoucherRateRecord(const QString &currency, int devizaMod, const QDate &date, bool ask)
{
    TDevizaRecord rate;
    const bool found = ask ? RequireExchangeRate(currency, rate, devizaMod, date) : GetRateValidOn(currency, rate, date);
    if (!found) {
        rate = TDevizaRecord();
        rate.DEVIZANEM = currency;
        rate.VETELI = rate.ELADASI = rate.MNB = rate.ERTEKELESI = Money();
    }
    return rate;
}

bool ChooseEconomicEvent(QString &code, QWidget *parent) { return SelectEconomicEvent(code, parent) && DGear(); }

bool PutEconomicEventLines(TKontirBuffer &postings, int line, const QString &code)
{
    if (!DGear()) return false;
    TGKodBuffer templates(&DGear()->DB_GKodFej, &DGear()->DB_GKodSor);
    if (!templates.Load(code) || templates.Count() == 0) return false;
    vouchers::ApplyEconomicEventLines(postings, line, QList<TGKodSorRecord>(templates.lines()));
    return true;
}

bool EditLineCurrencies(TBizonylatTetelRecord &line, int mode, const QDate &voucherDate, int devizaMod, QWidget *parent)
{
    vouchers::TSubViewValues values{line.DEVIZAOSZ2, line.DEVIZANEM2, line.DEVIZAOSSZ, line.DEVIZANEM};
    if (!RunSubViewDlg(values, mode, voucherDate, devizaMod, line.IRANY, parent)) return false;
    line.DEVIZAOSZ2 = values.OriginalAmount;
    line.DEVIZANEM2 = values.OriginalCurrency;
    line.DEVIZAOSSZ = values.JournalAmount;
    line.DEVIZANEM = values.JournalCurrency;
    return true;
}
