/*
 * Gives four tables their cleared record and their field list, which the shared Read and Write of
 * TRecordClass walk by column position. Three classes add nothing more. TAtvezetesek overrides
 * both methods, numbering new rows itself inside a transaction. Its voucher and period methods put
 * a temporary filter on the dataset they were given, act on the match and then clear it, so a
 * filter set earlier by the caller does not survive them.
 */
#include "data/records/voucherrecords.h"

#include "data/storage/filter.h"
#include "platform/dates.h"

using mvdata::Filter;
using mvdata::FilterOp;

// ---- TBizonylatFejek ------------------------------------------------------------------------

TBizonylatFejek::TBizonylatFejek(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("BizonylatFej")) {}

void TBizonylatFejek::ClearRecord(TBizonylatFejRecord &rec)
{
    rec = TBizonylatFejRecord();
    // A default-made QDate is invalid, so the date fields get the empty date explicitly.
    const QDate empty = mv::nullDate();
    rec.BIZONYKELT = rec.TELJESKELT = rec.AFADATUM = rec.FIZETHATAR = empty;
    rec.LEZARAS = rec.AFAZARAS = rec.ROGZITES = rec.LASTDATUM = empty;
    rec.DEVIZANEM = QStringLiteral("HUF");
}

// The constructor passes no record order, so these calls must follow the table's own column order:
// each v() takes the next position, and two swapped fields of one type would silently use each
// other's column.
template <class V> void TBizonylatFejek::fields(V &v)
{
    v(rec.EV); v(rec.NAPLOJEL); v(rec.BIZONYSZAM); v(rec.SZAMLASZAM); v(rec.BIZONYKELT);
    v(rec.TELJESKELT); v(rec.AFADATUM); v(rec.FIZETHATAR); v(rec.FIZETESMOD); v(rec.PARTNER);
    v(rec.PART_TELEP); v(rec.DEVIZANEM); v(rec.MEGJEGYZ); v(rec.EGYEN_NYIT); v(rec.EGYEN_ZAR);
    v(rec.FIZETENDO); v(rec.AFABRUTTO); v(rec.AFANETTO); v(rec.AFAOSSZEG); v(rec.LEZARAS);
    v(rec.AFAZARAS); v(rec.IRANY); v(rec.STORNO); v(rec.AUTOMATA);
    // The signed 16-bit word: the EU-rules bit (0x8000) reads as a negative value, which the
    // queries test for, and bit tests on the column still work.
    v(rec.STATUSZ);
    v(rec.LASTUSER); v(rec.ROGZITES); v(rec.LASTDATUM); v(rec.SOROK_KONT); v(rec.SOROK_AFA);
}


// ---- TBizonylatTetelek ----------------------------------------------------------------------

TBizonylatTetelek::TBizonylatTetelek(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("BizonylatTetelek")) {}

void TBizonylatTetelek::ClearRecord(TBizonylatTetelRecord &rec)
{
    rec = TBizonylatTetelRecord();
    rec.DEVIZANEM = QStringLiteral("HUF");
    rec.DEVIZANEM2 = QStringLiteral("HUF");
    // A rate of 1 matches the HUF default: one unit counts as one forint.
    rec.ARFOLYAM = Money::fromInt(1);
    rec.IRANY = true;
}

template <class V> void TBizonylatTetelek::fields(V &v)
{
    v(rec.EV); v(rec.NAPLOJEL); v(rec.BIZONYSZAM); v(rec.TETELSORSZ); v(rec.KAPCSEV);
    v(rec.KAPCSNAPLO); v(rec.KAPCSBIZSZ); v(rec.TARTOZIK); v(rec.KOVETEL); v(rec.FORINTOSSZ);
    v(rec.DEVIZAOSSZ); v(rec.DEVIZANEM); v(rec.DEVIZAOSZ2); v(rec.DEVIZANEM2); v(rec.ARFOLYAM);
    v(rec.SZOVEG); v(rec.KTSGVISELO); v(rec.PARTNER); v(rec.TELEPHELY); v(rec.FUGGOTETEL); v(rec.IRANY);
}


// ---- TBizonylatAFAk -------------------------------------------------------------------------

TBizonylatAFAk::TBizonylatAFAk(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("BizonylatAFAK")) {}

void TBizonylatAFAk::ClearRecord(TBizonylatAFARecord &rec)
{
    rec = TBizonylatAFARecord();
    rec.TELJESKELT = rec.AFADATUM = mv::nullDate();
}

template <class V> void TBizonylatAFAk::fields(V &v)
{
    v(rec.EV); v(rec.NAPLOJEL); v(rec.BIZONYSZAM); v(rec.SZAMLASZAM); v(rec.TETELSORSZ);
    v(rec.TELJESKELT); v(rec.AFADATUM); v(rec.AFATIPUS); v(rec.AFABEVSOR); v(rec.AFA_SZAZ);
    v(rec.BRUTTO); v(rec.NETTO); v(rec.AFAOSSZEG); v(rec.DEVBRUTTO); v(rec.DEVNETTO); v(rec.DEVAFAOSSZ);
}


// ---- TAtvezetesek ---------------------------------------------------------------------------

TAtvezetesek::TAtvezetesek(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("Atvezetesek")) {}

