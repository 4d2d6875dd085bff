#include "data/bizonylat.h"
#include "data/evadatok.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/schema.h"
#include "data/storage/leases.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <array>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace mvdata;

namespace {

Filter keyFilter(int year, const QString &journal, const QString &number)
{
    return Filter::eq(QStringLiteral("EV"), year) && Filter::eq(QStringLiteral("NAPLOJEL"), journal)
           && Filter::eq(QStringLiteral("BIZONYSZAM"), number);
}

} // namespace

void MarkEuVatRules(TBizonylatFejRecord &Header)
{
    if (CompanyYearRules().IsEuVatRegime(Header.AFADATUM)) Header.STATUSZ = int16_t(Header.STATUSZ | voucherstatus::EuVatRules);
    else Header.STATUSZ = int16_t(Header.STATUSZ & ~voucherstatus::EuVatRules);
}

QString VoucherKeyText(int Year, const QString &Journal, const QString &Number)
{
    // One text made to its size (every stored voucher's note names its key).
    const QString year = QString::number(Year);
    QString key;
    key.reserve(year.size() + Journal.size() + Number.size() + 2);
    key.append(year).append(u'|').append(Journal).append(u'|').append(Number);
    return key;
}

QDate PeriodLockedDate(const TBizonylatFejRecord &Header, int JournalKind)
{
    const bool invoiceLike = JournalKind == 0 || JournalKind == 1 || JournalKind == 6;
    return invoiceLike ? Header.TELJESKELT : Header.BIZONYKELT;
}

namespace {

// What tells one version of a file from another: on Unix the inode of the entry itself (a
// replaced file is a new one, and so is a link put in its place, whatever it leads to) with the
// change time to the nanosecond and the size. Compared on every store, so it is a plain value
// (no text made).
struct FileVersion {
    qint64 inode = -1, seconds = 0, nanoseconds = 0, size = -1;
    bool operator==(const FileVersion &) const = default;
};

FileVersion fileVersion(const QString &path)
{
    FileVersion v;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return v;
    v.inode = qint64(st.st_ino);
    v.seconds = qint64(st.st_mtim.tv_sec);
    v.nanoseconds = qint64(st.st_mtim.tv_nsec);
    v.size = qint64(st.st_size);
#else
    const QFileInfo info(path);
    if (!info.exists()) return v;
    v.inode = 0;
    v.seconds = info.lastModified().toMSecsSinceEpoch();
    v.size = info.size();
#endif
    return v;
}

} // namespace

TMonthLockRefusal MonthLockRefusal(const QString &Folder, const QDate &Date)
{
    if (!Date.isValid()) return {};
    // Every store asks, so the years read are kept until the file changes (another user
    // closing a month rewrites it). A file that could not be read is not kept: it is asked
    // again, and refuses until it can be read.
    struct Cached {
        FileVersion version;
        QHash<int, TIdoszakZarasRecord> years;
    };
    static QMutex mutex;
    static QHash<QString, Cached> cache;
    TIdoszakZarasok locks(Folder);
    const QString path = locks.filePath();
    const FileVersion version = fileVersion(path);
    QMutexLocker lock(&mutex);
    Cached &c = cache[path];
    if (version != c.version) c = Cached{version, {}};
    auto it = c.years.constFind(Date.year());
    if (it == c.years.constEnd()) {
        if (!locks.Load(Date.year())) return {9007, QStringLiteral("(%1)").arg(locks.ErrorText()), Date.month()};
        it = c.years.insert(Date.year(), locks.Rec);
    }
    if (!it->Closed[size_t(Date.month() - 1)]) return {};
    return {3151, QStringLiteral("( %1. hónap )").arg(Date.month()), Date.month()};
}

bool IsMonthClosed(const QString &Folder, const QDate &Date)
{
    return bool(MonthLockRefusal(Folder, Date));
}

// ---- line buffers ------------------------------------------------------------------------------

template <class Storage, class Line>
bool TLineBuffer<Storage, Line>::Add(const Line &line)
{
    if (m_lines.size() >= MaxLines) return false;
    m_lines.append(line);
    return true;
}

template <class Storage, class Line>
bool TLineBuffer<Storage, Line>::Insert(const Line &line, int Index)
{
    if (m_lines.size() >= MaxLines) return false;
    if (Index < 0 || Index >= m_lines.size()) m_lines.append(line);
    else m_lines.insert(Index, line);
    return true;
}

template <class Storage, class Line>
void TLineBuffer<Storage, Line>::Get(int Index, Line &line) const
{
    if (Index >= 0 && Index < m_lines.size()) line = m_lines[Index];
    else Storage::ClearRecord(line);
}

template <class Storage, class Line>
Line TLineBuffer<Storage, Line>::Get(int Index) const
{
    Line line;
    Get(Index, line);
    return line;
}

template <class Storage, class Line>
void TLineBuffer<Storage, Line>::Put(int Index, const Line &line)
{
    if (Index >= 0 && Index < m_lines.size()) m_lines[Index] = line;
}

template <class Storage, class Line>
bool TLineBuffer<Storage, Line>::Load(int Year, const QString &Journal, const QString &Number)
{
    m_lines.clear();
    TDGear *gear = DGear();
    return gear && gear->isOpen() && Load(gear->database(), Year, Journal, Number);
}

template <class Storage, class Line>
bool TLineBuffer<Storage, Line>::Load(CompanyDatabase &db, int Year, const QString &Journal, const QString &Number)
{
    m_lines.clear();
    if (!db.isOpen()) return false;
    Query query(&db);
    Storage record(&query);
    // The voucher's lines in the order of the line table's voucher index.
    query.setSql(QStringLiteral("SELECT * FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? ORDER BY TETELSORSZ, rowid")
                     .arg(CompanyDatabase::qualifiedName(*record.tableDefinition())),
                 {Year, Journal, Number});
    if (!query.open()) return false;
    for (bool more = query.hasCurrentRow(); more; more = query.next())
        if (record.Read()) m_lines.append(record.rec);
    return true;
}

