#include "data/records/voucherrecords.h"

#include "data/storage/filter.h"
#include "platform/dates.h"

using mvdata::Filter;
using mvdata::FilterOp;

// ---- TBizonylatFejek ------------------------------------------------------------------------

TBizonylatFejek::TBizonylatFejek(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("BizonylatFej"))
{
    Clear();
}

void TBizonylatFejek::ClearRecord(TBizonylatFejRecord &rec)
{
    rec = TBizonylatFejRecord();
    const QDate empty = mv::nullDate();
    rec.BIZONYKELT = rec.TELJESKELT = rec.AFADATUM = rec.FIZETHATAR = empty;
    rec.LEZARAS = rec.AFAZARAS = rec.ROGZITES = rec.LASTDATUM = empty;
    rec.DEVIZANEM = QStringLiteral("HUF");
}

bool TBizonylatFejek::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.NAPLOJEL = str(c++);
    rec.BIZONYSZAM = str(c++);
    rec.SZAMLASZAM = str(c++);
    rec.BIZONYKELT = date(c++);
    rec.TELJESKELT = date(c++);
    rec.AFADATUM = date(c++);
    rec.FIZETHATAR = date(c++);
    rec.FIZETESMOD = uint8_t(getInt(c++));
    rec.PARTNER = str(c++);
    rec.PART_TELEP = uint8_t(getInt(c++));
    rec.DEVIZANEM = str(c++);
    rec.MEGJEGYZ[0] = str(c++);
    rec.MEGJEGYZ[1] = str(c++);
    rec.EGYEN_NYIT = getMoney(c++);
    rec.EGYEN_ZAR = getMoney(c++);
    rec.FIZETENDO = getMoney(c++);
    rec.AFABRUTTO = getMoney(c++);
    rec.AFANETTO = getMoney(c++);
    rec.AFAOSSZEG = getMoney(c++);
    rec.LEZARAS = date(c++);
    rec.AFAZARAS = date(c++);
    rec.IRANY = getBool(c++);
    rec.STORNO = getBool(c++);
    rec.AUTOMATA = uint8_t(getInt(c++));
    rec.STATUSZ = int16_t(getInt(c++));
    rec.LASTUSER = str(c++);
    rec.ROGZITES = date(c++);
    rec.LASTDATUM = date(c++);
    rec.SOROK_KONT = int16_t(getInt(c++));
    rec.SOROK_AFA = int16_t(getInt(c++));
    return true;
}

bool TBizonylatFejek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setS(c++, rec.NAPLOJEL);
    setS(c++, rec.BIZONYSZAM);
    setS(c++, rec.SZAMLASZAM);
    setDate(c++, rec.BIZONYKELT);
    setDate(c++, rec.TELJESKELT);
    setDate(c++, rec.AFADATUM);
    setDate(c++, rec.FIZETHATAR);
    setInt(c++, rec.FIZETESMOD);
    setS(c++, rec.PARTNER);
    setInt(c++, rec.PART_TELEP);
    setS(c++, rec.DEVIZANEM);
    setS(c++, rec.MEGJEGYZ[0]);
    setS(c++, rec.MEGJEGYZ[1]);
    setMoney(c++, rec.EGYEN_NYIT);
    setMoney(c++, rec.EGYEN_ZAR);
    setMoney(c++, rec.FIZETENDO);
    setMoney(c++, rec.AFABRUTTO);
    setMoney(c++, rec.AFANETTO);
    setMoney(c++, rec.AFAOSSZEG);
    setDate(c++, rec.LEZARAS);
    setDate(c++, rec.AFAZARAS);
    setBool(c++, rec.IRANY);
    setBool(c++, rec.STORNO);
    setInt(c++, rec.AUTOMATA);
    // Stored as the signed 16-bit word, so the EU-rules bit (0x8000) reads as a negative
    // value, which the queries test for, and bit tests on the column still work.
    setInt(c++, rec.STATUSZ);
    setS(c++, rec.LASTUSER);
    setDate(c++, rec.ROGZITES);
    setDate(c++, rec.LASTDATUM);
    setInt(c++, rec.SOROK_KONT);
    setInt(c++, rec.SOROK_AFA);
    return endWrite();
}

