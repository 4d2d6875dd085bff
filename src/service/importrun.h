// The import run: which sibling program's exchange file is read, where it lies, the run over
// its records with the import log, and what becomes of the file afterwards.
//
// A run reads the exchange file record by record; each record is stored or refused on its own
// (a savepoint each), the records grouped in larger transactions for speed. A refused record is
// logged with its reason while the others go on. After a clean run (every record stored) the
// file is moved into the "Archiv" folder beside it; when the run failed or refused a record it
// stays where it was, so nothing the sibling program handed over is lost.
//
// An unattended run (started by the cash-desk program through the macro socket) never asks: a
// record that would need an exchange rate typed in is refused and logged.
#pragma once
#include "data/filedreturns.h"
#include "data/writeoperation.h"
#include "service/importlog.h"
#include "service/xmlwrapper.h"
#include "shell/devizarecord.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSetupData;
class TXMLWrapper;
class TBizonylat;
class TMemSzamlaTukor;
struct TPartnerRecord;
struct TBizonylatTetelRecord;
struct TBizonylatAFARecord;
class TWriteOperation;
namespace mvdata { class CompanyDatabase; }

namespace service {

// Where the records come from.
enum class TImportSource : int {
    CashDesk = 0,      // the cash-desk program's vouchers
    FixedAssets = 1,   // the fixed-asset program (its records are counted, not stored)
    Invoicing = 2,     // the invoicing program's invoices
    NativeXml = 3,     // this program's own XML layout
    AnyXml = 4         // any exchange file chosen by the user: its exchange rates
};

// The source of a menu item's tag: 1 cash desk, 2 fixed assets, 3 invoicing, anything else any XML.
TImportSource ImportSourceOfMenu(int menuKind);

inline const QString ExchangeFileName = QStringLiteral("Feladas.xml");
inline const QString ArchiveFolderName = QStringLiteral("Archiv");
// The record tags of an exchange file, read in this order, one pass each.
inline const QString CashVoucherTag = QStringLiteral("PENZTARBIZONYLAT");
inline const QString AssetTag = QStringLiteral("ESZKOZ");
inline const QString InvoiceTag = QStringLiteral("SZAMLA");
QStringList ExchangeFileTags();

// The exchange folder of the source, from the settings (ImportDir for the XML sources).
QString ImportFolder(TImportSource source, const TSetupData &settings);
// The message shown when the source's exchange folder is missing (3001-3003), 0 for the XML sources.
int MissingFolderMessage(TImportSource source);
// The exchange folder followed by "Feladas.xml", the path cleaned of doubled separators.
QString ExchangeFilePath(TImportSource source, const TSetupData &settings);

struct TImportOptions {
    bool unattended = false;   // never ask: a record needing a typed-in rate is refused
    // Records stored per transaction (a group is also committed after a second, see
    // TImportBatch). Each commit writes every page its group changed, and each voucher changes
    // pages spread over a dozen indexes: the larger the books, the fewer of its pages a group of
    // a given size shares with itself, so the pages written per record, and the wait for the
    // disk at each commit, grow with the books. Groups this large keep that growth small at a
    // year's scale.
    int groupSize = 2000;
    // Show the progress window over the run's passes; Esc in it stops the run between records
    // (the records stored until then stay, the file stays where it is, the count line says that
    // it counts only what was read before the stop).
    bool showProgress = false;
};

// A run over an exchange file is going on: a second one (the cash-desk program's macro while a
// dialog's run lets events through) waits for a later call instead of writing into it.
bool ImportRunActive();

// What a run over one file did.
struct TImportRun {
    bool read = false;         // the file could be read (otherwise its reason is logged)
    int found = 0;             // records handed to the importer
    int stored = 0;            // records stored (or, for a storno, the voucher changed)
    int refused = 0;           // records refused, each with its log line
    int rates = 0;             // exchange rates stored (no voucher: not in `stored`)
    bool failed = false;       // the database refused a write of the run
    bool cancelled = false;    // Esc stopped the run between two records
    bool broken = false;       // the file could not be read to its end after its read-through (it changed meanwhile)
    bool cut = false;          // the file ends early (a record or the file's end is missing)
    bool empty = false;        // the file holds no record of any tag, not even its outermost element
    bool readOnly = false;     // refused up front: the company is open read-only (nothing read or written)
    QStringList importedVouchers;   // "year|journal|number" of each cash voucher stored
    TXMLWrapper::FileStamp file;    // the file as the run read it through (ArchiveExchangeFile)
    // The file was read and held no record at all: its log says so instead of counting.
    bool holdsNoRecord() const { return read && empty && found == 0; }
    // Every record stored: the file may leave the exchange folder.
    bool clean() const { return read && !failed && !cancelled && !cut && refused == 0 && found > 0 && stored == found; }
};

// The write a run's records are grouped in: opened on the first record, committed after
// groupSize records or once it has been held for MaxHoldMs (another desk waits for it no longer
// than that, however slow the machine), and before anything is asked of the user (no
// transaction is ever held across a dialog). Each record is a savepoint inside it (RunWrite
// nests).
class TImportBatch {
public:
    TImportBatch(mvdata::CompanyDatabase &db, int groupSize);
    ~TImportBatch();
    TImportBatch(const TImportBatch &) = delete;
    TImportBatch &operator=(const TImportBatch &) = delete;