template class TLineBuffer<TBizonylatAFAk, TBizonylatAFARecord>;
template class TLineBuffer<TBizonylatTetelek, TBizonylatTetelRecord>;

// ---- the voucher -------------------------------------------------------------------------------

TBizonylat::TBizonylat(Table *HeaderTable, Table *VatTable, Table *ItemTable)
    : m_headerTable(HeaderTable), m_vatTable(VatTable), m_itemTable(ItemTable)
{
    Clear();
}

void TBizonylat::Clear()
{
    m_vatLines.Clear();
    m_postingLines.Clear();
    TBizonylatFejek::ClearRecord(m_header);
    TNaplok::ClearRecord(m_journal);
    TPartner::ClearRecord(m_partner);
    TDevizak::ClearRecord(m_currency);
}

void TBizonylat::SetHeader(const TBizonylatFejRecord &Rec)
{
    m_header = Rec;
    if (m_header.STATUSZ & voucherstatus::SelfAssessed) m_header.AFABRUTTO = m_header.AFANETTO = m_header.AFAOSSZEG = Money();
}

void TBizonylat::SetJournal(const TNaploRecord &Rec)
{
    m_journal = Rec;
    m_header.EV = Rec.EV;
    m_header.NAPLOJEL = Rec.NAPLOJEL;
}

void TBizonylat::SetVatLines(const TAFAKepBuffer &Buffer)
{
    m_vatLines.Clear();
    m_header.AFABRUTTO = m_header.AFANETTO = m_header.AFAOSSZEG = Money();
    const bool selfAssessed = m_header.STATUSZ & voucherstatus::SelfAssessed;
    for (TBizonylatAFARecord line : Buffer.lines()) {
        if (line.BRUTTO.isZero() && line.NETTO.isZero() && line.AFAOSSZEG.isZero()) continue;
        line.AFADATUM = m_header.AFADATUM;
        m_vatLines.Add(line);
        if (!selfAssessed) {
            m_header.AFABRUTTO += line.BRUTTO;
            m_header.AFANETTO += line.NETTO;
            m_header.AFAOSSZEG += line.AFAOSSZEG;
        }
    }
}

void TBizonylat::SetPostingLines(const TKontirBuffer &Buffer)
{
    static const QString huf = QStringLiteral("HUF");
    m_postingLines.Clear();
    for (TBizonylatTetelRecord line : Buffer.lines()) {
        if (line.FORINTOSSZ.isZero() && line.DEVIZAOSSZ.isZero()) continue;
        if (line.DEVIZANEM == huf) line.DEVIZAOSSZ = line.FORINTOSSZ;
        if (line.DEVIZANEM2 == huf) line.DEVIZAOSZ2 = line.FORINTOSSZ;
        m_postingLines.Add(line);
    }
}

bool TBizonylat::tablesGiven() const { return m_headerTable && m_vatTable && m_itemTable; }

bool TBizonylat::refuseClosedMonth(TWriteResult &result, const TBizonylatFejRecord &header, const TNaploRecord *journal)
{
    const QString &folder = lockFolder();
    // Which of the two dates counts depends on the journal kind, looked up only when one of
    // them lies in a closed month (as a rule neither does). Two dates of one month ask the
    // locks once.
    const bool byVoucherDate = IsMonthClosed(folder, header.BIZONYKELT);
    const bool sameMonth = header.BIZONYKELT.isValid() && header.TELJESKELT.isValid()
                           && header.BIZONYKELT.year() == header.TELJESKELT.year()
                           && header.BIZONYKELT.month() == header.TELJESKELT.month();
    if (!byVoucherDate && (sameMonth || !IsMonthClosed(folder, header.TELJESKELT))) return false;
    int kind = journal && !journal->NAPLOJEL.isEmpty() ? journal->KEPTIPUS : -1;
    if (kind < 0) {
        const QString sql = QStringLiteral("SELECT KEPTIPUS FROM %1 WHERE EV=? AND NAPLOJEL=?")
                                .arg(CompanyDatabase::qualifiedName(*schema::table(QStringLiteral("Naplok"))));
        const QVariant stored = database().scalar(sql, {header.EV, header.NAPLOJEL});
        kind = stored.isValid() ? stored.toInt() : -1;
    }
    // Without a journal either date in a closed month refuses.
    const QDate date = kind >= 0 ? PeriodLockedDate(header, kind) : byVoucherDate ? header.BIZONYKELT : header.TELJESKELT;
    const TMonthLockRefusal refusal = MonthLockRefusal(folder, date);
    if (!refusal) return false;
    result.failure = TWriteFailure::PeriodClosed;
    m_refusalMessage = refusal.message;
    m_refusalDetail = refusal.detail;
    return true;
}

const QString &TBizonylat::lockFolder()
{
    // The company's folder relative to the data root, worked out again only when the
    // database was opened anew or the data root moved.
    const CompanyDatabase &db = database();
    const QString root = DataRootPath();
    if (&db != m_lockFolderDb || db.generation() != m_lockFolderGeneration || root != m_lockFolderRoot) {
        m_lockFolder = QDir(root).relativeFilePath(db.companyFolder());
        m_lockFolderDb = &db;
        m_lockFolderGeneration = db.generation();
        m_lockFolderRoot = root;
    }
    return m_lockFolder;
}

bool TBizonylat::storedVoucherMayChange(TWriteResult &result, int Year, const QString &Journal, const QString &Number,
                                        bool deleting, bool reversing)
{
    TBizonylatFejRecord stored;
    bool found = false;
    return readStored(result, Year, Journal, Number, stored, found)
           && storedVoucherMayChange(result, found ? &stored : nullptr, deleting, reversing);
}