// ---- TBizonylatTetelek ----------------------------------------------------------------------

TBizonylatTetelek::TBizonylatTetelek(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("BizonylatTetelek"))
{
    Clear();
}

void TBizonylatTetelek::ClearRecord(TBizonylatTetelRecord &rec)
{
    rec = TBizonylatTetelRecord();
    rec.DEVIZANEM = QStringLiteral("HUF");
    rec.DEVIZANEM2 = QStringLiteral("HUF");
    rec.ARFOLYAM = Money::fromInt(1);
    rec.IRANY = true;
}

bool TBizonylatTetelek::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.NAPLOJEL = str(c++);
    rec.BIZONYSZAM = str(c++);
    rec.TETELSORSZ = int16_t(getInt(c++));
    rec.KAPCSEV = int16_t(getInt(c++));
    rec.KAPCSNAPLO = str(c++);
    rec.KAPCSBIZSZ = str(c++);
    rec.TARTOZIK = str(c++);
    rec.KOVETEL = str(c++);
    rec.FORINTOSSZ = getMoney(c++);
    rec.DEVIZAOSSZ = getMoney(c++);
    rec.DEVIZANEM = str(c++);
    rec.DEVIZAOSZ2 = getMoney(c++);
    rec.DEVIZANEM2 = str(c++);
    rec.ARFOLYAM = getMoney(c++);
    rec.SZOVEG = str(c++);
    rec.KTSGVISELO = str(c++);
    rec.PARTNER = str(c++);
    rec.TELEPHELY = uint8_t(getInt(c++));
    rec.FUGGOTETEL = uint8_t(getInt(c++));
    rec.IRANY = getBool(c++);
    return true;
}

bool TBizonylatTetelek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setS(c++, rec.NAPLOJEL);
    setS(c++, rec.BIZONYSZAM);
    setInt(c++, rec.TETELSORSZ);
    setInt(c++, rec.KAPCSEV);
    setS(c++, rec.KAPCSNAPLO);
    setS(c++, rec.KAPCSBIZSZ);
    setS(c++, rec.TARTOZIK);
    setS(c++, rec.KOVETEL);
    setMoney(c++, rec.FORINTOSSZ);
    setMoney(c++, rec.DEVIZAOSSZ);
    setS(c++, rec.DEVIZANEM);
    setMoney(c++, rec.DEVIZAOSZ2);
    setS(c++, rec.DEVIZANEM2);
    setMoney(c++, rec.ARFOLYAM);
    setS(c++, rec.SZOVEG);
    setS(c++, rec.KTSGVISELO);
    setS(c++, rec.PARTNER);
    setInt(c++, rec.TELEPHELY);
    setInt(c++, rec.FUGGOTETEL);
    setBool(c++, rec.IRANY);
    return endWrite();
}

// ---- TBizonylatAFAk -------------------------------------------------------------------------

TBizonylatAFAk::TBizonylatAFAk(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("BizonylatAFAK"))
{
    Clear();
}

void TBizonylatAFAk::ClearRecord(TBizonylatAFARecord &rec)
{
    rec = TBizonylatAFARecord();
    rec.TELJESKELT = rec.AFADATUM = mv::nullDate();
}

bool TBizonylatAFAk::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.NAPLOJEL = str(c++);
    rec.BIZONYSZAM = str(c++);
    rec.SZAMLASZAM = str(c++);
    rec.TETELSORSZ = int16_t(getInt(c++));
    rec.TELJESKELT = date(c++);
    rec.AFADATUM = date(c++);
    rec.AFATIPUS = int16_t(getInt(c++));
    for (QString &s : rec.AFABEVSOR)
        s = str(c++);
    rec.AFA_SZAZ = getMoney(c++);
    rec.BRUTTO = getMoney(c++);
    rec.NETTO = getMoney(c++);
    rec.AFAOSSZEG = getMoney(c++);
    rec.DEVBRUTTO = getMoney(c++);
    rec.DEVNETTO = getMoney(c++);
    rec.DEVAFAOSSZ = getMoney(c++);
    return true;
}

