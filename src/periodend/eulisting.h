#pragma once
// The EU sales (0460) and acquisitions (0461) listings without widgets: the three tables of a
// listing (partners, voucher lines, listing rows) built from the period's VAT lines and voucher
// heads, the thousands of each row, the rounding of the thousands column so that its total
// agrees with the rounded forint total, and the saved listing file (XML in the company's VAT
// lists folder) written and read back for a reprint.
#include "platform/money.h"
#include "reports/listqueries.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace mvdata { class Query; }

namespace periodend {

// Which listing: 0 the community sales (form 0460, list kind 22), 1 the acquisitions (0461,
// kind 23).
enum EuListingKind : int { EuSales = 0, EuPurchases = 1 };

// The form identifier of a listing: "0460" or "0461".
QString EuFormId(int which);
// The return rows a listing takes in a year: those its year rules give to intra-community
// supplies (0460) or acquisitions (0461), ordinary and of intermediary trade.
using reports::TEuRowSet;
TEuRowSet EuRowSet(int which, int year);
// Whether a code list ("06, 07" or an intermediary code) is an intermediary row of the listing.
bool IsEuIntermediaryRow(const TEuRowSet &set, const QString &codes);
// The codes of a comma list, each trimmed, empty ones left out.
QStringList SplitEuCodes(const QString &codes);

struct TEuPartnerRow {
    QString NEV, PARTNER;
    int TELEPHELY = 0;
    QString EUADOSZAM, IRSZAM, VAROS, CIM;
};

struct TEuVoucherRow {
    QString PARTNER;
    int TELEPHELY = 0;
    QString AFASOR;          // one code before the merge, the comma list of a group after it
    int EV = 0;
    QString NAPLOJEL, BIZONYLATSZAM, EBIZONYLATSZAM;
    QDate TELJESITES, AFADATUM;
    Money OSSZEG;
    QString MEGJEGYZES;
    int TETELSORSZAM = 0;
};

struct TEuReturnRow {
    QString PARTNER, AFASOR, NEV, EUADOSZAM, IRSZAM, VAROS, CIM;
    Money OSSZEG;
    Money EZEROSSZEG;        // whole thousands of forints
    bool operator==(const TEuReturnRow &) const = default;
};

struct TEuListing {
    int Which = EuSales;
    TEuRowSet RowSet;        // the rows of the listing's year
    QVector<TEuPartnerRow> Partners;
    QVector<TEuVoucherRow> Vouchers;
    QVector<TEuReturnRow> Rows;
    // Vouchers whose VAT lines belong to the listing but which name no partner
    // ("NAPLOJEL/BIZONYSZAM"): they cannot be listed.
    QStringList VouchersWithoutPartner;

    // The voucher rows of a listing row: the row's partner and a code its code list shares.
    QVector<const TEuVoucherRow *> VouchersOf(const TEuReturnRow &row) const;
};

// The totals of the forint and the thousands column of listing rows.
Money EuTotalAmount(const QVector<TEuReturnRow> &rows);
Money EuTotalThousands(const QVector<TEuReturnRow> &rows);

// One VAT line of the period (the main query of the listing).
struct TEuVatLine {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, SZAMLASZAM;
    QDate TELJESKELT, AFADATUM;
    QString MEGJEGYZ1;
    QString AFABEVSOR[4];
    Money NETTO;
    int TETELSORSZ = 0;
};

// A voucher head with its partner (the second query: one row per posting line that names a
// partner, ordered by partner name).
struct TEuVoucherHead {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, PARTNER;
    int TELEPHELY = 0;
    QString NEV, EUADOSZAM, SZEKIRSZ, SZEKVAROS, SZEKCIM;
};

// An amount in whole thousands of forints, a half to the even thousand (1,499 -> 1,
// 2,500 -> 2, 3,500 -> 4).
Money ThousandsHalfEven(Money amount);

// Builds the three tables of listing `which` from the rows of `set`: a voucher row per listed
// code of each VAT line whose voucher has a partner, one partner row per partner (in the
// heads' order), one listing row per partner and group (ordinary codes together, the
// intermediary codes apart) counting each VAT line once, and the voucher rows merged per
// voucher and group. False when the listing has no partner rows.
bool BuildEuListing(int which, const TEuRowSet &set, const QVector<TEuVatLine> &lines,
                    const QVector<TEuVoucherHead> &heads, TEuListing &out);
// The same from the listing's two open queries (report engine kinds 22 and 23).
bool BuildEuListing(int which, const TEuRowSet &set, mvdata::Query &lines, mvdata::Query &heads, TEuListing &out);

// The partners (by name, else code) of the listing rows without an EU tax number (or one too
// short for a country code), each once.
QStringList PartnersWithoutEuTaxNumber(const QVector<TEuReturnRow> &rows);
QStringList PartnersWithoutEuTaxNumber(const TEuListing &listing);
// Why the listing cannot be declared: the partners without an EU tax number named; empty when
// every row has one.
QString EuTaxNumberRefusal(const TEuListing &listing);

// ---- rounding of the thousands column -------------------------------------------------------

// The rounded forint total minus the total of the thousands, in thousands.
qint64 EuThousandsDifference(const QVector<TEuReturnRow> &rows);
// Moves single rows of more than 1,000 Ft to their other whole thousand (a row rounded down
// goes up while the total of the thousands is short, a row rounded up goes down while it is
// over), from the first row, one thousand per row, until the totals agree or the rows run
// out. Returns the difference left.
qint64 RoundEuThousands(QVector<TEuReturnRow> &rows);

// ---- saved listing --------------------------------------------------------------------------

// What the saved listing carries besides its tables.
struct TEuListingHeader {
    QString Version;             // program file version
    QString DataVersion;         // "v1.9.6."
    QDateTime Now;
    QString ListDateText;        // the list date text the reprint shows ("-": none)
    QString CompanyName, TaxNumber, EuTaxNumber, MailingAddress;
    // The period filter.
    int Year = 0;
    int DateKind = 0;            // ISZAKTIP
    QDate From, To;
    int ReturnType = 0;          // BEVTIP
    int Order = 0;               // SORREND
    bool Remarks = false;        // MEGJEGYZ
};

// The document type of a saved listing.
QString EuListingDocType();
// "Bevallas0460_040401_040630.xml".
QString EuListingFileName(int which, const QDate &from, const QDate &to);

// Writes the saved listing (atomically, replacing an older one). False with `error` when it
// cannot be written.
bool SaveEuListingFile(const QString &fileName, const TEuListingHeader &header, const TEuListing &listing,
                       QString *error = nullptr);
// Reads a saved listing; false with `error` when the file is missing, damaged or not a saved
// listing (the tables are then empty).
bool LoadEuListingFile(const QString &fileName, TEuListingHeader &header, TEuListing &listing,
                       QString *error = nullptr);

} // namespace periodend
