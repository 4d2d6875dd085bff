// Figures of the invoice import and of the exchange-file reader, one a line as "name value unit":
//   store_vouchers_per_s   vouchers of a header, 3 posting lines and 1 VAT line stored one by one
//                          through the voucher object, each numbered from its journal's counter
//                          in its own transaction (SaveWithNextNumber): the voucher store rate
//   invoices_per_s         invoices taken over from a generated exchange file of the invoicing
//                          program: each with 2 items, 1 VAT line and the journal's VAT posting
//                          (3 posting lines), its partner matched or created, numbered from the
//                          journal's counter, refusals checked first, grouped transactions
//   import_store_ratio     the second over the first (the aim: at least 0.5)
//   bare_store_vouchers_per_s  the rows of the first figure with the SQLite C API on the same
//                          connection: per voucher a transaction that advances the journal's
//                          counter and inserts the header, 3 posting lines and the VAT line
//   import_bare_ratio      invoices_per_s over bare_store_vouchers_per_s
//   import_file_mb         the size of the exchange file read
//   invoices_per_s_10k, peak_rss_mb_10k, invoices_per_s_50k, peak_rss_mb_50k
//                          the same import of 10,000 and of 50,000 invoices, each in a process
//                          of its own (a fresh company), with that process's peak resident memory
//                          (getrusage): memory must follow the largest record, not the file
//   rate_ratio_50k_to_10k  the rate per invoice at 50,000 over the rate at 10,000 (aim: >= 0.9)
//   bare_invoices_per_s_10k, bare_invoices_per_s_50k, bare_rate_ratio_50k_to_10k
//                          the floor of those two: the rows the import stores for each invoice
//                          (the header with the columns its indexes read, 3 posting lines, the
//                          VAT line, the journal's counter) written with the SQLite C API in
//                          fresh companies, grouped in transactions as the import groups them,
//                          each size in a process of its own: how much the library itself slows
//                          down as the same indexes grow
//   written_kb_per_invoice_10k, written_kb_per_invoice_50k (and bare_...)
//                          what each of those runs handed to the system to write per invoice
//                          (log frames, checkpoints): the part of the cost that grows with the
//                          books when a group's changed pages lie apart
//   junk_50mb_ms           one reader pass over 50 MB of lines that hold no record of its tag,
//   junk_50mb_bare_ms      the same file read line by line with the bare QFile::readLine,
//   junk_ratio             and the first over the second
//   normalize_1mb_ms, normalize_2mb_ms, normalize_4mb_ms
//                          NormalizeLine over a line of 1, 2 and 4 MB made of blank runs (linear:
//                          each size about twice the one before), beside
//   normalize_Nmb_bare_ms  a plain copy of the same line (QString::simplified), and their ratio
// Arguments: the invoices to import (10000) and the vouchers to store (2000); "--one N" imports
// N invoices and prints "invoices_per_s peak_rss_kb written_kb_per_invoice" (what the parent runs
// per size), "--bare N" does the same with the C API.
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"
#include "data/bizonylat.h"
#include "data/ledger.h"
#include "service/importlog.h"
#include "service/invoiceimport.h"
#include "service/xmlwrapper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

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
    const char *const accounts[][2] = {{"3111", "911"}, {"3111", "912"}, {"3111", "467"}};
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

