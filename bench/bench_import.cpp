// Figures of the invoice import, one a line as "name value unit":
//   store_vouchers_per_s   vouchers of a header, 3 posting lines and 1 VAT line stored one by one
//                          through the voucher object, each numbered from its journal's counter
//                          in its own transaction (SaveWithNextNumber): the voucher store rate
//   invoices_per_s         invoices taken over from a generated exchange file of the invoicing
//                          program: each with 2 items, 1 VAT line and the journal's VAT posting
//                          (3 posting lines), its partner matched or created, numbered from the
//                          journal's counter, refusals checked first, grouped transactions
//   import_store_ratio     the second over the first (the aim: at least 0.5)
//   import_file_mb         the size of the exchange file read
// Arguments: the invoices to import (10000) and the vouchers to store (2000).
#include "benchcompany.h"
#include "data/bizonylat.h"
#include "data/ledger.h"
#include "service/importlog.h"
#include "service/invoiceimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

void fillVoucher(TBizonylat &v, int serial)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2025, 1 + serial % 12, 1 + serial % 28);
    h.PARTNER = QStringLiteral("P%1").arg(serial % 500);
    h.SZAMLASZAM = QStringLiteral("SZ-%1").arg(serial);
    v.SetHeader(h);
    TKontirBuffer items;
    const char *const accounts[][2] = {{"311", "911"}, {"311", "912"}, {"311", "467"}};
    for (int i = 0; i < 3; ++i) {
        TBizonylatTetelRecord l;
        TBizonylatTetelek::ClearRecord(l);
        l.TARTOZIK = QLatin1String(accounts[i][0]);
        l.KOVETEL = QLatin1String(accounts[i][1]);
        l.FORINTOSSZ = Money::fromInt(1000 + (serial * 7 + i) % 977);
        l.SZOVEG = QStringLiteral("Tétel");
        items.Add(l);
    }
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.AFATIPUS = 501;
    l.NETTO = Money::fromInt(2000);
    l.AFAOSSZEG = Money::fromInt(540);
    l.BRUTTO = l.NETTO + l.AFAOSSZEG;
    vat.Add(l);
    v.SetVatLines(vat);
}

// The invoicing program's exchange file: `count` invoices of journal V over 500 partners.
bool writeExchangeFile(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADATCSERE>\r\n";
    for (int i = 0; i < count; ++i) {
        const int p = i % 500;
        const qint64 a = 1000 + (i * 7) % 977, b = 2000 + (i * 13) % 991;
        const qint64 vat = (a + b) * 27 / 100;
        const QString day = QStringLiteral("2025.%1.%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        out += QStringLiteral(
                   "  <SZAMLA>\r\n    SZAMLASZAM=\"BI-%1\"\r\n    KELTE=\"%2\" TELJESITES=\"%2\" FIZETESHAT=\"%2\"\r\n"
                   "    FIZMOD=\"1\" DEVIZA=\"FT\" KNAPLO=\"V\" SZOVEG=\"Áru\"\r\n"
                   "    <PARTNER>\r\n      KOD=\"\" NEV=\"Vevő %3 Kft.\" ADOSZAM=\"%4-2-42\" ORSZAG=\"HU\"\r\n"
                   "      IRSZ=\"7621\" VAROS=\"Pécs\" CIM=\"Fő utca %3.\"\r\n    </PARTNER>\r\n"
                   "    <SZTETEL>\r\n      HUF=\"%5\" TARTOZIK=\"311\" KOVETEL=\"911\" SZOVEG=\"Áru\"\r\n    </SZTETEL>\r\n"
                   "    <SZTETEL>\r\n      HUF=\"%6\" TARTOZIK=\"311\" KOVETEL=\"912\" SZOVEG=\"Szolgáltatás\"\r\n    </SZTETEL>\r\n"
                   "    <AFA>\r\n      HUFALAP=\"%7\" HUFAFAERTEK=\"%8\" AFAKULCS=\"27\"\r\n    </AFA>\r\n  </SZAMLA>\r\n")
                   .arg(i)
                   .arg(day)
                   .arg(p)
                   .arg(10000000 + p)
                   .arg(a)
                   .arg(b)
                   .arg(a + b)
                   .arg(vat)
                   .toUtf8();
    }
    out += "</ADATCSERE>\r\n";
    return f.write(out) == out.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int vouchers = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    BenchCompany company;
    if (!company.open()) return 1;
    TDGear &gear = company.gear;
    QTextStream out(stdout);

    // The voucher store rate, measured first on this machine and disk.
    double storeWall = 0;
    {
        TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
        v.SetQuiet(true);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < vouchers; ++i) {
            fillVoucher(v, i);
            if (!SaveWithNextNumber(v)) {
                std::fprintf(stderr, "store failed at %d\n", i);
                return 1;
            }
        }
        storeWall = t.nsecsElapsed() / 1e9;
    }
    const double store = vouchers / storeWall;
    out << "store_vouchers_per_s " << qRound64(store) << " vouchers/s\n" << Qt::flush;

    const QString path = DataRootPath() + QStringLiteral("Feladas.xml");
    if (!writeExchangeFile(path, invoices)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    service::TImportLog log;
    QElapsedTimer t;
    t.start();
    const service::TImportRun run = service::ImportInvoiceFile(path, log, service::TImportOptions());
    const double importWall = t.nsecsElapsed() / 1e9;
    if (run.stored != invoices) {
        std::fprintf(stderr, "imported %d of %d invoices\n", run.stored, invoices);
        for (int i = 0; i < qMin(5, int(log.lines.size())); ++i) std::fprintf(stderr, "  %s\n", qPrintable(log.lines[i].message));
        return 1;
    }
    const double rate = invoices / importWall;
    out << "invoices_per_s " << qRound64(rate) << " invoices/s\n";
    out << "import_store_ratio " << QString::number(rate / store, 'f', 2) << " ratio\n";
    out << "import_file_mb " << QString::number(QFile(path).size() / 1048576.0, 'f', 1) << " MB\n" << Qt::flush;
    return 0;
}