bool TBizonylat::storedVoucherMayChange(TWriteResult &result, const TBizonylatFejRecord *Stored, bool deleting, bool reversing)
{
    // A key with no stored header has nothing the locks protect.
    if (!Stored) return true;
    const TBizonylatFejRecord &stored = *Stored;
    if (!mv::isNullDate(stored.LEZARAS)) {
        result.failure = TWriteFailure::VoucherLocked;
        m_refusalMessage = reversing ? 2015 : deleting ? 2034 : 2014;
        m_refusalDetail = QStringLiteral("(Lezárva : %1 )").arg(DateToDottedText(stored.LEZARAS));
        return false;
    }
    return !refuseClosedMonth(result, stored, nullptr);
}

bool TBizonylat::newVoucherMayBeStored(TWriteResult &result)
{
    // The journal record set on the voucher decides its key, and so its kind.
    return !refuseClosedMonth(result, m_header, &m_journal);
}

bool TBizonylat::readStored(TWriteResult &result, int Year, const QString &Journal, const QString &Number,
                            TBizonylatFejRecord &Rec, bool &Found, RowState *State)
{
    Found = false;
    if (State) *State = RowState();
    Query query(&database());
    TBizonylatFejek stored(&query);
    // The row id first, under a name no column has: the record reads the columns by name.
    static const QString sql = QStringLiteral("SELECT rowid AS MV_ROWID, * FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                                   .arg(CompanyDatabase::qualifiedName(*stored.tableDefinition()));
    query.setSql(sql, {Year, Journal, Number});
    if (!query.open()) {
        result.fail(query.lastError());
        return false;
    }
    if (query.hasCurrentRow() && stored.Read()) {
        Rec = stored.rec;
        Found = true;
        if (State) {
            State->rowId = query.cell(0).integer;
            State->values.resize(query.fieldCount() - 1);
            for (int i = 1; i < query.fieldCount(); ++i) State->values[i - 1] = query.cell(i);
        }
    }
    return true;
}

TBizonylatFejRecord TBizonylat::headerToStore() const
{
    TBizonylatFejRecord h = m_header;
    if (!m_journal.NAPLOJEL.isEmpty()) {
        h.EV = m_journal.EV;
        h.NAPLOJEL = m_journal.NAPLOJEL;
    }
    return h;
}

bool TBizonylat::filedQuestionPossible()
{
    if (!tablesGiven()) return false;
    CompanyDatabase &db = database();
    // Never a question while the database is held: inside an enclosing write the write itself
    // decides by what was accepted before it began.
    if (!db.isOpen() || db.transactionDepth() > 0) return false;
    // A company opened read-only refuses the write itself, with its one message: asking first
    // would have the user answer a question whose Yes changes nothing.
    if (RefuseReadOnlyCompany(db, true)) return false;
    // Nobody to ask: the write refuses a filed period.
    return m_consent || !m_quiet;
}

bool TBizonylat::confirmFiled(const QList<TBizonylatFejRecord> &Headers)
{
    if (Headers.isEmpty() || !filedQuestionPossible()) return true;
    CompanyDatabase &db = database();
    TFiledPeriodConsent *consent = m_consent;
    if (!consent) {
        m_ownConsent.ForgetRefusals();
        consent = &m_ownConsent;
    }
    if (consent->Confirm(db, Headers)) return true;
    // The user said No (or nobody watches the run): nothing is written, nothing more is said.
    m_result = TWriteResult();
    m_result.failure = TWriteFailure::FiledPeriod;
    m_refusalMessage = 0;
    m_refusalDetail = consent->Declined();
    return false;
}

bool TBizonylat::ConfirmFiledPeriods() { return confirmFiled({headerToStore()}); }

bool TBizonylat::refuseFiledPeriod(TWriteResult &result, const TBizonylatFejRecord &Header)
{
    const TFiledPeriodConsent &consent = m_consent ? *m_consent : m_ownConsent;
    const QString why = consent.RefusalFor(database(), Header);
    if (why.isEmpty()) return false;
    result.failure = TWriteFailure::FiledPeriod;
    m_refusalMessage = 0;
    m_refusalDetail = why + QStringLiteral(" (Bizonylat: %1)").arg(VoucherKeyText(Header.EV, Header.NAPLOJEL, Header.BIZONYSZAM));
    return true;
}

bool TBizonylat::refersToLiveOnly(const TBizonylatFejRecord &Header)
{
    // A reversed voucher settles nothing. A period-end run's own voucher is worked out from the
    // books as they stand: it may take back what an earlier run posted against an invoice that
    // books kept before this rule hold reversed, and refusing it would leave that posting standing.
    return !Header.STORNO && Header.AUTOMATA == 0;
}

bool TBizonylat::refuseReferences(TWriteResult &result, int Year, const QString &Journal, const QString &Number, bool Ends,
                                  bool MissingCounts)
{
    const QString why = VoucherReferenceConflict(database(), Year, Journal, Number, Ends, nullptr, MissingCounts);
    if (why.isEmpty()) return false;
    result.failure = TWriteFailure::Referenced;
    m_refusalMessage = 2027;
    m_refusalDetail = why;
    return true;
}

QString TBizonylat::LastRefusalText() const
{
    if (m_refusalMessage != 0) {
        QString text = mv::MessageCatalogue::text(m_refusalMessage);
        if (!m_refusalDetail.trimmed().isEmpty()) text += u' ' + m_refusalDetail.trimmed();
        return text;
    }
    return m_result.failure == TWriteFailure::FiledPeriod ? m_refusalDetail : QString();
}

CompanyDatabase &TBizonylat::database() const { return *m_headerTable->database(); }

bool TBizonylat::Load(bool Full)
{
    Clear();
    m_hasRate = true;
    if (!tablesGiven()) return false;
    {
        TBizonylatFejek head(m_headerTable);
        if (!head.Read()) return false;
        m_header = head.rec;
    }
    CompanyDatabase &db = database();
    const TBizonylatFejRecord &h = m_header;

    // The stored VAT totals are not taken over: they follow the VAT lines.
    bool result = m_vatLines.Load(db, h.EV, h.NAPLOJEL, h.BIZONYSZAM);
    m_header.AFABRUTTO = m_header.AFANETTO = m_header.AFAOSSZEG = Money();
    if (!(m_header.STATUSZ & voucherstatus::SelfAssessed)) {
        for (const TBizonylatAFARecord &line : m_vatLines.lines()) {
            m_header.AFABRUTTO += line.BRUTTO;
            m_header.AFANETTO += line.NETTO;
            m_header.AFAOSSZEG += line.AFAOSSZEG;
        }
    }
    if (result) result = m_postingLines.Load(db, h.EV, h.NAPLOJEL, h.BIZONYSZAM);
    m_header.SOROK_KONT = int16_t(m_postingLines.Count());
    m_header.SOROK_AFA = int16_t(m_vatLines.Count());
    if (!result || !Full) return result;

    // Journal, rate and partner, from the data module's tables when it has them open.
    TDGear *gear = DGear();
    if (gear && gear->DB_Naplok.isActive()) {
        if (!gear->DB_Naplok.locate(QStringLiteral("EV;NAPLOJEL"), {h.EV, h.NAPLOJEL})) return false;
        TNaplok journal(&gear->DB_Naplok);
        journal.rec.EV = h.EV;
        journal.rec.NAPLOJEL = h.NAPLOJEL;
        if (!journal.Read()) return false;
        m_journal = journal.rec;
    } else {
        ReadJournalRecord(h.EV, h.NAPLOJEL, m_journal);
        if (m_journal.NAPLOJEL.isEmpty()) return false;
    }
    m_hasRate = GetRateValidOn(h.DEVIZANEM, m_currency, h.BIZONYKELT);
    // No rate before the currency's first one: the voucher says so instead of taking 1.0000.
    if (!m_hasRate) m_currency = NoRateRecord(h.DEVIZANEM, h.BIZONYKELT);
    if (gear && gear->DB_Partnerek.isActive()) {
        if (gear->DB_Partnerek.locate(QStringLiteral("PARTNER;TELEPHELY"), {h.PARTNER, h.PART_TELEP})) {
            TPartner partner(&gear->DB_Partnerek);
            if (!partner.Read()) return false;
            m_partner = partner.rec;
        }
    } else if (!h.PARTNER.isEmpty()) {
        TPartnerRecord found;
        ReadPartnerRecord(h.PARTNER, h.PART_TELEP, found);
        if (!found.PARTNER.isEmpty()) m_partner = found;
    }
    return true;
}

bool TBizonylat::deleteKey(TWriteOperation &op, TWriteResult &result, int Year, const QString &Journal, const QString &Number,
                           bool keepHeader)
{
    const Filter key = keyFilter(Year, Journal, Number);
    for (Table *t : {m_headerTable, m_vatTable, m_itemTable}) {
        if (keepHeader && t == m_headerTable) continue;
        if (t->deleteWhere(key) < 0) {
            result.fail(t->lastError());
            return false;
        }
    }
    op.note(QStringLiteral("BIZ DEL {%1} <%2>").arg(VoucherKeyText(Year, Journal, Number), CurrentUserName()));
    return true;
}

template <class Storage, class Buffer, class Stamp>
bool TBizonylat::appendLines(TWriteResult &result, Table *table, const Buffer &buffer, const TBizonylatFejRecord &stored, Stamp stamp)
{
    // A voucher always has a row in each line table: an empty buffer is stored as one blank
    // line (the header's count says 0). The lines are numbered from 1 under the stored key.
    auto lines = buffer.lines();
    if (lines.isEmpty()) lines.append(buffer.Get(0));
    Storage record(table);
    int16_t n = 0;
    for (const auto &line : std::as_const(lines)) {
        record.rec = line;
        record.rec.EV = stored.EV;
        record.rec.NAPLOJEL = stored.NAPLOJEL;
        record.rec.BIZONYSZAM = stored.BIZONYSZAM;
        record.rec.TETELSORSZ = ++n;
        stamp(record.rec);
        if (!record.Write(false)) {
            result.fail(table->lastError());
            return false;
        }
    }
    return true;
}

bool TBizonylat::appendVoucher(TWriteOperation &op, TWriteResult &result, qint64 headerRow)
{
    TBizonylatFejek head(m_headerTable);
    head.rec = m_header;
    if (!m_journal.NAPLOJEL.isEmpty()) {
        head.rec.EV = m_journal.EV;
        head.rec.NAPLOJEL = m_journal.NAPLOJEL;
    }
    const QDate today = QDate::currentDate();
    head.rec.SOROK_AFA = int16_t(m_vatLines.Count());
    head.rec.SOROK_KONT = int16_t(m_postingLines.Count());
    head.rec.LASTUSER = CurrentUserName().left(15);
    if (mv::isNullDate(head.rec.ROGZITES)) head.rec.ROGZITES = today;
    head.rec.LASTDATUM = today;
    // A voucher under the EU rules carries their numbering, whoever composed it; a voucher
    // before them keeps the bit its composer gave it (the EU conversion marks such vouchers).
    if (CompanyYearRules().IsEuVatRegime(head.rec.AFADATUM))
        head.rec.STATUSZ = m_header.STATUSZ = int16_t(head.rec.STATUSZ | voucherstatus::EuVatRules);
    if (headerRow) {
        // The stored header of the same key, read under this write's lock, rewritten in place.
        const Bookmark stands{headerRow, {Cell::ofInteger(head.rec.EV), Cell::ofText(head.rec.NAPLOJEL), Cell::ofText(head.rec.BIZONYSZAM)}};
        if (!m_headerTable->gotoBookmark(stands) || !m_headerTable->edit()) {
            result.fail(m_headerTable->lastError());
            return false;
        }
    }
    if (!head.Write(headerRow != 0)) {
        result.fail(m_headerTable->lastError(), true);
        return false;
    }
    const TBizonylatFejRecord &stored = head.rec;

    // VAT lines carry the header's dates; posting lines have none.
    const bool linesStored =
        appendLines<TBizonylatAFAk>(result, m_vatTable, m_vatLines, stored,
                                    [this](TBizonylatAFARecord &l) {
                                        l.AFADATUM = m_header.AFADATUM;
                                        l.TELJESKELT = m_header.TELJESKELT;
                                    })
        && appendLines<TBizonylatTetelek>(result, m_itemTable, m_postingLines, stored, [](TBizonylatTetelRecord &) {});
    if (!linesStored) return false;
    // Made in one pass (every stored voucher sends it).
    op.note(QStringLiteral("BIZ ADD {%1}  T:%2 Á:%3 <%4>")
                .arg(VoucherKeyText(m_header.EV, m_header.NAPLOJEL, m_header.BIZONYSZAM), QString::number(m_header.SOROK_KONT),
                     QString::number(m_header.SOROK_AFA), CurrentUserName()));
    return true;
}

bool TBizonylat::runWrite(int Year, const QString &Journal, const QString &Number, TDataChange change,
                          const std::function<bool(TWriteOperation &, TWriteResult &)> &work, TWriteOperation::Nesting nesting)
{
    m_result = TWriteResult();
    m_refusalMessage = 0;
    m_refusalDetail.clear();
    if (!tablesGiven()) {
        m_result.failure = TWriteFailure::NoTables;
        return false;
    }
    m_result = RunWrite(database(), change, m_headerTable, {m_headerTable, m_vatTable, m_itemTable, m_transferTable}, work, nesting);
    if (m_result.ok()) return true;
    const QString key = VoucherKeyText(Year, Journal, Number);
    // A level below the change (asked when the write opened, or once it read what it changes)
    // is told with the voucher it was refused for.
    if (m_result.failure == TWriteFailure::Rights && m_refusalMessage == 0) {
        m_refusalMessage = WriteFailureMessageNo(TWriteFailure::Rights);
        m_refusalDetail = QStringLiteral("%1 (Bizonylat: %2)").arg(m_result.rightsDetail, key);
    }
    if (!m_quiet && m_refusalMessage != 0) {
        ShowMessageNo(m_refusalMessage, m_refusalDetail);
    } else if (!m_quiet && m_result.failure == TWriteFailure::FiledPeriod) {
        ShowWarning(m_refusalDetail, QStringLiteral("Benyújtott áfa-bevallás"));
    } else if (!m_quiet) {
        ShowWriteFailure(m_result, QStringLiteral("(Bizonylat: %1)").arg(key));
    }
    return false;
}

void ShowVoucherWriteFailure(const TBizonylat &Voucher, const TWriteResult &Result, const QString &RefusalDetail)
{
    const bool refused = Result.failure == TWriteFailure::PeriodClosed || Result.failure == TWriteFailure::VoucherLocked
                         || Result.failure == TWriteFailure::Referenced || Result.failure == TWriteFailure::Rights;
    if (refused && Voucher.LastRefusalMessage() != 0) ShowMessageNo(Voucher.LastRefusalMessage(), Voucher.LastRefusalDetail());
    else if (Result.failure == TWriteFailure::FiledPeriod)
        ShowWarning(Voucher.LastRefusalDetail(), QStringLiteral("Benyújtott áfa-bevallás"));
    else ShowWriteFailure(Result, RefusalDetail);
}

void TBizonylat::afterStore()
{
    // What a store does to the object itself: an empty buffer holds its blank line now.
    if (m_vatLines.Count() == 0) m_vatLines.Add(m_vatLines.Get(0));
    if (m_postingLines.Count() == 0) m_postingLines.Add(m_postingLines.Get(0));
}

bool TBizonylat::Save(TPeriodLocks Locks) { return save(Locks, TWriteOperation::Nesting::Savepoint); }

bool TBizonylat::SaveInEnclosingWrite(TPeriodLocks Locks) { return save(Locks, TWriteOperation::Nesting::JoinEnclosing); }

bool TBizonylat::save(TPeriodLocks Locks, TWriteOperation::Nesting nesting)
{
    const bool honour = Locks == TPeriodLocks::Honour;
    const TBizonylatFejRecord toStore = headerToStore();
    if (!confirmFiled({toStore})) return false;
    // The header goes first: when its key is taken nothing else of the voucher is written.
    // The key the voucher is stored under: its journal's when one is set.
    const bool fromJournal = !m_journal.NAPLOJEL.isEmpty();
    const int year = fromJournal ? m_journal.EV : m_header.EV;
    const QString journal = fromJournal ? m_journal.NAPLOJEL : m_header.NAPLOJEL, number = m_header.BIZONYSZAM;
    const bool ok = runWrite(
        year, journal, number, TDataChange::NewVoucher,
        [&](TWriteOperation &op, TWriteResult &r) {
            if ((honour && !newVoucherMayBeStored(r)) || refuseFiledPeriod(r, toStore) || !appendVoucher(op, r)) return false;
            // A live voucher refers to live ones only; the number is known once it is appended.
            const TBizonylatFejRecord stored = headerToStore();
            return !refersToLiveOnly(stored) || !refuseReferences(r, stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, false, false);
        },
        nesting);
    if (ok) afterStore();
    return ok;
}

bool TBizonylat::SaveReplacing(int OldYear, const QString &OldJournal, const QString &OldNumber, TPeriodLocks Locks)
{
    const bool honour = Locks == TPeriodLocks::Honour;
    const TBizonylatFejRecord toStore = headerToStore();
    {
        TBizonylatFejRecord before;
        bool found = false;
        TWriteResult unread;
        QList<TBizonylatFejRecord> touched{toStore};
        // The stored voucher is read for the question only where one can be asked.
        if (filedQuestionPossible() && readStored(unread, OldYear, OldJournal, OldNumber, before, found) && found)
            touched.prepend(before);
        if (!confirmFiled(touched)) return false;
    }
    const bool ok = runWrite(OldYear, OldJournal, OldNumber, TDataChange::EditVoucher, [&](TWriteOperation &op, TWriteResult &r) {
        // The stored voucher read once under the write lock: the locks and every rule below judge it.
        TBizonylatFejRecord before;
        bool found = false;
        RowState head;
        if (!readStored(r, OldYear, OldJournal, OldNumber, before, found, &head)) return false;
        if (honour && !(storedVoucherMayChange(r, found ? &before : nullptr, false) && newVoucherMayBeStored(r))) return false;
        // An edit that sets or clears the storno mark reverses the voucher, or takes its
        // reversal back: it needs the level of a storno, whoever asks (an import's record too).
        if (found && before.STORNO != toStore.STORNO && !op.alsoMakes(TDataChange::ReverseVoucher, r)) return false;
        // Limited rights change only the vouchers their user changed last: asked of the voucher
        // as stored now, at the level the user has now (it may have been lowered since the edit
        // began).
        if (found && UserRightsLevel() == 1 && before.LASTUSER != CurrentUserName()) {
            r.failure = TWriteFailure::Rights;
            m_refusalMessage = WriteFailureMessageNo(TWriteFailure::Rights);
            m_refusalDetail = QStringLiteral("A bizonylatot utoljára módosította : %1.").arg(before.LASTUSER);
            r.rightsDetail = m_refusalDetail;
            return false;
        }
        if ((found && refuseFiledPeriod(r, before)) || refuseFiledPeriod(r, toStore)) return false;
        // A change that ends the old voucher (another key, or reversed now) must leave no live
        // voucher referring to it; one that takes its reversal back must refer to live ones.
        const bool rekeyed = toStore.EV != OldYear || toStore.NAPLOJEL != OldJournal || toStore.BIZONYSZAM != OldNumber;
        const bool ends = found && (rekeyed || (!before.STORNO && toStore.STORNO));
        if (ends && refuseReferences(r, OldYear, OldJournal, OldNumber, true)) return false;
        // The live voucher an edit or a take-back leaves refers to live ones.
        const bool takenBack = found && before.STORNO && !toStore.STORNO;
        // Under the same key the voucher stays the one stored: its header keeps its row (a row
        // id names one record for its whole life), so another desk that saw it is told it was
        // changed, not deleted and made anew. Its lines are stored anew.
        const qint64 keptHeader = found && !rekeyed ? head.rowId : 0;
        return deleteKey(op, r, OldYear, OldJournal, OldNumber, keptHeader != 0) && appendVoucher(op, r, keptHeader)
               && !((takenBack || refersToLiveOnly(toStore))
                    && refuseReferences(r, toStore.EV, toStore.NAPLOJEL, toStore.BIZONYSZAM, false, false))
               && moveConversionRecord(r, OldYear, OldJournal, OldNumber, toStore.EV, toStore.NAPLOJEL, toStore.BIZONYSZAM);
    });
    if (ok) afterStore();
    return ok;
}

bool TBizonylat::Delete(int Year, const QString &Journal, const QString &Number, TPeriodLocks Locks)
{
    return remove(TDataChange::DeleteVoucher, std::nullopt, nullptr, Year, Journal, Number, Locks);
}

bool TBizonylat::Delete(int Year, const QString &Journal, const QString &Number, const QList<RowState> &Seen, TPeriodLocks Locks)
{
    return remove(TDataChange::DeleteVoucher, std::nullopt, &Seen, Year, Journal, Number, Locks);
}

namespace {
// How a voucher's state read now (storedState: its header's row first, then its lines of two
// tables) stands against the one seen. The header's row names the voucher (an edit under its
// key keeps it; a row id is never given twice), so its row id alone tells a voucher changed
// from one deleted and made anew; the lines' row ids, of other tables, tell nothing of it.
// The voucher as StoredState read it last on this thread, through which tables, with the
// database's change mark taken before and after the read (none kept when they differed).
struct ReadState {
    const Table *headers = nullptr, *vat = nullptr, *items = nullptr;
    int year = 0;
    QString journal, number;
    QList<RowState> state;
    TBizonylatFejRecord header;
    bool found = false;
    CompanyDatabase::ChangeMark mark;
};
ReadState &lastRead()
{
    thread_local ReadState read;
    return read;
}

DataErrorKind voucherStandsAsSeen(const QList<RowState> &seen, const QList<RowState> &now)
{
    if (now == seen) return DataErrorKind::None;
    if (now.isEmpty()) return DataErrorKind::RowGone;
    return !seen.isEmpty() && now.first().rowId == seen.first().rowId ? DataErrorKind::RowChanged : DataErrorKind::RowRemade;
}
} // namespace

QList<RowState> TBizonylat::StoredState(int Year, const QString &Journal, const QString &Number)
{
    ReadState &read = lastRead();
    read = ReadState();
    if (!tablesGiven()) return {};
    // The change marks around the read: alike, nothing was committed meanwhile, so the rows read
    // one statement after another are the voucher as it stood, whole.
    CompanyDatabase &db = database();
    const CompanyDatabase::ChangeMark before = db.changeMark(true);
    TBizonylatFejRecord header;
    bool found = false;
    QList<RowState> state = storedState(Year, Journal, Number, header, found);
    const bool unreadable = state.size() == 1 && state.constFirst().rowId == -1;
    if (!before.isNull() && !state.isEmpty() && !unreadable && db.changeMark(true) == before)
        read = ReadState{m_headerTable, m_vatTable, m_itemTable, Year, Journal, Number, state, header, found, before};
    return state;
}

bool TBizonylat::standsAsRead(const QList<RowState> &Seen, int Year, const QString &Journal, const QString &Number,
                              TBizonylatFejRecord &Header, bool &Found)
{
    // The very state read (the same shared rows, not merely equal ones), of this key, through
    // these tables.
    const ReadState &read = lastRead();
    if (read.mark.isNull() || Seen.isEmpty() || Seen.constData() != read.state.constData() || Seen.size() != read.state.size()
        || read.headers != m_headerTable || read.vat != m_vatTable || read.items != m_itemTable || Year != read.year
        || Journal != read.journal || Number != read.number)
        return false;
    // Nothing committed by another connection and no row changed by this one since the read.
    if (database().changeMark(false) != read.mark) return false;
    Header = read.header;
    Found = read.found;
    return true;
}

QList<RowState> TBizonylat::storedState(int Year, const QString &Journal, const QString &Number, TBizonylatFejRecord &Header,
                                        bool &Found)
{
    Found = false;
    if (!tablesGiven()) return {};
    // Unreadable: a state no stored voucher has, never taken for what was seen.
    const QList<RowState> unreadable{RowState{-1, {}}};
    // The header read once: its row for the state, its record for the rules a write judges.
    RowState head;
    TWriteResult unread;
    if (!readStored(unread, Year, Journal, Number, Header, Found, &head)) return unreadable;
    // The header alone says whether the voucher is there at all.
    if (!Found) return {};
    QList<RowState> state{head};
    const Filter key = keyFilter(Year, Journal, Number);
    for (Table *t : {m_vatTable, m_itemTable}) {
        QList<RowState> rows;
        if (!t->statesWhere(key, rows)) return unreadable;
        state += rows;
    }
    return state;
}

bool TBizonylat::DeleteRunVoucher(TDataChange RunChange, int Kind, int Year, const QString &Journal, const QString &Number,
                                  TPeriodLocks Locks)
{
    return remove(RunChange, Kind, nullptr, Year, Journal, Number, Locks);
}

bool TBizonylat::remove(TDataChange change, std::optional<int> runKind, const QList<RowState> *seen, int Year,
                        const QString &Journal, const QString &Number, TPeriodLocks Locks)
{
    const bool honour = Locks == TPeriodLocks::Honour;
    // The stored voucher is read for the question only where one can be asked.
    if (filedQuestionPossible()) {
        TBizonylatFejRecord before;
        bool found = false;
        TWriteResult unread;
        if (readStored(unread, Year, Journal, Number, before, found) && found && !confirmFiled({before})) return false;
    }
    return runWrite(Year, Journal, Number, change, [&](TWriteOperation &op, TWriteResult &r) {
        // The stored voucher read once under the write lock: the locks and every rule below judge
        // its header. A user's delete goes only while the voucher stands as he was asked about it.
        TBizonylatFejRecord before;
        bool found = false;
        if (!seen) {
            if (!readStored(r, Year, Journal, Number, before, found)) return false;
        } else if (!standsAsRead(*seen, Year, Journal, Number, before, found)) {
            // Written since the state the user saw was read (or that state is not known to this
            // object): the voucher is read again and compared.
            if (const QList<RowState> now = storedState(Year, Journal, Number, before, found); now != *seen) {
                r.failure = TWriteFailure::Changed;
                m_refusalMessage = 9005;
                m_refusalDetail = ChangedSinceQuestionDetail(QStringLiteral("Bizonylat"), VoucherKeyText(Year, Journal, Number),
                                                             voucherStandsAsSeen(*seen, now));
                return false;
            }
        }
        if (honour && !storedVoucherMayChange(r, found ? &before : nullptr, true)) return false;
        // A run replaces what it made itself at its own level; any other voucher under the key
        // (typed by hand, made by another run) is a delete of the user's and asks its level.
        if (found && runKind && before.AUTOMATA != *runKind && !op.alsoMakes(TDataChange::DeleteVoucher, r)) return false;
        if (found && (refuseFiledPeriod(r, before) || refuseReferences(r, Year, Journal, Number, true))) return false;
        if (!deleteKey(op, r, Year, Journal, Number)
            || !moveConversionRecord(r, Year, Journal, Number, 0, QString(), QString()))
            return false;
        if (m_transferTable && m_transferTable->isActive()) {
            TAtvezetesek transfers(m_transferTable);
            if (!transfers.DeleteByVoucher(Year, Journal, Number) && transferFailed(r, Year, Journal, Number)) return false;
        }
        return true;
    });
}

bool TBizonylat::moveConversionRecord(TWriteResult &result, int Year, const QString &Journal, const QString &Number,
                                      int NewYear, const QString &NewJournal, const QString &NewNumber)
{
    // The EU VAT-code conversion keeps a record of the lines it changed under the voucher's key.
    // It goes with the voucher: a deleted voucher's record is dropped (a voucher stored later
    // under the same key was never converted), a re-keyed voucher takes its record along.
    if (Year == NewYear && Journal == NewJournal && Number == NewNumber) return true;
    const QString record = CompanyDatabase::qualifiedName(*schema::table(QStringLiteral("EUKonvSorok")));
    const bool ok = NewJournal.isEmpty()
        ? database().exec(QStringLiteral("DELETE FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?").arg(record),
                          {Year, Journal, Number})
        : database().exec(QStringLiteral("UPDATE %1 SET EV=?, NAPLOJEL=?, BIZONYSZAM=? WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                              .arg(record),
                          {NewYear, NewJournal, NewNumber, Year, Journal, Number});
    if (!ok) result.fail(database().lastError());
    return ok;
}

bool TBizonylat::transferFailed(TWriteResult &result, int Year, const QString &Journal, const QString &Number)
{
    // The transfer record is changed only when exactly one matches: none or several is no
    // failure, a refused write of the one is.
    const QString sql = QStringLiteral("SELECT count(*), max(rowid) FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                            .arg(CompanyDatabase::qualifiedName(*schema::table(QStringLiteral("Atvezetesek"))));
    Query query(&database());
    query.setSql(sql, {Year, Journal, Number});
    if (query.open() && query.hasCurrentRow() && query.value(0).toInt() != 1) return false;
    // The record stays unchanged because another user has it in edit, or the database refused.
    LeaseRegistry *leases = database().leases(QStringLiteral("main"));
    if (query.hasCurrentRow() && leases && leases->heldByOther(QStringLiteral("Atvezetesek"), query.value(1).toLongLong()))
        result.failure = TWriteFailure::Locked;
    else
        result.fail(m_transferTable->lastError().isError() ? m_transferTable->lastError() : database().lastError());
    return true;
}

namespace {
// Why a row could not be put into edit: another user's edit, unless the disk or the share
// failed the write of the lease (told as such, with the company folder).
TWriteResult editRefusal(const Table &table)
{
    TWriteResult r;
    r.fail(table.lastError());
    if (r.failure != TWriteFailure::Io) r.failure = TWriteFailure::Locked;
    return r;
}
} // namespace

bool TBizonylat::ToggleStorno(bool seenStorno, TPeriodLocks Locks) { return toggleStorno(seenStorno, nullptr, Locks); }

bool TBizonylat::ToggleStorno(bool seenStorno, const QList<RowState> &Seen, TPeriodLocks Locks)
{
    return toggleStorno(seenStorno, &Seen, Locks);
}

bool TBizonylat::toggleStorno(bool seenStorno, const QList<RowState> *seen, TPeriodLocks Locks)
{
    m_result = TWriteResult();
    if (!tablesGiven()) {
        m_result.failure = TWriteFailure::NoTables;
        return false;
    }
    TBizonylatFejek current(m_headerTable);
    if (!m_headerTable->isActive() || !current.Read()) {
        m_result.failure = TWriteFailure::NoTables;
        return false;
    }
    const TBizonylatFejRecord stored = current.rec;
    const bool honour = Locks == TPeriodLocks::Honour;
    if (!confirmFiled({stored})) return false;
    const bool ok = runWrite(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, TDataChange::ReverseVoucher, [&](TWriteOperation &op, TWriteResult &r) {
        // The locks are read inside the write, so a lock set meanwhile by another user counts.
        if (honour && !storedVoucherMayChange(r, stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, true, true)) return false;
        // The mark as stored now, read under the write lock: the user decided on the one seen.
        bool read = false;
        const QVariant storedMark = database().scalar(
            QStringLiteral("SELECT STORNO FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                .arg(CompanyDatabase::qualifiedName(*m_headerTable->definition())),
            {stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM}, &read);
        if (!read) {
            r.fail(database().lastError());
            return false;
        }
        if (!storedMark.isValid() || storedMark.toBool() != seenStorno) {
            r.failure = TWriteFailure::Changed;
            m_refusalMessage = 9005;
            m_refusalDetail = QStringLiteral("(Bizonylat: %1 - a kérdés óta egy másik munkahelyen %2; nem változott semmi.)")
                                  .arg(VoucherKeyText(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM),
                                       !storedMark.isValid() ? QStringLiteral("törölték")
                                       : storedMark.toBool() ? QStringLiteral("stornózták")
                                                             : QStringLiteral("visszavették"));
            return false;
        }
        // The whole voucher as the user was asked about it: a change of its lines, or the voucher
        // deleted and stored anew under its key, is not reversed unseen.
        TBizonylatFejRecord asRead;
        bool found = false;
        if (seen && !standsAsRead(*seen, stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, asRead, found)) {
            if (const QList<RowState> now = storedState(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, asRead, found); now != *seen) {
                r.failure = TWriteFailure::Changed;
                m_refusalMessage = 9005;
                m_refusalDetail = ChangedSinceQuestionDetail(QStringLiteral("Bizonylat"),
                                                             VoucherKeyText(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM),
                                                             voucherStandsAsSeen(*seen, now));
                return false;
            }
        }
        if (!m_headerTable->edit()) {
            r = editRefusal(*m_headerTable);
            return false;
        }
        TBizonylatFejek row(m_headerTable);
        if (!row.Read()) {
            r.fail(m_headerTable->lastError());
            return false;
        }
        if (refuseFiledPeriod(r, row.rec)
            || refuseReferences(r, row.rec.EV, row.rec.NAPLOJEL, row.rec.BIZONYSZAM, !seenStorno))
            return false;
        row.rec.STORNO = !seenStorno;
        row.rec.LASTUSER = CurrentUserName().left(15);
        row.rec.LASTDATUM = QDate::currentDate();
        if (!row.Write(true)) {
            r.fail(m_headerTable->lastError());
            return false;
        }
        m_header = row.rec;
        if (m_transferTable && m_transferTable->isActive()) {
            TAtvezetesek transfers(m_transferTable);
            if (!transfers.SetStornoByVoucher(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM, row.rec.STORNO)
                && transferFailed(r, stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM))
                return false;
        }
        op.note(QStringLiteral("BIZ STORNO {%1} <%2>")
                    .arg(VoucherKeyText(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM), CurrentUserName()));
        return true;
    });
    if (m_headerTable->state() == DataSetState::Edit) m_headerTable->cancel();
    return ok;
}

void TBizonylat::ShowBeginEditFailure() const
{
    if (!m_headerTable) return;
    // The user is told which voucher another desk holds.
    TBizonylatFejek row(m_headerTable);
    const QString detail = row.Read() ? QStringLiteral("(Bizonylat: %1)").arg(VoucherKeyText(row.rec.EV, row.rec.NAPLOJEL, row.rec.BIZONYSZAM))
                                      : QString();
    ShowWriteFailure(editRefusal(*m_headerTable), detail);
}

bool TBizonylat::BeginEdit()
{
    if (!m_headerTable) return false;
    if (m_headerTable->state() == DataSetState::Edit) m_headerTable->cancel();
    return m_headerTable->edit();
}

void TBizonylat::CancelEdit()
{
    if (m_headerTable && m_headerTable->isActive()) m_headerTable->releaseLease();
}
