#include "vouchers/entrydialogslogic.h"

#include "data/balances.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "vouchers/amountlogic.h"

namespace vouchers {

namespace {

QString ftRate(Money value) { return FormatAmount(QStringLiteral(" Ft"), true, value); }

} // namespace

int PromptYear(int year)
{
    if (year == 0) return CurrentYear();
    return ClampToRange(1980, year, 2199);
}

bool JournalNeedsForeignTrade(const TNaploRecord &journal, bool foreignTradeCompany)
{
    const QString currency = journal.DEVIZANEM.trimmed().toUpper();
    return !foreignTradeCompany && !currency.isEmpty() && currency != u"HUF";
}

void ApplyNewVoucherDefaults(EntryKind kind, const TNaploRecord &journal, TAFAKepBuffer &vatLines, TKontirBuffer &postings)
{
    if (vatLines.Count() >= 3) {
        for (int i = 0; i < 3; ++i) {
            TBizonylatAFARecord l = vatLines.Get(i);
            l.AFATIPUS = journal.AFA_TIPUS;
            for (int k = 0; k < 4; ++k) l.AFABEVSOR[k] = journal.AFA_SOR[k];
            l.AFA_SZAZ = journal.AFA_ALAPSZ;
            vatLines.Put(i, l);
        }
    }
    if (kind == EntryKind::CashDesk || postings.Count() < 5) return;
    // TETEL1, K_AFA, TETEL2, TETEL3, TETEL4.
    static const int templates[] = {1, 0, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        TBizonylatTetelRecord l = postings.Get(i);
        const TNaploSablon &t = journal.SABLON[templates[i]];
        l.TARTOZIK = t.T;
        l.KOVETEL = t.K;
        l.SZOVEG = t.TEX;
        postings.Put(i, l);
    }
}

int VatPanelMode(const TBizonylatFejRecord &header, int mode)
{
    const bool vatClosed = header.AFAZARAS.isValid() && !mv::isNullDate(header.AFAZARAS);
    return mode == 1 && vatClosed ? 0 : mode;
}

QString BankRateText(const TDevizaRecord &rate, int devizaMod)
{
    QString text = QStringLiteral("Árfolyam : ");
    switch (devizaMod) {
    case 0: return text + QStringLiteral("V: ") + ftRate(rate.VETELI) + QStringLiteral(" / E: ") + ftRate(rate.ELADASI);
    case 1: return text + ftRate(rate.MNB);
    default: return text + ftRate(rate.ERTEKELESI);
    }
}

QString CashRateText(const TDevizaRecord &rate, int devizaMod, bool incoming)
{
    return QStringLiteral("( Árfolyam : %1 )").arg(ftRate(RateByMode(rate, devizaMod, incoming)));
}

std::optional<bool> DirectionAfterKey(bool current, QChar key)
{
    const QChar k = key.toUpper();
    if (k == u' ') return !current;
    if (k == u'+' || k == u'B') return true;
    if (k == u'-' || k == u'K') return false;
    return std::nullopt;
}

QString CashDeskAccount(const TNaploRecord &journal, int year)
{
    for (const TNaploSablon &t : journal.SABLON) {
        for (const QString &account : {t.T, t.K}) {
            if (account.trimmed().isEmpty()) continue;
            TSzamlaTukorRecord rec;
            ReadAccountRecord(year, account.trimmed(), rec);
            if (rec.KONTJELLEG == 3) return account.trimmed();
        }
    }
    return QString();
}

Money CashDeskBalance(const TNaploRecord &journal, int year, const QString &voucherNumber)
{
    const QString account = CashDeskAccount(journal, year);
    if (account.isEmpty()) return Money();
    TSzamlaEgyenleg balance;
    balance.Journal = journal.NAPLOJEL;
    return balance.GetBalance(year, account, voucherNumber);
}

void CollectCashDeskVoucher(TBizonylatFejRecord &header, TKontirBuffer &postings, int year)
{
    Money payable, net, vat;
    ComputePostingTotals(payable, net, vat, &postings, year, true, nullptr, false, QString(), 0);
    header.FIZETENDO = payable;
    const QString partner = header.PARTNER.trimmed();
    for (int i = 0; i < postings.Count(); ++i) {
        TBizonylatTetelRecord l = postings.Get(i);
        l.PARTNER = partner;
        l.TELEPHELY = partner.isEmpty() ? 0 : header.PART_TELEP;
        if (l.KAPCSEV != 0 && !l.KAPCSNAPLO.trimmed().isEmpty() && !l.KAPCSBIZSZ.trimmed().isEmpty()) {
            TBizonylatFejRecord referred;
            ReadVoucherHeader(l.KAPCSEV, l.KAPCSNAPLO.trimmed(), l.KAPCSBIZSZ.trimmed(), referred);
            if (!referred.PARTNER.trimmed().isEmpty()) {
                l.PARTNER = referred.PARTNER;
                l.TELEPHELY = referred.PART_TELEP;
            }
        }
        postings.Put(i, l);
    }
}

TAFATipusRecord DefaultVatTypeForDirection(const TEvAdatok &rules, const TNaploRecord &journal, int year, const QDate &date,
                                           bool incoming)
{
    TAFATipusRecord type;
    if (journal.AFA_TIPUS != 0) {
        rules.ReadVatType(year, journal.AFA_TIPUS, type);
        type.AFASZAZ = journal.AFA_ALAPSZ;
        for (int k = 0; k < 4; ++k) type.BEVSOR[k] = journal.AFA_SOR[k];
    } else {
        const bool foreign = !journal.DEVIZANEM.trimmed().isEmpty() && journal.DEVIZANEM.trimmed() != u"HUF";
        rules.ReadDefaultVatType(year, incoming, rules.IsEuVatRegime(date), foreign, type);
    }
    return type;
}

void ApplyEconomicEventLines(TKontirBuffer &postings, int first, const QList<TGKodSorRecord> &templateLines)
{
    for (int i = 0; i < templateLines.size(); ++i) {
        const int at = first + i;
        TBizonylatTetelRecord l = postings.Get(at);
        const TGKodSorRecord &t = templateLines[i];
        l.TARTOZIK = t.TARTOZIK;
        l.KOVETEL = t.KOVETEL;
        if (l.SZOVEG.trimmed().isEmpty()) l.SZOVEG = t.SZOVEG;
        l.KTSGVISELO = t.KTSGVISELO;
        if (at < postings.Count()) postings.Put(at, l);
        else postings.Add(l);
    }
}

} // namespace vouchers