bool TBizonylatAFAk::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setS(c++, rec.NAPLOJEL);
    setS(c++, rec.BIZONYSZAM);
    setS(c++, rec.SZAMLASZAM);
    setInt(c++, rec.TETELSORSZ);
    setDate(c++, rec.TELJESKELT);
    setDate(c++, rec.AFADATUM);
    setInt(c++, rec.AFATIPUS);
    for (const QString &s : rec.AFABEVSOR)
        setS(c++, s);
    setMoney(c++, rec.AFA_SZAZ);
    setMoney(c++, rec.BRUTTO);
    setMoney(c++, rec.NETTO);
    setMoney(c++, rec.AFAOSSZEG);
    setMoney(c++, rec.DEVBRUTTO);
    setMoney(c++, rec.DEVNETTO);
    setMoney(c++, rec.DEVAFAOSSZ);
    return endWrite();
}

// ---- TAtvezetesek ---------------------------------------------------------------------------

TAtvezetesek::TAtvezetesek(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("Atvezetesek"))
{
    Clear();
}

void TAtvezetesek::ClearRecord(TAtvezetesRecord &rec)
{
    rec = TAtvezetesRecord();
    rec.DATUM = rec.KELTDATUM = rec.TDATUM1 = rec.TDATUM2 = schema::zeroDate();
}

QDate TAtvezetesek::zeroDay(int column) const
{
    const QDate d = getDate(column);
    return d.isValid() ? d : schema::zeroDate();
}

bool TAtvezetesek::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.KOD = int32_t(getInt(c++));
    rec.DATUM = zeroDay(c++);
    rec.USERNAME = str(c++);
    rec.AKOD = str(c++);
    rec.ASZOVEG = str(c++);
    rec.EV = int32_t(getInt(c++));
    rec.NAPLOJEL = str(c++);
    rec.BIZONYSZAM = str(c++);
    rec.KELTDATUM = zeroDay(c++);
    rec.SZUROEV = int32_t(getInt(c++));
    rec.HONAP1 = int32_t(getInt(c++));
    rec.HONAP2 = int32_t(getInt(c++));
    rec.TDATUM1 = zeroDay(c++);
    rec.TDATUM2 = zeroDay(c++);
    rec.NYOMTATAS = getBool(c++);
    rec.STORNO = getBool(c++);
    return true;
}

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
    if (inPlace && m_dataSet->state() != mvdata::DataSetState::Edit && !m_dataSet->edit())
        return false;
    if (!beginWrite(inPlace))
        return false;
    if (!inPlace) {
        bool ok = false;
        const QVariant max = db->scalar(
            QStringLiteral("SELECT MAX(KOD) FROM ") + mvdata::CompanyDatabase::qualifiedName(*tableDefinition()),
            {}, &ok);
        if (!ok)
            return false;  // the append stays pending for the caller to cancel
        rec.KOD = int32_t(max.toLongLong() + 1);
    }
    int c = 0;
    setInt(c++, rec.KOD);
    setDate(c++, rec.DATUM);
    setS(c++, rec.USERNAME);
    setS(c++, rec.AKOD);
    setS(c++, rec.ASZOVEG);
    setInt(c++, rec.EV);
    setS(c++, rec.NAPLOJEL);
    setS(c++, rec.BIZONYSZAM);
    setDate(c++, rec.KELTDATUM);
    setInt(c++, rec.SZUROEV);
    setInt(c++, rec.HONAP1);
    setInt(c++, rec.HONAP2);
    setDate(c++, rec.TDATUM1);
    setDate(c++, rec.TDATUM2);
    setBool(c++, rec.NYOMTATAS);
    setBool(c++, rec.STORNO);
    // The register's writes never make Flush re-read the table.
    if (!endWrite(false))
        return false;
    return transaction.commit();
}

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
    const bool done = filterOneVoucher(year, journal, number) && m_dataSet->remove();
    m_dataSet->clearFilter();
    return done;
}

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