void TAtvezetesek::ClearRecord(TAtvezetesRecord &rec)
{
    rec = TAtvezetesRecord();
    // The empty date here is schema::zeroDate(), unlike in the classes above; Read falls back to
    // the same value for an unreadable date.
    rec.DATUM = rec.KELTDATUM = rec.TDATUM1 = rec.TDATUM2 = schema::zeroDate();
}

// The filters below look up widths by position in this list, counted from 0: AKOD is 3, NAPLOJEL
// 6, BIZONYSZAM 7. A column inserted ahead of them shifts those numbers.
template <class V> void TAtvezetesek::fields(V &v)
{
    v(rec.KOD); v(rec.DATUM); v(rec.USERNAME); v(rec.AKOD); v(rec.ASZOVEG); v(rec.EV);
    v(rec.NAPLOJEL); v(rec.BIZONYSZAM); v(rec.KELTDATUM); v(rec.SZUROEV); v(rec.HONAP1);
    v(rec.HONAP2); v(rec.TDATUM1); v(rec.TDATUM2); v(rec.NYOMTATAS); v(rec.STORNO);
}

bool TAtvezetesek::Read() { return readFields(*this, schema::zeroDate()); }

bool TAtvezetesek::Write(bool inPlace)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    mvdata::CompanyDatabase *db = m_dataSet->database();
    // The serial is taken and the row stored in one write transaction, so two sessions
    // appending at the same time never get the same KOD.
    mvdata::Transaction transaction(*db);
    if (!transaction.isActive())
        return false;
    // Puts the row into edit state if it is not there yet; SetStornoByVoucher relies on this, as
    // it calls Write(true) straight after Read.
    if (inPlace && m_dataSet->state() != mvdata::DataSetState::Edit && !m_dataSet->edit())
        return false;
    if (!inPlace) {
        bool ok = false;
        const QVariant max = db->scalar(
            QStringLiteral("SELECT MAX(KOD) FROM ") + mvdata::CompanyDatabase::qualifiedName(*tableDefinition()),
            {}, &ok);
        if (!ok)
            return false;
        // MAX over an empty table is NULL, which converts to 0, so the first row gets 1; after a
        // highest KOD of 41 the next is 42. Any KOD the caller put in rec is replaced.
        rec.KOD = int32_t(max.toLongLong() + 1);
    }
    // The register's writes never make Flush re-read the table.
    if (!writeFields(*this, inPlace, false))
        return false;
    return transaction.commit();
}

// On success the filter stays set and the matching row is current, so the caller can work on it
// and must clear the filter itself. No match, or more than one, gives false. The texts are cut to
// column width because stored values were cut on writing.
bool TAtvezetesek::filterOneVoucher(int year, const QString &journal, const QString &number)
{
    m_dataSet->setFilter(Filter::eq(QStringLiteral("EV"), year)
                         && Filter::eq(QStringLiteral("NAPLOJEL"), journal.left(widthAt(6)))
                         && Filter::eq(QStringLiteral("BIZONYSZAM"), number.left(widthAt(7))));
    m_dataSet->setFiltered(true);
    return m_dataSet->recordCount() == 1 && m_dataSet->first();
}

bool TAtvezetesek::SetStornoByVoucher(int year, const QString &journal, const QString &number, bool storno)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    bool done = false;
    // Read must come first: Write stores every column, so the row would otherwise take over
    // whatever rec held before.
    if (filterOneVoucher(year, journal, number) && Read()) {
        rec.STORNO = storno;
        done = Write(true);
        if (!done)
            m_dataSet->cancel();
    }
    m_dataSet->clearFilter();
    return done;
}

bool TAtvezetesek::DeleteByVoucher(int year, const QString &journal, const QString &number)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    // The one row of the voucher's key, read inside the caller's write, goes as read there.
    const bool done = filterOneVoucher(year, journal, number) && m_dataSet->remove(m_dataSet->rowState());
    m_dataSet->clearFilter();
    return done;
}

// Two periods overlap when each starts no later than the other ends. A stored 1-31 March matches a
// query for 31 March-30 April, as both include 31 March.
bool TAtvezetesek::ExistsForPeriod(const QString &code, int year, const QDate &dateFrom, const QDate &dateTo)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    // A stored period [TDATUM1, TDATUM2] shares a day with [dateFrom, dateTo].
    m_dataSet->setFilter(Filter::eq(QStringLiteral("SZUROEV"), year)
                         && Filter::eq(QStringLiteral("AKOD"), code.left(widthAt(3)))
                         && Filter::where(QStringLiteral("TDATUM1"), FilterOp::Le, dateTo)
                         && Filter::where(QStringLiteral("TDATUM2"), FilterOp::Ge, dateFrom));
    m_dataSet->setFiltered(true);
    const bool found = !m_dataSet->isEmpty();
    m_dataSet->clearFilter();
    return found;
}

// Each record class's shared body, made here where its fields() is defined.
template class TRecordClass<TBizonylatFejek, TBizonylatFejRecord>;
template class TRecordClass<TBizonylatTetelek, TBizonylatTetelRecord>;
template class TRecordClass<TBizonylatAFAk, TBizonylatAFARecord>;
// Still needed although Read and Write are overridden: the constructor and Clear come from the
// shared body.
template class TRecordClass<TAtvezetesek, TAtvezetesRecord>;