// The voucher of fillVoucher stored with the C API: the journal's counter advanced and the
// header, the VAT line and 3 posting lines inserted, in one transaction.
struct BareVoucherStore {
    explicit BareVoucherStore(sqlite3 *db) : w(db) {}
    bool store(int serial)
    {
        static const char *const accounts[][2] = {{"3111", "911"}, {"3111", "912"}, {"3111", "467"}};
        if (!w.begin(2025, "VE", serial, 3, 1)) return false;
        int i = 0;
        w.vat.integer(++i, 2025), w.vat.text(++i, "VE"), w.vat.text(++i, w.number), w.vat.integer(++i, 1);
        w.vat.text(++i, w.date), w.vat.text(++i, w.date), w.vat.integer(++i, 501);
        w.vat.integer(++i, 2540 * 10000LL), w.vat.integer(++i, 2000 * 10000LL), w.vat.integer(++i, 540 * 10000LL);
        if (!w.vat.run()) return w.rollback();
        for (int k = 0; k < 3; ++k) {
            i = 0;
            w.line.integer(++i, 2025), w.line.text(++i, "VE"), w.line.text(++i, w.number), w.line.integer(++i, k + 1);
            w.line.text(++i, accounts[k][0]), w.line.text(++i, accounts[k][1]);
            w.line.integer(++i, (1000LL + (serial * 7 + k) % 977) * 10000), w.line.text(++i, "Tétel");
            if (!w.line.run()) return w.rollback();
        }
        return w.commit();
    }
    BareVoucherWriter w;
};