    // Opens the group's write when none is open; false when the database refuses it.
    bool begin();
    // One record stored in the open group (its voucher key line, if any, is kept until the
    // group commits); commits the group when it is full.
    bool recordStored(const QString &voucherKey = QString());
    // Commits the open group; false (the group's records undone and reported in `run`) when
    // the commit failed.
    bool commit();
    // Undoes the open group: its records count as lost, `why` is the reason lastError tells.
    void rollback(const QString &why);
    // The records stored and committed so far, and why a commit failed.
    int committed() const { return m_committed; }
    const QStringList &committedKeys() const { return m_keys; }
    const QString &lastError() const { return m_error; }
    int lostRecords() const { return m_lost; }
    static constexpr qint64 MaxHoldMs = 1000;

private:
    mvdata::CompanyDatabase &m_db;
    int m_groupSize;
    std::unique_ptr<TWriteOperation> m_op;
    QElapsedTimer m_held;   // since the open group's write began
    int m_pending = 0;
    QStringList m_pendingKeys;
    int m_committed = 0;
    int m_lost = 0;
    QStringList m_keys;
    QString m_error;
};

// The rate record of the currency for exactly Date ("HUF" gives rate 1). A missing rate is
// asked for through the program's rate prompt, after the batch's open group is committed;
// in an unattended run (or without a prompt) nothing is asked and false is returned.
bool ObtainExchangeRate(const QString &currency, const QDate &date, int rateKind, TDevizaRecord &rate,
                        const TImportOptions &options, TImportBatch &batch);
// The rate an invoice journal's rate mode picks: 1 the central bank's, 2 the valuation rate,
// otherwise the selling rate.
Money RateOfMode(const TDevizaRecord &rate, int rateMode);
// Amount × rate / unit in forints: the exact quotient rounded to a ten-thousandth, then to
// whole forints. A unit of 0 or less counts as 1.
Money ForintOfForeign(Money amount, Money rate, int unit);

// Whether the company keeps the currency (the forint always).
bool CurrencyKnown(const QString &currency);

// The first thing a voucher to be taken over refers to that the books lack: a posting to an
// account missing from the year's chart, a VAT type missing from the year's types, a currency
// the company does not keep (the voucher's or a line's). Such a voucher would stand in the
// books unreadable and count in the balances, so it is refused whole. So is a posting to a node
// account (one with sub-accounts in the chart given, which voucher entry refuses with 6008):
// judged by the chart's accounts, not their node flags, so an account the same run makes a node
// counts as one. Every import that stores postings asks this before it writes the voucher.
struct TMissingReference {
    enum Kind { None, Account, NodeAccount, VatType, Currency } kind = None;
    QString key;   // the account number, VAT type code or currency code
    explicit operator bool() const { return kind != None; }
};
TMissingReference MissingVoucherReference(int year, const QString &currency, const QVector<TBizonylatTetelRecord> &postings,
                                          const QVector<TBizonylatAFARecord> &vats, TMemSzamlaTukor &chart);

// Whether a voucher of the key is stored.
bool VoucherKeyStored(int year, const QString &journal, const QString &number);
// The stored voucher of the journal and year whose document number (SZAMLASZAM) is `document`:
// its number, empty when none.
QString VoucherOfDocument(int year, const QString &journal, const QString &document);
// A run's answers about filed VAT returns. A run a user watches looks over its whole file
// before its first record is stored (each record taken as far as its voucher's header, with
// nothing written, logged or asked for: Surveying() is true then) and asks one question naming
// every filed return its vouchers reach; the records then go in under that answer, the rest of
// the file whatever it was. A return not named then (filed meanwhile on another desk) is
// refused, not asked about. A run nobody watches asks nothing and refuses a filed period.
class TImportFiledPeriods {
public:
    explicit TImportFiledPeriods(const TImportOptions &options);
    bool Surveying() const { return m_surveying; }
    // Where a record's voucher is about to be written: in the survey its header is noted and
    // false returned (the record goes no further); in the import whether it may be written,
    // the run's consent set on the voucher (its write refuses what the consent did not
    // accept). False with Declined() naming the return for the log.
    bool Admit(TBizonylat &voucher, const TBizonylatFejRecord &header, TImportBatch &batch);
    const QString &Declined() const { return m_consent.Declined(); }
    // The survey's bounds (ImportRecordsOfFile's): the question is asked at its end.
    void BeginSurvey();
    void EndSurvey();

private:
    TFiledPeriodConsent m_consent;
    bool m_surveying = false;
    QList<TBizonylatFejRecord> m_reached;                 // one header of each pair of dates met
    QSet<std::pair<qint64, qint64>> m_reachedDates;      // performance and VAT date (Julian days)
};
// Why a quiet voucher write failed, as a log line says it: the message of the refusal with its
// detail, or the database's reason.
QString VoucherWriteFailureText(const TBizonylat &voucher);
// The log line of an automatic number the journal did not give (TakeJournalSerialNumber's
// reason): a journal row another user has in edit says so, a company open read-only or a
// failed write says the program's message of it; `journal` names the journal in brackets.
QString NumberRefusalText(const TWriteResult &reason, const QString &journal);
// Appends the partner to the partner table (inside the caller's write); false when refused.
bool AppendImportedPartner(const TPartnerRecord &partner, QString *error = nullptr);
// The next free automatic partner code; "PARTNER" stands in for an empty company prefix.
QString NextImportedPartnerCode();

// The partner table's row matching the candidate (FindMatchingPartner): 1 when found and read
// into `partner`, 0 when none matches, -1 when the row found cannot be read (`why` tells).
int ReadMatchingPartner(const TPartnerRecord &candidate, TPartnerRecord &partner, QString &why);

enum class TRecordOutcome { Stored, Refused, Failed };

// One record's writes as a savepoint of the batch's open group (opened when needed): `work`
// returns false with `why` set to refuse the record, which undoes everything it wrote. Stored,
// Refused, or Failed when the database itself refused (`why` then holds its reason).
TRecordOutcome RunRecordWrite(TImportBatch &batch, const std::function<bool(QString &why)> &work, QString &why);

// Every record of an exchange file, tag by tag in the order of ExchangeFileTags (the records of
// the invoice tag with their sub-block tags kept), handed to `importRecord` as soon as it is read
// with the reader holding it (its index, 0) and, for a record that must not be stored (the file
// ends inside it, or a field of it is cut inside its value), the refusal's text; `importRecord`
// refuses such a record with its own log line. The file is read through once before the first
// record: a damaged file (a line no exchange file holds) is refused whole, nothing stored. The
// batch is committed at the end; the run's counts come from the outcomes and the commits.
// With options.showProgress the progress window follows the passes and Esc stops the run
// between records; pending events run at most every 100 ms so the screen stays painted.
// With `filed`, a run a user watches first surveys every record through `importRecord` (see
// TImportFiledPeriods) and asks its one filed-period question before the first is stored.
TImportRun ImportRecordsOfFile(const QString &path, TImportLog &log, TImportBatch &batch, const TImportOptions &options,
                               const std::function<TRecordOutcome(TXMLWrapper &reader, int index, const QString &damage)> &importRecord,
                               TImportFiledPeriods *filed = nullptr);

// Reads the exchange file through (TXMLWrapper::CheckFile with `reader`) before anything of it is
// stored: false, its reason logged naming the line, when it is damaged or cannot be read one
// sure way. A file that reads two ways with neither plainly its text is shown to the user of an
// attended run (its first line that differs, in both readings, to choose through the program's
// question; the choice is logged and left in reader.ChosenReading, bound to the file asked
// about, for the run's passes) and refused in an unattended run. A file written anew while the
// question stood is decided on its own: read its one sure way (the log says the answer went
// unused), or asked about again. A read that the reader's Stop ended answers false and logs
// nothing (reader.Stopped(); the caller says what a stop leaves).
bool ReadThroughExchangeFile(TXMLWrapper &reader, const QString &path, TImportLog &log, bool unattended);

// The log's two closing lines: the counts, then "( path )". The count line of a file that could
// not be read says that nothing came over, that of an empty file that it holds no record;
// after Esc it says that it counts only the records read before the stop.
void AddRunCountLines(TImportLog &log, const TImportRun &run, const QString &path);

// The line of a file that ends early (its outermost element is never closed again, also when it
// is cut exactly between two records): only its closed records can come over, the file stays.
QString FileEndMissingLine();
// The line of a file that holds no record at all (empty, a byte-order mark or the XML
// declaration alone); it said nothing, so it stays where it is.
QString NoRecordLine();

// The records of one exchange file of the source into the open company. Nothing is moved or
// deleted here. A user whose rights do not allow imports is refused (9905) and nothing is read.
TImportRun ImportExchangeFile(TImportSource source, const QString &path, TImportLog &log,
                              const TImportOptions &options);

// Moves the file into the "Archiv" folder beside it, under its name with the time of the move
// ("Feladas_20240304_101500.xml"); the name is made unique. The new path, or empty (the file
// left where it was, *error telling why) when it cannot be moved. Only a plain file is moved;
// with `read` (the run's stamp of the file it read) only that very file, unchanged: a file the
// sibling program wrote anew meanwhile holds records no run has read, and stays for the next.
QString ArchiveExchangeFile(const QString &path, QString *error = nullptr, const TXMLWrapper::FileStamp *read = nullptr);

// The import of the cash-desk exchange file that the macro socket requests: no dialog, no
// question. The run's lines are added to the company's import log (ImportLog.pdb), the file
// is archived after a clean run and kept otherwise. When the file is there, a user whose rights
// do not allow imports is refused (9905) before anything is read or logged.
struct TUnattendedImportSummary {
    bool ran = false;          // a company was open and the exchange file was there
    bool refused = false;      // the current user may not import
    QString path;              // the exchange file read
    TImportRun run;
    QString archivedTo;        // where the file went after a clean run (empty: kept)
    QVector<TImportLogLine> lines;   // the lines this run logged
};
TUnattendedImportSummary RunCashDeskImportUnattended();

} // namespace service