// The invoicing program's exchange file: `count` invoices of journal V over 500 partners, their
// lines posted to 3111 (a leaf: the import refuses a node account such as 311).
bool writeExchangeFile(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Written invoice by invoice: the child's peak memory must not hold the file.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADATCSERE>\r\n";
    for (int i = 0; i < count; ++i) {
        if (out.size() > (1 << 20)) {
            if (f.write(out) != out.size()) return false;
            out.clear();
        }
        const int p = i % 500;
        const qint64 a = 1000 + (i * 7) % 977, b = 2000 + (i * 13) % 991;
        const qint64 vat = (a + b) * 27 / 100;
        const QString day = QStringLiteral("2025.%1.%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        out += QStringLiteral(
                   "  <SZAMLA>\r\n    SZAMLASZAM=\"BI-%1\"\r\n    KELTE=\"%2\" TELJESITES=\"%2\" FIZETESHAT=\"%2\"\r\n"
                   "    FIZMOD=\"1\" DEVIZA=\"FT\" KNAPLO=\"V\" SZOVEG=\"Áru\"\r\n"
                   "    <PARTNER>\r\n      KOD=\"\" NEV=\"Vevő %3 Kft.\" ADOSZAM=\"%4-2-42\" ORSZAG=\"HU\"\r\n"
                   "      IRSZ=\"7621\" VAROS=\"Pécs\" CIM=\"Fő utca %3.\"\r\n    </PARTNER>\r\n"
                   "    <SZTETEL>\r\n      HUF=\"%5\" TARTOZIK=\"3111\" KOVETEL=\"911\" SZOVEG=\"Áru\"\r\n    </SZTETEL>\r\n"
                   "    <SZTETEL>\r\n      HUF=\"%6\" TARTOZIK=\"3111\" KOVETEL=\"912\" SZOVEG=\"Szolgáltatás\"\r\n    </SZTETEL>\r\n"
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

// The bytes this process has handed to the system to write so far (its log and company file
// writes among them), 0 where the system does not tell.
qint64 writtenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}
double g_writtenKbPerInvoice = 0;   // of the last run of importInvoices or bareImport

// The rows the import stores for the invoices of writeExchangeFile, with the C API in a fresh
// company: per invoice the journal's counter advanced, the header (its dates, number, partner
// and amounts as the file gives them, so that each index grows as the import's does), 3 posting
// lines and the VAT line; TImportOptions().groupSize invoices a transaction, under the page
// cache an import run stores with. The rate, or -1 after a failure.
double bareImport(int invoices)
{
    BenchCompany company;
    if (!company.open()) return -1;
    sqlite3 *db = company.gear.database().handle();
    BareStatement counter(db, "UPDATE main.Naplok SET SORSZAM=SORSZAM+1 WHERE EV=? AND NAPLOJEL=? RETURNING SORSZAM-1, SORSZ_JEL");
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                           "FIZETHATAR, FIZETESMOD, PARTNER, MEGJEGYZ1, FIZETENDO, AFABRUTTO, AFANETTO, AFAOSSZEG, AUTOMATA, "
                           "LASTUSER, ROGZITES, LASTDATUM, SOROK_KONT, SOROK_AFA) VALUES (?,?,?,?,?,?,?,?,1,?,'Áru',?,?,?,?,3,"
                           "'BENCH','2026-01-01','2026-01-01',3,1)");
    BareStatement vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, TETELSORSZ, TELJESKELT, AFADATUM, "
                          "AFATIPUS, AFA_SZAZ, BRUTTO, NETTO, AFAOSSZEG) VALUES (?,?,?,?,1,?,?,501,270000,?,?,?)");
    BareStatement line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, FORINTOSSZ, "
                           "DEVIZAOSSZ, SZOVEG, PARTNER) VALUES (?,?,?,?,?,?,?,?,?,?)");
    // The run's page cache (the import sets the same for its run).
    if (!counter.isValid() || !head.isValid() || !vat.isValid() || !line.isValid() || !bareExec(db, "PRAGMA main.cache_size=-16384"))
        return -1;
    const int group = service::TImportOptions().groupSize;
    const qint64 written = writtenBytes();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < invoices; ++i) {
        if (i % group == 0 && !bareExec(db, "BEGIN IMMEDIATE")) return -1;
        counter.integer(1, 2025);
        counter.text(2, "V");
        char number[32] = {};
        if (sqlite3_step(counter.get()) == SQLITE_ROW)
            std::snprintf(number, sizeof number, "%s%07lld", reinterpret_cast<const char *>(sqlite3_column_text(counter.get(), 1)),
                          static_cast<long long>(sqlite3_column_int64(counter.get(), 0)));
        if (!counter.run() || !number[0]) return -1;
        // The invoice's figures as writeExchangeFile gives them.
        const int p = i % 500;
        const qint64 a = 1000 + (i * 7) % 977, b = 2000 + (i * 13) % 991;
        const qint64 tax = (a + b) * 27 / 100;
        char date[16], invoice[24], partner[24];
        std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(invoice, sizeof invoice, "BI-%d", i);
        std::snprintf(partner, sizeof partner, "PARTNER%06d", p + 1);
        int k = 0;
        head.integer(++k, 2025), head.text(++k, "V"), head.text(++k, number), head.text(++k, invoice);
        head.text(++k, date), head.text(++k, date), head.text(++k, date), head.text(++k, date), head.text(++k, partner);
        head.integer(++k, (a + b + tax) * 10000), head.integer(++k, (a + b + tax) * 10000), head.integer(++k, (a + b) * 10000);
        head.integer(++k, tax * 10000);
        if (!head.run()) return -1;
        k = 0;
        vat.integer(++k, 2025), vat.text(++k, "V"), vat.text(++k, number), vat.text(++k, invoice), vat.text(++k, date);
        vat.text(++k, date), vat.integer(++k, (a + b + tax) * 10000), vat.integer(++k, (a + b) * 10000), vat.integer(++k, tax * 10000);
        if (!vat.run()) return -1;
        const struct {
            const char *debit, *credit;
            qint64 amount;
        } lines[] = {{"3111", "911", a}, {"3111", "912", b}, {"3111", "467", tax}};
        for (int n = 0; n < 3; ++n) {
            k = 0;
            line.integer(++k, 2025), line.text(++k, "V"), line.text(++k, number), line.integer(++k, n + 1);
            line.text(++k, lines[n].debit), line.text(++k, lines[n].credit), line.integer(++k, lines[n].amount * 10000);
            line.integer(++k, lines[n].amount * 10000), line.text(++k, "Áru"), line.text(++k, partner);
            if (!line.run()) return -1;
        }
        if ((i + 1) % group == 0 || i + 1 == invoices)
            if (!bareExec(db, "COMMIT")) return -1;
    }
    const double rate = invoices / (t.nsecsElapsed() / 1e9);
    g_writtenKbPerInvoice = (writtenBytes() - written) / 1024.0 / invoices;
    return rate;
}

// Imports `invoices` invoices into a fresh company: the rate, or -1 after a failure.
double importInvoices(int invoices)
{
    BenchCompany company;
    if (!company.open()) return -1;
    const QString path = DataRootPath() + QStringLiteral("Feladas.xml");
    if (!writeExchangeFile(path, invoices)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return -1;
    }
    service::TImportLog log;
    const qint64 written = writtenBytes();
    QElapsedTimer t;
    t.start();
    const service::TImportRun run = service::ImportInvoiceFile(path, log, service::TImportOptions());
    const double wall = t.nsecsElapsed() / 1e9;
    g_writtenKbPerInvoice = (writtenBytes() - written) / 1024.0 / invoices;
    if (run.stored != invoices) {
        std::fprintf(stderr, "imported %d of %d invoices\n", run.stored, invoices);
        for (int i = 0; i < qMin(5, int(log.lines.size())); ++i) std::fprintf(stderr, "  %s\n", qPrintable(log.lines[i].message));
        return -1;
    }
    return invoices / wall;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The import of `invoices` (with `mode` "--bare", its rows with the C API) in a child process of
// its own: its rate, peak memory and the kilobytes it wrote per invoice.
bool importInChild(int invoices, double &rate, double &peakMb, double &writtenKb, const QString &mode = QStringLiteral("--one"))
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(invoices)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return false;
    }
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 3) return false;
    rate = parts[0].toDouble();
    peakMb = parts[1].toDouble() / 1024.0;
    writtenKb = parts[2].toDouble();
    return true;
}

template <class F>
double millis(F work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

QString fixed(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && (args[1] == QLatin1String("--one") || args[1] == QLatin1String("--bare"))) {
        const double rate = args[1] == QLatin1String("--one") ? importInvoices(args[2].toInt()) : bareImport(args[2].toInt());
        if (rate < 0) return 1;
        std::printf("%.1f %ld %.2f\n", rate, peakRssKb(), g_writtenKbPerInvoice);
        return 0;
    }
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int vouchers = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    QTextStream out(stdout);

    // The voucher store rate, measured first on this machine and disk.
    double store = 0;
    {
        BenchCompany company;
        if (!company.open()) return 1;
        TDGear &gear = company.gear;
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
        store = vouchers / (t.nsecsElapsed() / 1e9);
    }
    out << "store_vouchers_per_s " << qRound64(store) << " vouchers/s\n" << Qt::flush;

    // The same rows with the C API, in a fresh company.
    double bare = 0;
    {
        BenchCompany company;
        if (!company.open()) return 1;
        BareVoucherStore bareStore(company.gear.database().handle());
        if (!bareStore.w.isValid())
            return 1;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < vouchers; ++i)
            if (!bareStore.store(i)) {
                std::fprintf(stderr, "bare store failed at %d\n", i);
                return 1;
            }
        bare = vouchers / (t.nsecsElapsed() / 1e9);
    }

    const double rate = importInvoices(invoices);
    if (rate < 0) {
        std::fprintf(stderr, "the import of %d invoices failed\n", invoices);
        return 1;
    }
    out << "invoices_per_s " << qRound64(rate) << " invoices/s\n";
    out << "import_store_ratio " << fixed(rate / store, 2) << " ratio\n";
    out << "bare_store_vouchers_per_s " << qRound64(bare) << " vouchers/s\n";
    out << "import_bare_ratio " << fixed(rate / bare, 2) << " ratio\n" << Qt::flush;

    // 10,000 and 50,000 invoices, each alone in its process so that its peak memory is its own.
    double rate10 = 0, peak10 = 0, written10 = 0, rate50 = 0, peak50 = 0, written50 = 0;
    if (!importInChild(benchSize(10000, 100), rate10, peak10, written10) || !importInChild(benchSize(50000, 500), rate50, peak50, written50)) {
        std::fprintf(stderr, "the import in a process of its own failed\n");
        return 1;
    }
    out << "invoices_per_s_10k " << qRound64(rate10) << " invoices/s\n";
    out << "peak_rss_mb_10k " << fixed(peak10) << " MB\n";
    out << "invoices_per_s_50k " << qRound64(rate50) << " invoices/s\n";
    out << "peak_rss_mb_50k " << fixed(peak50) << " MB\n";
    out << "rate_ratio_50k_to_10k " << fixed(rate50 / rate10, 2) << " ratio\n";
    out << "written_kb_per_invoice_10k " << fixed(written10) << " KB\n";
    out << "written_kb_per_invoice_50k " << fixed(written50) << " KB\n" << Qt::flush;
    double bare10 = 0, bare50 = 0, barePeak = 0, bareWritten10 = 0, bareWritten50 = 0;
    if (!importInChild(benchSize(10000, 100), bare10, barePeak, bareWritten10, QStringLiteral("--bare"))
        || !importInChild(benchSize(50000, 500), bare50, barePeak, bareWritten50, QStringLiteral("--bare"))) {
        std::fprintf(stderr, "the bare store in a process of its own failed\n");
        return 1;
    }
    out << "bare_invoices_per_s_10k " << qRound64(bare10) << " invoices/s\n";
    out << "bare_invoices_per_s_50k " << qRound64(bare50) << " invoices/s\n";
    out << "bare_rate_ratio_50k_to_10k " << fixed(bare50 / bare10, 2) << " ratio\n";
    out << "bare_written_kb_per_invoice_10k " << fixed(bareWritten10) << " KB\n";
    out << "bare_written_kb_per_invoice_50k " << fixed(bareWritten50) << " KB\n" << Qt::flush;
    {
        QTemporaryDir dir;
        const QString probe = dir.filePath(QStringLiteral("probe.xml"));
        if (writeExchangeFile(probe, benchSize(10000, 100))) out << "import_file_mb " << fixed(QFile(probe).size() / 1048576.0) << " MB\n";
    }

    // 50 MB of lines that hold no record of the tag (markup of other tags among plain text).
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.xml"));
    {
        QFile f(junk);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += i % 3 == 0 ? QByteArray("  <EGYEB KOD=\"") + QByteArray::number(i) + "\" SZOVEG=\"  tobb   szokoz  \"/>\r\n"
                                : QByteArray("  lorem ipsum dolor sit amet, consectetur adipiscing elit ") + QByteArray::number(i) + "\r\n";
        while (f.size() < qint64(benchSize(50, 1)) * 1024 * 1024) f.write(block);
    }
    int found = -1;
    const double junkMs = millis([&] {
        TXMLWrapper reader;
        reader.ForEachRecord(junk, service::InvoiceTag, [&](bool) {
            ++found;
            return true;
        });
    });
    qint64 lines = 0;
    const double bareMs = millis([&] {
        QFile f(junk);
        if (!f.open(QIODevice::ReadOnly)) return;
        char buffer[4096];
        while (f.readLine(buffer, sizeof buffer) > 0) ++lines;
    });
    out << "junk_50mb_ms " << qRound64(junkMs) << " ms\n";
    out << "junk_50mb_bare_ms " << qRound64(bareMs) << " ms\n";
    out << "junk_ratio " << fixed(junkMs / bareMs, 2) << " ratio\n" << Qt::flush;

    // NormalizeLine over lines of growing size: runs of blanks between words and values.
    for (int mb : {1, 2, 4}) {
        // A smoke run: lines of 1, 2 and 4 x 64 KB.
        const int chars = smokeRun() ? mb << 16 : mb << 20;
        QString line;
        line.reserve(chars);
        while (line.size() < chars) line += QStringLiteral("K=\"a  b\"      L   M");
        // The best of five runs: the machine is shared, the fastest run is the work's own cost.
        QString normal, bare;
        double ms = 1e18, bareLine = 1e18;
        for (int run = 0; run < 5; ++run) {
            ms = qMin(ms, millis([&] { normal = TXMLWrapper::NormalizeLine(line); }));
            bareLine = qMin(bareLine, millis([&] { bare = line.simplified(); }));
        }
        out << "normalize_" << mb << "mb_ms " << fixed(ms) << " ms\n";
        out << "normalize_" << mb << "mb_bare_ms " << fixed(bareLine) << " ms\n";
        out << "normalize_" << mb << "mb_ratio " << fixed(ms / bareLine, 2) << " ratio\n" << Qt::flush;
    }
    return 0;
}
