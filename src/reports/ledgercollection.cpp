#include "reports/ledgercollection.h"

#include "reports/columntexts.h"
#include "reports/listkinds.h"
#include "data/storage/database.h"
#include "platform/dates.h"
#include "shell/conversions.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace reports {

namespace {

// ---- Default list formats -------------------------------------------------------------------

struct FormatColumn {
    const char *field;
    const char *caption;
    int width;
    quint8 align;
    bool visible;
    int line = 1;
};

const FormatColumn JournalColumns[] = {
    {"BIZONYSZAM", "Bizonylatszám", 28, 0, true},       {"SZAMLASZAM", "Eredeti biz.sz.", 27, 0, true},
    {"BIZONYKELT", "Bizonylat kelte", 19, 0, false},    {"TELJESKELT", "Teljesítés", 19, 0, true},
    {"TARTOZIK", "Tartozik szla.", 20, 0, true},        {"KOVETEL", "Követel szla.", 20, 0, true},
    {"FORINTOSSZ", "Összeg", 34, 1, false},             {"HUFT", "Tartozik összeg", 34, 1, true},
    {"HUFK", "Követel összeg", 34, 1, true},            {"DEVIZAOSSZ", "Devizás összeg", 24, 1, false},
    {"DEVT", "Tart.dev.össz.", 26, 1, false},           {"DEVK", "Köv.dev.össz.", 26, 1, false},
    {"SZOVEG", "Megjegyzés", 100, 0, false, 2},         {"KTSGVISELO", "Munkaszám", 20, 0, false},
    {"PARTNERNEV", "Partner", 70, 0, false},            {"PARTNER", "Partnerkód", 40, 0, false},
    {"KAPCSBIZSZ", "Kapcsolódó bizonylat", 27, 0, false}, {"KAPCSEV", "Kapcs.biz.év", 27, 0, false},
    {"KAPCSNAPLO", "Kapcs.biz.napló", 27, 0, false},    {"TELEPHELY", "TH", 14, 0, false},
    {"DEVIZANEM", "Devizanem", 18, 0, false},
};

const FormatColumn CardColumns[] = {
    {"EV", "Év", 7, 0, true},                        {"NAPLOJEL", "Napló", 8, 0, true},
    {"BIZONYSZAM", "Bizonylatszám", 21, 0, true},    {"EBIZSZAM", "Eredeti biz.sz.", 21, 0, true},
    {"TELJESKELT", "Teljesítés", 19, 0, true},       {"TARTOZIK", "Tartozik szla.", 15, 0, false},
    {"KOVETEL", "Követel szla.", 15, 0, false},      {"ELLENSZAMLA", "Ellenszla", 14, 0, true},
    {"S_HUFOSSZEG", "Összeg", 29, 1, false},         {"S_HUFT", "Tartozik", 29, 1, true},
    {"S_HUFK", "Követel", 29, 1, true},              {"S_DEVOSSZEG", "Devizás összeg", 24, 1, false},
    {"S_DEVT", "Tart.dev.össz.", 26, 1, false},      {"S_DEVK", "Köv.dev.össz.", 26, 1, false},
    {"SZOVEG", "Megjegyzés", 100, 0, false},         {"MUNKASZAM", "Munkaszám", 20, 0, false},
    {"PARTNERNEV", "Partner", 70, 0, false},         {"PARTNERKOD", "Partnerkód", 40, 0, false},
    {"KAPCSBIZSZAM", "Kapcsolódó bizonylat", 27, 0, false}, {"KAPCSEV", "Kapcs.biz.év", 27, 0, false},
    {"KAPCSNAPLO", "Kapcs.biz.napló", 27, 0, false}, {"TELEPHELY", "TH", 14, 0, false},
    {"S_HUFE", "Egyenleg", 29, 1, true},             {"S_DEVE", "Dev.egyenleg", 29, 1, false},
    {"HONAP", "Hónap", 26, 0, false},                {"DEVIZANEM", "Devizanem", 26, 0, false},
};

const FormatColumn CostBearerColumns[] = {
    {"EV", "Év", 8, 0, true},                        {"NAPLOJEL", "Napló", 10, 0, true},
    {"BIZONYSZAM", "Bizonylatszám", 27, 0, true},    {"TELJESKELT", "Teljesítés", 19, 0, true},
    {"TARTOZIK", "Tartozik", 16, 0, true},           {"KOVETEL", "Követel", 16, 0, true},
    {"S_HUFT", "Tartozik összeg", 37, 1, true},      {"S_HUFK", "Követel összeg", 37, 1, true},
    {"S_DEVT", "Tart.dev.össz.", 37, 1, false},      {"S_DEVK", "Köv.dev.össz.", 37, 1, false},
    {"SZAMLASZAM", "Eredeti biz.sz.", 27, 0, false}, {"S_FORINTOSSZ", "Összeg", 34, 1, false},
    {"S_DEVIZAOSSZ", "Devizás összeg", 24, 1, false}, {"SZOVEG", "Megjegyzés", 100, 0, false},
    {"KAPCSEV", "Kapcs.biz.év", 27, 0, false},       {"KAPCSNAPLO", "Kapcs.biz.napló", 27, 0, false},
    {"KAPCSBIZSZ", "Kapcsolódó bizonylat", 27, 0, false}, {"DEVIZANEM", "Devizanem", 26, 0, false},
    {"PARTNERNEV", "Partner", 70, 0, false},         {"PARTNER", "Partnerkód", 40, 0, false},
    {"TELEPHELY", "TH", 14, 0, false},
};

// ---- Query rows -----------------------------------------------------------------------------

// One posting line of a list query, with what the three collections read of it.
struct PostingRow {
    QString account, accountName;   // FOKSZLASZ, SZAMLANEV (kind 8)
    QString journal, journalName;
    int year = 0;
    QString number, external;
    QDate voucherDate, performed, recorded;
    QString partner, partnerName;
    int site = 0;
    QString debit, credit;
    Money forint, foreign;
    QString currency, text, costBearer, costBearerName;
    int linkYear = 0;
    QString linkJournal, linkNumber;
    int pictureKind = 0;   // KEPTIPUS of the journal: 5 and 6 are opening journals
};

// The caller's question whether to stop, put at every row read (a group may hold most of the
// list); once it said stop, the answer stays, so every loop of the collection ends.
class StopAsk {
public:
    explicit StopAsk(const std::function<bool()> &ask) : m_ask(ask) {}
    bool operator()() { return m_stopped || (m_stopped = m_ask && m_ask()); }

private:
    const std::function<bool()> &m_ask;
    bool m_stopped = false;
};

// The rows of a query stepped forward from a statement of its own: one row in hand at a time,
// the next one read when asked for.
class RowStream {
public:
    struct Columns;
    // The values of a row: every one the query gives, or (`kept` not empty) only those
    // columns; the others stay empty.
    RowStream(mvdata::CompanyDatabase &db, const TSqlText &sql, const std::vector<int Columns::*> &kept = {})
    {
        m_statement = db.ownStatement(sql.sql);
        if (!m_statement || !m_statement->isValid()) {
            error = db.lastError().text;
            if (error.isEmpty()) error = QStringLiteral("A lista lekérdezése nem futtatható.");
            m_statement.reset();
            return;
        }
        m_statement->reset();
        m_statement->bindAll(sql.binds);
        sqlite3_stmt *h = m_statement->handle();
        m_texts.resize(m_statement->columnCount());
        QHash<QString, int> columns;
        for (int i = 0; i < m_statement->columnCount(); ++i)
            columns.insert(QString::fromUtf8(sqlite3_column_name(h, i)).toUpper(), i);
        auto at = [&](const char *name) { return columns.value(QString::fromLatin1(name), -1); };
        c = {at("FOKSZLASZ"), at("SZAMLANEV"), at("NAPLOJEL"), at("NAPLONEV"), at("EV"), at("BIZONYSZAM"),
             at("SZAMLASZAM"), at("BIZONYKELT"), at("TELJESKELT"), at("ROGZITES"), at("PARTNER"), at("PARTNERNEV"),
             at("TELEPHELY"), at("TARTOZIK"), at("KOVETEL"), at("FORINTOSSZ"), at("DEVIZAOSSZ"), at("DEVIZANEM"),
             at("SZOVEG"), at("KTSGVISELO"), at("KOLTSGVNEV"), at("KAPCSEV"), at("KAPCSNAPLO"), at("KAPCSBIZSZ"),
             at("KEPTIPUS")};
        if (!kept.empty()) {
            const Columns all = c;
            c = Columns{};
            for (int Columns::*k : kept) c.*k = all.*k;
        }
        advance();
    }
    ~RowStream()
    {
        if (m_statement) m_statement->reset();
    }

    bool ok() const { return error.isEmpty(); }
    bool atEnd() const { return !m_has; }
    // The row in hand.
    const PostingRow &row() const { return m_row; }
    // The row in hand handed over whole; the stream must advance before it is read again.
    PostingRow takeRow() { return std::move(m_row); }
    void advance()
    {
        m_has = false;
        if (!m_statement) return;
        const int rc = m_statement->step();
        if (rc < 0) {
            error = m_statement->errorText();
            return;
        }
        if (rc == 0) return;
        m_has = true;
        read();
    }

    QString error;

private:
    // A text equal to the same column of the row before shares its string.
    QString text(int i) { return i < 0 ? QString() : m_statement->text(i, m_texts, i); }
    qint64 integer(int i) const { return i < 0 ? 0 : m_statement->columnInt(i); }
    QDate date(int i)
    {
        if (i < 0) return QDate();
        const QDate d = mvdata::dateFromText(text(i));
        return d.isValid() && !mv::isNullDate(d) ? d : QDate();
    }
    void read()
    {
        PostingRow &r = m_row;
        r.account = text(c.account);
        r.accountName = text(c.accountName);
        r.journal = text(c.journal);
        r.journalName = text(c.journalName);
        r.year = int(integer(c.year));
        r.number = text(c.number);
        r.external = text(c.external);
        r.voucherDate = date(c.voucherDate);
        r.performed = date(c.performed);
        r.recorded = date(c.recorded);
        r.partner = text(c.partner);
        r.partnerName = text(c.partnerName);
        r.site = int(integer(c.site));
        r.debit = text(c.debit);
        r.credit = text(c.credit);
        r.forint = Money::fromUnits(integer(c.forint));
        r.foreign = Money::fromUnits(integer(c.foreign));
        r.currency = text(c.currency);
        r.text = text(c.text);
        r.costBearer = text(c.costBearer);
        r.costBearerName = text(c.costBearerName);
        r.linkYear = int(integer(c.linkYear));
        r.linkJournal = text(c.linkJournal);
        r.linkNumber = text(c.linkNumber);
        r.pictureKind = int(integer(c.pictureKind));
    }

public:
    // Where each value of the row stands among the query's columns (-1, as made: not read).
    struct Columns {
        int account = -1, accountName = -1, journal = -1, journalName = -1, year = -1, number = -1, external = -1,
            voucherDate = -1, performed = -1, recorded = -1, partner = -1, partnerName = -1, site = -1, debit = -1,
            credit = -1, forint = -1, foreign = -1, currency = -1, text = -1, costBearer = -1, costBearerName = -1,
            linkYear = -1, linkJournal = -1, linkNumber = -1, pictureKind = -1;
    };

private:
    Columns c{};
    std::unique_ptr<mvdata::SqlStatement> m_statement;
    mvdata::TextCache m_texts;
    PostingRow m_row;
    bool m_has = false;
};

// ---- Table building -------------------------------------------------------------------------

// A column of a collected table: its type, its export label and the list-format column it
// stands for (its Tag; nullptr for none).
struct TableColumn {
    const char *name;
    quint8 type;
    const char *label;
    const char *tag;
    bool hidden = false;   // made invisible after the visibility rule
};

// Declares the columns on `table`: ColumnIndex from the tag, Visible by the rule (tag in the
// format) when `rule`, else visible; an empty label from the format's caption of the tag.
void declare(TTolvarMemoryDataTable &table, const TableColumn *columns, int count, const TListaFormatum &format, bool rule)
{
    for (int k = 0; k < count; ++k) {
        const TableColumn &c = columns[k];
        QString label = QString::fromUtf8(c.label);
        const int tag = c.tag ? format.ColumnIndex(QString::fromLatin1(c.tag)) : -1;
        if (label.isEmpty() && tag >= 0) label = format.Columns[tag].Caption;
        const int i = table.AddField(QString::fromLatin1(c.name), label, c.type);
        TTolvarMemoryField *f = table.GetField(i);
        f->ColumnIndex = tag;
        f->Visible = (!rule || tag >= 0) && !c.hidden;
    }
    table.Prepare();
}

template <size_t N>
void declare(TTolvarMemoryDataTable &table, const TableColumn (&columns)[N], const TListaFormatum &format, bool rule)
{
    declare(table, columns, int(N), format, rule);
}

// Nested tables of one kind share the structure of the first one made.
class NestedTables {
public:
    template <size_t N>
    NestedTables(const TableColumn (&columns)[N], const TListaFormatum &format, bool rule)
        : m_columns(columns), m_count(int(N)), m_format(format), m_rule(rule)
    {
    }
    void shape(TTolvarMemoryDataTable &table, const std::function<void(TTolvarMemoryDataTable &)> &hide = {})
    {
        if (m_first) {
            table.Prepare(m_first);
            return;
        }
        declare(table, m_columns, m_count, m_format, m_rule);
        if (hide) hide(table);
        m_first = &table;
    }

private:
    const TableColumn *m_columns;
    int m_count;
    const TListaFormatum &m_format;
    bool m_rule;
    TTolvarMemoryDataTable *m_first = nullptr;
};

// The field positions met during one collection, by structure (the table whose field list the
// nested tables share) and name: a name is looked up once per structure, not once per line.
thread_local QHash<QPair<const void *, const void *>, int> t_fieldIndexes;

// Column stores of a table by name.
struct Stores {
    TTolvarMemoryDataTable &t;
    TTolvarMemoryFieldData *operator()(const char *name) const
    {
        const void *structure = t.StructureSource() ? t.StructureSource() : &t;
        const QPair<const void *, const void *> key(structure, name);
        auto it = t_fieldIndexes.constFind(key);
        if (it == t_fieldIndexes.constEnd()) it = t_fieldIndexes.insert(key, t.FieldIndex(QString::fromLatin1(name)));
        return t.FieldData(it.value());
    }
};

void setDate(TTolvarMemoryFieldData *f, const QDate &d)
{
    if (d.isValid()) f->SetAsDate(d);
}

QString ftText(Money m) { return FormatAmount(QStringLiteral(" Ft"), true, m); }
QString amountText(Money m, const QString &suffix = QString()) { return FormatAmount(suffix, true, m); }

bool isOpeningJournal(const PostingRow &r) { return r.pictureKind == 5 || r.pictureKind == 6; }

// ---- Kind 8 -------------------------------------------------------------------------------

const TableColumn CardAccountColumns[] = {
    {"SZAMLASZAM", MemoryFieldType::String, "Fők.számlaszám", "SZAMLASZAM"},
    {"SZAMLANEV", MemoryFieldType::String, "Fők.számla neve", "SZAMLANEV"},
    {"SUMHUFT", MemoryFieldType::Currency, "T összeg", nullptr},
    {"SUMHUFK", MemoryFieldType::Currency, "K összeg", nullptr},
    {"SUMHUFE", MemoryFieldType::Currency, "Egyenleg", nullptr},
    {"SUMDEVT", MemoryFieldType::Currency, "Dev.T összeg", nullptr},
    {"SUMDEVK", MemoryFieldType::Currency, "Dev.K összeg", nullptr},
    {"SUMDEVE", MemoryFieldType::Currency, "Dev.egyenleg", nullptr},
    {"SUMDEVIZANEM", MemoryFieldType::String, "Devizanem", nullptr},
};

const TableColumn CardPartnerColumns[] = {
    {"PARTNERKOD", MemoryFieldType::String, "Partnerkód", "PARTNERKOD"},
    {"PARTNERNEV", MemoryFieldType::String, "Partnernév", "PARTNERNEV"},
    {"TELEPHELY", MemoryFieldType::Integer, "TH", "TELEPHELY"},
    {"HUFE", MemoryFieldType::Currency, "Egyenleg", nullptr},
    {"DEVE", MemoryFieldType::Currency, "Dev. egyenleg", nullptr},
    {"S_HUFE", MemoryFieldType::String, "Egyenleg", nullptr},
    {"S_DEVE", MemoryFieldType::String, "Dev. egyenleg", nullptr},
    {"BIZONYLATTETELEK", MemoryFieldType::Table, "", nullptr},
};

const TableColumn CardLineColumns[] = {
    {"EV", MemoryFieldType::Integer, "Év", "EV"},
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel", "NAPLOJEL"},
    {"BIZONYSZAM", MemoryFieldType::String, "Bizonylatszám", "BIZONYSZAM"},
    {"TELJESKELT", MemoryFieldType::DateTime, "Teljesítés", "TELJESKELT"},
    {"EBIZSZAM", MemoryFieldType::String, "Eredeti biz.szám", "EBIZSZAM"},
    {"SZOVEG", MemoryFieldType::String, "Megjegyzés", "SZOVEG"},
    {"MUNKASZAM", MemoryFieldType::String, "Munkaszám", "MUNKASZAM"},
    {"KAPCSEV", MemoryFieldType::Integer, "Kapcs.év", "KAPCSEV"},
    {"KAPCSNAPLO", MemoryFieldType::String, "Kapcs.napló", "KAPCSNAPLO"},
    {"KAPCSBIZSZAM", MemoryFieldType::String, "Kapcs.biz.szám", "KAPCSBIZSZAM"},
    {"DEVIZANEM", MemoryFieldType::String, "Devizanem", "DEVIZANEM"},
    {"HONAP", MemoryFieldType::Integer, "Hónap", "HONAP"},
    {"HUFT", MemoryFieldType::Currency, "T összeg", "S_HUFT"},
    {"HUFK", MemoryFieldType::Currency, "K összeg", "S_HUFK"},
    {"HUFE", MemoryFieldType::Currency, "Egyenleg", "S_HUFE"},
    {"HUFOSSZEG", MemoryFieldType::Currency, "Összeg", "S_HUFOSSZEG"},
    {"DEVT", MemoryFieldType::Currency, "Dev. T összeg", "S_DEVT"},
    {"DEVK", MemoryFieldType::Currency, "Dev. K összeg", "S_DEVK"},
    {"DEVE", MemoryFieldType::Currency, "Dev. egyenleg", "S_DEVE"},
    {"DEVOSSZEG", MemoryFieldType::Currency, "Dev. összeg", "S_DEVOSSZEG"},
    {"S_HUFT", MemoryFieldType::String, "T összeg", "HUFT"},
    {"S_HUFK", MemoryFieldType::String, "K összeg", "HUFK"},
    {"S_HUFE", MemoryFieldType::String, "Egyenleg", "HUFE"},
    {"S_HUFOSSZEG", MemoryFieldType::String, "Összeg", "HUFOSSZEG"},
    {"S_DEVT", MemoryFieldType::String, "Dev. T összeg", "DEVT"},
    {"S_DEVK", MemoryFieldType::String, "Dev. K összeg", "DEVK"},
    {"S_DEVE", MemoryFieldType::String, "Dev. egyenleg", "DEVE"},
    {"S_DEVOSSZEG", MemoryFieldType::String, "Dev. összeg", "DEVOSSZEG"},
    {"TARTOZIK", MemoryFieldType::String, "Tartozik", "TARTOZIK"},
    {"KOVETEL", MemoryFieldType::String, "Követel", "KOVETEL"},
    {"ELLENSZAMLA", MemoryFieldType::String, "Ellenszámla", "ELLENSZAMLA"},
    {"PARTNERKOD", MemoryFieldType::String, "Partnerkód", "PARTNERKOD"},
    {"PARTNERNEV", MemoryFieldType::String, "Partnernév", "PARTNERNEV"},
    {"TELEPHELY", MemoryFieldType::Integer, "TH", "TELEPHELY"},
};

// A running balance: the forints, and the currency amounts while they are of one currency.
struct Balance {
    Money forint;
    TCurrencyTotal foreign;
};

// The column stores of an account card's lines, looked up once per run: a card line sets
// over thirty of them.
struct CardLineStores {
    explicit CardLineStores(TTolvarMemoryDataTable &lines)
    {
        const Stores s{lines};
        ev = s("EV");
        naplojel = s("NAPLOJEL");
        bizonyszam = s("BIZONYSZAM");
        teljeskelt = s("TELJESKELT");
        szoveg = s("SZOVEG");
        kapcsev = s("KAPCSEV");
        kapcsnaplo = s("KAPCSNAPLO");
        devizanem = s("DEVIZANEM");
        partnernev = s("PARTNERNEV");
        telephely = s("TELEPHELY");
        tartozik = s("TARTOZIK");
        kovetel = s("KOVETEL");
        ebizszam = s("EBIZSZAM");
        munkaszam = s("MUNKASZAM");
        kapcsbizszam = s("KAPCSBIZSZAM");
        partnerkod = s("PARTNERKOD");
        honap = s("HONAP");
        hufosszeg = s("HUFOSSZEG");
        devosszeg = s("DEVOSSZEG");
        s_hufosszeg = s("S_HUFOSSZEG");
        s_devosszeg = s("S_DEVOSSZEG");
        ellenszamla = s("ELLENSZAMLA");
        huft = s("HUFT");
        devt = s("DEVT");
        s_huft = s("S_HUFT");
        s_devt = s("S_DEVT");
        hufk = s("HUFK");
        devk = s("DEVK");
        s_hufk = s("S_HUFK");
        s_devk = s("S_DEVK");
        hufe = s("HUFE");
        deve = s("DEVE");
        s_hufe = s("S_HUFE");
        s_deve = s("S_DEVE");
    }
    TTolvarMemoryFieldData *ev, *naplojel, *bizonyszam, *teljeskelt, *szoveg, *kapcsev, *kapcsnaplo, *devizanem,
        *partnernev, *telephely, *tartozik, *kovetel, *ebizszam, *munkaszam, *kapcsbizszam, *partnerkod, *honap,
        *hufosszeg, *devosszeg, *s_hufosszeg, *s_devosszeg, *ellenszamla, *huft, *devt, *s_huft, *s_devt, *hufk,
        *devk, *s_hufk, *s_devk, *hufe, *deve, *s_hufe, *s_deve;
};

// The handles of the card's line columns, in the order of CardLineColumns.
enum CardLineField {
    cEV, cNAPLOJEL, cBIZONYSZAM, cTELJESKELT, cEBIZSZAM, cSZOVEG, cMUNKASZAM, cKAPCSEV, cKAPCSNAPLO, cKAPCSBIZSZAM,
    cDEVIZANEM, cHONAP, cHUFT, cHUFK, cHUFE, cHUFOSSZEG, cDEVT, cDEVK, cDEVE, cDEVOSSZEG, cS_HUFT, cS_HUFK, cS_HUFE,
    cS_HUFOSSZEG, cS_DEVT, cS_DEVK, cS_DEVE, cS_DEVOSSZEG, cTARTOZIK, cKOVETEL, cELLENSZAMLA, cPARTNERKOD,
    cPARTNERNEV, cTELEPHELY, cCardLineFields
};
static_assert(std::size(CardLineColumns) == cCardLineFields);

// One query row as a line of an account card: the side of the account it stands on (a line
// whose both sides are the account counts as a debit line), the contra account, the amounts
// on that side, and the running balance grown by the line.
struct CardLine {
    CardLine(const PostingRow &row, const QString &account, Balance &running) : r(row)
    {
        if (r.debit == account) {
            onDebit = true;
            contra = r.credit;
            debit = r.forint;
            foreignDebit = r.foreign;
        } else if (r.credit == account) {
            onCredit = true;
            contra = r.debit;
            credit = r.forint;
            foreignCredit = r.foreign;
        }
        running.forint += debit - credit;
        running.foreign.Add(foreignDebit - foreignCredit, r.currency);
        after = running;
    }
    QString suffix() const { return CurrencySuffix(r.currency); }
    QString forintText() const { return amountText(r.forint); }
    QString foreignText() const { return amountText(r.foreign, suffix()); }
    QString forintBalanceText() const { return amountText(after.forint); }
    // The same text as the line's own amount when the balance equals it (no second format).
    QString foreignBalanceText(const QString &foreignText) const
    {
        if (!after.foreign.Single()) return QString();
        return after.foreign.Amount() == r.foreign ? foreignText : after.foreign.Text();
    }
    int month() const { return r.performed.isValid() ? r.performed.month() : 0; }

    const PostingRow &r;
    bool onDebit = false, onCredit = false;
    QString contra;
    Money debit, credit, foreignDebit, foreignCredit;
    Balance after;
};

// One query row into one line of an account card; the running balance grows by the line.
void fillCardLine(TTolvarMemoryDataTable &lines, const CardLineStores &s, const PostingRow &r, const QString &account,
                  Balance &running)
{
    const CardLine line(r, account, running);
    lines.Append();
    s.ev->SetAsInteger(r.year);
    s.naplojel->SetAsString(r.journal);
    s.bizonyszam->SetAsString(r.number);
    setDate(s.teljeskelt, r.performed);
    s.szoveg->SetAsString(r.text);
    s.kapcsev->SetAsInteger(r.linkYear);
    s.kapcsnaplo->SetAsString(r.linkJournal);
    s.devizanem->SetAsString(r.currency);
    s.partnernev->SetAsString(r.partnerName);
    s.telephely->SetAsInteger(r.site);
    s.tartozik->SetAsString(r.debit);
    s.kovetel->SetAsString(r.credit);
    s.ebizszam->SetAsString(r.external);
    s.munkaszam->SetAsString(r.costBearer);
    s.kapcsbizszam->SetAsString(r.linkNumber);
    s.partnerkod->SetAsString(r.partner);
    s.honap->SetAsInteger(line.month());
    // The line's amounts are formatted once for the columns that show them.
    const QString forintText = line.forintText();
    const QString foreignText = line.foreignText();
    s.hufosszeg->SetAsCurrency(r.forint);
    s.devosszeg->SetAsCurrency(r.foreign);
    s.s_hufosszeg->SetAsString(forintText);
    s.s_devosszeg->SetAsString(foreignText);
    if (line.onDebit) {
        s.ellenszamla->SetAsString(line.contra);
        s.huft->SetAsCurrency(line.debit);
        s.devt->SetAsCurrency(line.foreignDebit);
        s.s_huft->SetAsString(forintText);
        s.s_devt->SetAsString(foreignText);
    } else if (line.onCredit) {
        s.ellenszamla->SetAsString(line.contra);
        s.hufk->SetAsCurrency(line.credit);
        s.devk->SetAsCurrency(line.foreignCredit);
        s.s_hufk->SetAsString(forintText);
        s.s_devk->SetAsString(foreignText);
    }
    s.hufe->SetAsCurrency(line.after.forint);
    s.deve->SetAsCurrency(line.after.foreign.Amount());
    s.s_hufe->SetAsString(line.forintBalanceText());
    s.s_deve->SetAsString(line.foreignBalanceText(foreignText));
}

// The rows of one run (one account, or one partner of an account) into `lines`: the opening
// journals' lines first, then the others, each group in query order. Only this run's rows are
// held while it is sorted. A run may hold most of the list: the caller is asked at every line.
void fillCardRun(TTolvarMemoryDataTable &lines, const std::vector<PostingRow> &run, const QString &account,
                 StopAsk &stop)
{
    Balance running;
    const CardLineStores stores(lines);
    for (const bool opening : {true, false})
        for (const PostingRow &r : run) {
            if (stop()) return;
            if (isOpeningJournal(r) == opening) fillCardLine(lines, stores, r, account, running);
        }
}

void collectLedgerCard(TTolvarMemoryDataTable &table, const TListaData &data, RowStream &rows,
                       StopAsk &stop)
{
    const TListaFormatum &format = data.ListFormat;
    const bool byPartner = data.Karton.RENDEZETTSEG == 2;
    TableColumn accountColumns[std::size(CardAccountColumns) + 1];
    std::copy(std::begin(CardAccountColumns), std::end(CardAccountColumns), accountColumns);
    accountColumns[std::size(CardAccountColumns)] = {byPartner ? "PARTNEREK" : "BIZONYLATTETELEK", MemoryFieldType::Table, "", nullptr};
    declare(table, accountColumns, format, true);
    NestedTables partnerTables(CardPartnerColumns, format, false);
    NestedTables lineTables(CardLineColumns, format, true);
    const Stores account{table};
    // The rows of the run in hand; one list serves every run so that its room is reused.
    std::vector<PostingRow> run;

    while (!rows.atEnd() && !stop()) {
        const QString number = rows.row().account;
        table.Append();
        account("SZAMLASZAM")->SetAsString(number);
        account("SZAMLANEV")->SetAsString(rows.row().accountName);
        Money sumHufT, sumHufK, sumDevT, sumDevK;
        QString currency;
        bool mixed = false;
        auto addTotals = [&](TTolvarMemoryDataTable &lines) {
            const Stores s{lines};
            sumHufT += s("HUFT")->GetCurrencyTotal();
            sumHufK += s("HUFK")->GetCurrencyTotal();
            sumDevT += s("DEVT")->GetCurrencyTotal();
            sumDevK += s("DEVK")->GetCurrencyTotal();
            // An account whose lines mix currencies has no currency of its own: it shows none.
            if (lines.RowCount() == 0) return;
            const std::optional<QString> c = TableCurrency(lines);
            if (!c || (!currency.isEmpty() && *c != currency)) mixed = true;
            else currency = *c;
        };
        // The rows of the account, or of one partner (code and site) of it.
        auto takeRun = [&](bool partnerRun) -> const std::vector<PostingRow> & {
            // The rows are moved out of the stream, not copied: a run can hold most of the list.
            run.clear();
            const QString partner = rows.row().partner;
            const int site = rows.row().site;
            while (!rows.atEnd() && rows.row().account == number
                   && (!partnerRun || (rows.row().partner == partner && rows.row().site == site)) && !stop()) {
                run.push_back(rows.takeRow());
                rows.advance();
            }
            return run;
        };
        if (!byPartner) {
            TTolvarMemoryDataTable *lines = table.DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
            lineTables.shape(*lines);
            fillCardRun(*lines, takeRun(false), number, stop);
            addTotals(*lines);
        } else {
            TTolvarMemoryDataTable *partners = table.DetailTableByName(QStringLiteral("PARTNEREK"));
            partnerTables.shape(*partners);
            const Stores p{*partners};
            Balance accountBalance;
            while (!rows.atEnd() && rows.row().account == number && !stop()) {
                partners->Append();
                p("PARTNERKOD")->SetAsString(rows.row().partner);
                p("PARTNERNEV")->SetAsString(rows.row().partnerName);
                p("TELEPHELY")->SetAsInteger(rows.row().site);
                TTolvarMemoryDataTable *lines = partners->DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
                lineTables.shape(*lines);
                fillCardRun(*lines, takeRun(true), number, stop);
                const Stores s{*lines};
                accountBalance.forint += s("HUFT")->GetCurrencyTotal() - s("HUFK")->GetCurrencyTotal();
                accountBalance.foreign.Add(s("DEVT")->GetCurrencyTotal() - s("DEVK")->GetCurrencyTotal(), TableCurrency(*lines));
                // The partner row carries the account's running balance after its lines.
                p("HUFE")->SetAsCurrency(accountBalance.forint);
                p("DEVE")->SetAsCurrency(accountBalance.foreign.Amount());
                p("S_HUFE")->SetAsString(amountText(accountBalance.forint));
                p("S_DEVE")->SetAsString(accountBalance.foreign.Text());
                addTotals(*lines);
            }
        }
        account("SUMHUFT")->SetAsCurrency(sumHufT);
        account("SUMHUFK")->SetAsCurrency(sumHufK);
        account("SUMDEVT")->SetAsCurrency(sumDevT);
        account("SUMDEVK")->SetAsCurrency(sumDevK);
        account("SUMHUFE")->SetAsCurrency(sumHufT - sumHufK);
        account("SUMDEVE")->SetAsCurrency(sumDevT - sumDevK);
        account("SUMDEVIZANEM")->SetAsString(mixed ? QString() : currency);
    }
}

// ---- Kind 9 -------------------------------------------------------------------------------

const TableColumn JournalTableColumns[] = {
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel", nullptr},
    {"NAPLONEV", MemoryFieldType::String, "Napló megnevezése", nullptr},
    {"NAPLODATA", MemoryFieldType::Table, "", nullptr},
    {"HUFE", MemoryFieldType::Currency, "Forintos egyenleg", "FORINTOSSZ", true},
    {"DEVE", MemoryFieldType::Currency, "Devizás egyenleg", "DEVIZAOSSZ", true},
    {"S_HUFTE", MemoryFieldType::String, "Forint T egyenleg", "HUFT", true},
    {"S_HUFKE", MemoryFieldType::String, "Forint K egyenleg", "HUFK", true},
    {"S_DEVTE", MemoryFieldType::String, "Deviza T egyenleg", "DEVT", true},
    {"S_DEVKE", MemoryFieldType::String, "Deviza K egyenleg", "DEVK", true},
    {"S_HUFTS", MemoryFieldType::String, "Forint T összesen", "HUFT", true},
    {"S_HUFKS", MemoryFieldType::String, "Forint K összesen", "HUFK", true},
    {"S_DEVTS", MemoryFieldType::String, "Deviza T összesen", "DEVT", true},
    {"S_DEVKS", MemoryFieldType::String, "Deviza K összesen", "DEVK", true},
    {"DEVKEVERT", MemoryFieldType::Boolean, "", nullptr, true},
};

const TableColumn JournalLineColumns[] = {
    {"BIZONYSZAM", MemoryFieldType::String, "", "BIZONYSZAM"},
    {"SZAMLASZAM", MemoryFieldType::String, "", "SZAMLASZAM"},
    {"BIZONYKELT", MemoryFieldType::DateTime, "", "BIZONYKELT"},
    {"TELJESKELT", MemoryFieldType::DateTime, "", "TELJESKELT"},
    {"TARTOZIK", MemoryFieldType::String, "", "TARTOZIK"},
    {"KOVETEL", MemoryFieldType::String, "", "KOVETEL"},
    {"N_FORINTOSSZ", MemoryFieldType::Currency, "", "FORINTOSSZ"},
    {"N_HUFT", MemoryFieldType::Currency, "", "HUFT"},
    {"N_HUFK", MemoryFieldType::Currency, "", "HUFK"},
    {"N_DEVIZAOSSZ", MemoryFieldType::Currency, "", "DEVIZAOSSZ"},
    {"N_DEVT", MemoryFieldType::Currency, "", "DEVT"},
    {"N_DEVK", MemoryFieldType::Currency, "", "DEVK"},
    {"SZOVEG", MemoryFieldType::String, "", "SZOVEG"},
    {"KTSGVISELO", MemoryFieldType::String, "", "KTSGVISELO"},
    {"PARTNERNEV", MemoryFieldType::String, "", "PARTNERNEV"},
    {"PARTNER", MemoryFieldType::String, "", "PARTNER"},
    {"KAPCSBIZSZ", MemoryFieldType::String, "", "KAPCSBIZSZ"},
    {"KAPCSEV", MemoryFieldType::Integer, "", "KAPCSEV"},
    {"KAPCSNAPLO", MemoryFieldType::String, "", "KAPCSNAPLO"},
    {"TELEPHELY", MemoryFieldType::Integer, "", "TELEPHELY"},
    {"DEVIZANEM", MemoryFieldType::String, "", "DEVIZANEM"},
    {"FORINTOSSZ", MemoryFieldType::String, "Forintösszeg(2)", "FORINTOSSZ", true},
    {"HUFT", MemoryFieldType::String, "Forint T összeg(2)", "HUFT", true},
    {"HUFK", MemoryFieldType::String, "Forint K összeg(2)", "HUFK", true},
    {"DEVIZAOSSZ", MemoryFieldType::String, "Devizaösszeg(2)", "DEVIZAOSSZ", true},
    {"DEVT", MemoryFieldType::String, "Deviza T összeg(2)", "DEVT", true},
    {"DEVK", MemoryFieldType::String, "Deviza K összeg(2)", "DEVK", true},
};

// "debit" into S_<prefix>TE when the balance is zero or positive, else its negation into
// S_<prefix>KE; the other is left empty.
void setBalanceTexts(const Stores &s, const char *debitField, const char *creditField, Money balance, const QString &suffix)
{
    if (balance >= Money()) s(debitField)->SetAsString(amountText(balance, suffix));
    else s(creditField)->SetAsString(amountText(Money() - balance, suffix));
}

// A group's currency totals (DEVT, DEVK, S_DEVTS, S_DEVKS) and balance (DEVE, S_DEVTE or
// S_DEVKE) over its lines: with the lines' currency; none when the lines mix currencies, and
// then the group's hidden DEVKEVERT leaves its currency amounts empty in the exports.
void setForeignTotals(TTolvarMemoryDataTable &group, TTolvarMemoryDataTable &lines, Money devT, Money devK)
{
    const Stores s{group};
    const std::optional<QString> currency = TableCurrency(lines);
    const int mixed = group.FieldIndex(QStringLiteral("DEVKEVERT"));
    group.FieldData(mixed)->SetAsBoolean(!currency);
    const std::pair<const char *, Money> amounts[] = {{"DEVT", devT}, {"DEVK", devK}, {"DEVE", devT - devK}};
    for (const auto &[name, amount] : amounts) {
        const int at = group.FieldIndex(QLatin1String(name));
        if (at < 0) continue;
        group.GetField(at)->BlankWhen = mixed;
        group.FieldData(at)->SetAsCurrency(currency ? amount : Money());
    }
    if (currency) setBalanceTexts(s, "S_DEVTE", "S_DEVKE", devT - devK, CurrencySuffix(*currency));
    s("S_DEVTS")->SetAsString(CurrencyTotalText(devT, currency));
    s("S_DEVKS")->SetAsString(CurrencyTotalText(devK, currency));
}

void collectJournal(TTolvarMemoryDataTable &table, const TListaData &data, RowStream &rows,
                    StopAsk &stop)
{
    const TListaFormatum &format = data.ListFormat;
    declare(table, JournalTableColumns, format, false);
    NestedTables lineTables(JournalLineColumns, format, true);
    const Stores j{table};
    const QString ft = QStringLiteral(" Ft");
    while (!rows.atEnd() && !stop()) {
        const QString journal = rows.row().journal;
        table.Append();
        j("NAPLOJEL")->SetAsString(journal);
        j("NAPLONEV")->SetAsString(rows.row().journalName);
        TTolvarMemoryDataTable *lines = table.DetailTableByName(QStringLiteral("NAPLODATA"));
        lineTables.shape(*lines);
        const Stores s{*lines};
        for (; !rows.atEnd() && rows.row().journal == journal && !stop(); rows.advance()) {
            const PostingRow &r = rows.row();
            lines->Append();
            s("BIZONYSZAM")->SetAsString(r.number);
            s("SZAMLASZAM")->SetAsString(r.external);
            setDate(s("BIZONYKELT"), r.voucherDate);
            setDate(s("TELJESKELT"), r.performed);
            s("TARTOZIK")->SetAsString(r.debit);
            s("KOVETEL")->SetAsString(r.credit);
            s("SZOVEG")->SetAsString(r.text);
            s("KTSGVISELO")->SetAsString(r.costBearer);
            s("PARTNERNEV")->SetAsString(r.partnerName);
            s("PARTNER")->SetAsString(r.partner);
            s("KAPCSBIZSZ")->SetAsString(r.linkNumber);
            s("KAPCSEV")->SetAsInteger(r.linkYear);
            s("KAPCSNAPLO")->SetAsString(r.linkJournal);
            s("TELEPHELY")->SetAsInteger(r.site);
            s("DEVIZANEM")->SetAsString(r.currency);
            // The line's amounts are formatted once for the columns that show them.
            const QString forintText = amountText(r.forint, ft);
            const QString foreignText = amountText(r.foreign, CurrencySuffix(r.currency));
            if (!r.debit.trimmed().isEmpty()) {
                s("N_HUFT")->SetAsCurrency(r.forint);
                s("N_DEVT")->SetAsCurrency(r.foreign);
                s("HUFT")->SetAsString(forintText);
                s("DEVT")->SetAsString(foreignText);
            }
            if (!r.credit.trimmed().isEmpty()) {
                s("N_HUFK")->SetAsCurrency(r.forint);
                s("N_DEVK")->SetAsCurrency(r.foreign);
                s("HUFK")->SetAsString(forintText);
                s("DEVK")->SetAsString(foreignText);
            }
            s("N_FORINTOSSZ")->SetAsCurrency(r.forint);
            s("N_DEVIZAOSSZ")->SetAsCurrency(r.foreign);
            s("FORINTOSSZ")->SetAsString(forintText);
            s("DEVIZAOSSZ")->SetAsString(foreignText);
        }
        const Money hufT = s("N_HUFT")->GetCurrencyTotal(), hufK = s("N_HUFK")->GetCurrencyTotal();
        const Money devT = s("N_DEVT")->GetCurrencyTotal(), devK = s("N_DEVK")->GetCurrencyTotal();
        j("HUFE")->SetAsCurrency(hufT - hufK);
        setBalanceTexts(j, "S_HUFTE", "S_HUFKE", hufT - hufK, ft);
        j("S_HUFTS")->SetAsString(amountText(hufT, ft));
        j("S_HUFKS")->SetAsString(amountText(hufK, ft));
        setForeignTotals(table, *lines, devT, devK);
    }
}

// ---- Kind 16 ------------------------------------------------------------------------------

const TableColumn CostBearerGroupColumns[] = {
    {"KTSGVISELO", MemoryFieldType::String, "Költségviselő", nullptr},
    {"KOLTSEGVISELOSZOVEG", MemoryFieldType::String, "Költségviselő megnevezése", nullptr},
    {"OSSZESITES", MemoryFieldType::Boolean, "Összesítés", nullptr},
    {"HUFT", MemoryFieldType::Currency, "Tartozik összesen", "HUFT"},
    {"HUFK", MemoryFieldType::Currency, "Követel összesen", "HUFK"},
    {"DEVT", MemoryFieldType::Currency, "Devizás T összesen", "DEVT"},
    {"DEVK", MemoryFieldType::Currency, "Devizás K összesen", "DEVK"},
    {"HUFE", MemoryFieldType::Currency, "Forintos egyenleg", "FORINTOSSZ", true},
    {"DEVE", MemoryFieldType::Currency, "Devizás egyenleg", "DEVIZAOSSZ", true},
    {"S_HUFTS", MemoryFieldType::String, "Forint T összesen", "S_HUFT", true},
    {"S_HUFKS", MemoryFieldType::String, "Forint K összesen", "S_HUFK", true},
    {"S_DEVTS", MemoryFieldType::String, "Deviza T összesen", "S_DEVT", true},
    {"S_DEVKS", MemoryFieldType::String, "Deviza K összesen", "S_DEVK", true},
    {"S_HUFTE", MemoryFieldType::String, "Forint T egyenleg", "S_HUFT", true},
    {"S_HUFKE", MemoryFieldType::String, "Forint K egyenleg", "S_HUFK", true},
    {"S_DEVTE", MemoryFieldType::String, "Deviza T egyenleg", "S_DEVT", true},
    {"S_DEVKE", MemoryFieldType::String, "Deviza K egyenleg", "S_DEVK", true},
    {"DEVIZANEM", MemoryFieldType::String, "Devizanem", nullptr},
    {"DEVKEVERT", MemoryFieldType::Boolean, "", nullptr, true},
    {"KOLTSEGVISELODATA", MemoryFieldType::Table, "", nullptr},
};

const TableColumn CostBearerLineColumns[] = {
    {"EV", MemoryFieldType::Integer, "Év", "EV"},
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel", "NAPLOJEL"},
    {"BIZONYSZAM", MemoryFieldType::String, "", "BIZONYSZAM"},
    {"SZAMLASZAM", MemoryFieldType::String, "", "SZAMLASZAM"},
    {"BIZONYKELT", MemoryFieldType::DateTime, "", "BIZONYKELT"},
    {"TELJESKELT", MemoryFieldType::DateTime, "", "TELJESKELT"},
    {"ROGZITES", MemoryFieldType::DateTime, "", "ROGZITES"},
    {"DEVIZANEM", MemoryFieldType::String, "", "DEVIZANEM"},
    {"PARTNERNEV", MemoryFieldType::String, "", "PARTNERNEV"},
    {"PARTNER", MemoryFieldType::String, "", "PARTNER"},
    {"TELEPHELY", MemoryFieldType::Integer, "", "TELEPHELY"},
    {"KAPCSBIZSZ", MemoryFieldType::String, "", "KAPCSBIZSZ"},
    {"KAPCSEV", MemoryFieldType::Integer, "", "KAPCSEV"},
    {"KAPCSNAPLO", MemoryFieldType::String, "", "KAPCSNAPLO"},
    {"SZOVEG", MemoryFieldType::String, "", "SZOVEG"},
    {"TARTOZIK", MemoryFieldType::String, "", "TARTOZIK"},
    {"KOVETEL", MemoryFieldType::String, "", "KOVETEL"},
    {"FORINTOSSZ", MemoryFieldType::Currency, "", "FORINTOSSZ", true},
    {"HUFT", MemoryFieldType::Currency, "", "HUFT", true},
    {"HUFK", MemoryFieldType::Currency, "", "HUFK", true},
    {"DEVIZAOSSZ", MemoryFieldType::Currency, "", "DEVIZAOSSZ", true},
    {"DEVT", MemoryFieldType::Currency, "", "DEVT", true},
    {"DEVK", MemoryFieldType::Currency, "", "DEVK", true},
    {"S_FORINTOSSZ", MemoryFieldType::String, "Forintösszeg(2)", "S_FORINTOSSZ"},
    {"S_HUFT", MemoryFieldType::String, "Forint T összeg(2)", "S_HUFT"},
    {"S_HUFK", MemoryFieldType::String, "Forint K összeg(2)", "S_HUFK"},
    {"S_DEVIZAOSSZ", MemoryFieldType::String, "Devizaösszeg(2)", "S_DEVIZAOSSZ"},
    {"S_DEVT", MemoryFieldType::String, "Deviza T összeg(2)", "S_DEVT"},
    {"S_DEVK", MemoryFieldType::String, "Deviza K összeg(2)", "S_DEVK"},
    {"HUFE", MemoryFieldType::Currency, "Egyenleg", "HUFE"},
    {"DEVE", MemoryFieldType::Currency, "Devizás egyenleg", "DEVE"},
    {"S_HUFE", MemoryFieldType::String, "Egyenleg", "S_HUFE"},
    {"S_DEVE", MemoryFieldType::String, "Devizás egyenleg", "S_DEVE"},
};

// Which side a cost-bearer line falls to, by its debit account against the account range
// (compared as text): 1 debit, -1 credit, 0 both sides keep the amount.
int costBearerSide(const QString &debit, int from, int to)
{
    const QString f = from >= 0 ? QString::number(from) : QString();
    const QString t = to >= 0 ? QString::number(to) : QString();
    if (!f.isEmpty() && !t.isEmpty()) return debit < f || debit > t ? -1 : 1;
    if (!f.isEmpty()) return debit < f ? -1 : 1;
    if (!t.isEmpty()) return debit > t ? -1 : 1;
    return 0;
}

void fillCostBearerLine(TTolvarMemoryDataTable &lines, const PostingRow &r, const TNaploListaParameter &p, Balance &running)
{
    lines.Append();
    const Stores s{lines};
    s("EV")->SetAsInteger(r.year);
    s("NAPLOJEL")->SetAsString(r.journal);
    s("BIZONYSZAM")->SetAsString(r.number);
    s("SZAMLASZAM")->SetAsString(r.external);
    s("DEVIZANEM")->SetAsString(r.currency);
    setDate(s("BIZONYKELT"), r.voucherDate);
    setDate(s("TELJESKELT"), r.performed);
    setDate(s("ROGZITES"), r.recorded);
    s("TARTOZIK")->SetAsString(r.debit);
    s("KOVETEL")->SetAsString(r.credit);
    s("PARTNERNEV")->SetAsString(r.partnerName);
    s("PARTNER")->SetAsString(r.partner);
    s("TELEPHELY")->SetAsInteger(r.site);
    s("KAPCSEV")->SetAsInteger(r.linkYear);
    s("KAPCSNAPLO")->SetAsString(r.linkJournal);
    s("KAPCSBIZSZ")->SetAsString(r.linkNumber);
    s("SZOVEG")->SetAsString(r.text);
    const QString forintText = ftText(r.forint);
    const QString foreignText = amountText(r.foreign, CurrencySuffix(r.currency));
    s("FORINTOSSZ")->SetAsCurrency(r.forint);
    s("DEVIZAOSSZ")->SetAsCurrency(r.foreign);
    s("S_FORINTOSSZ")->SetAsString(forintText);
    s("S_DEVIZAOSSZ")->SetAsString(foreignText);
    const int side = costBearerSide(r.debit, p.SZAMLASZAM1, p.SZAMLASZAM2);
    Money hufT = r.forint, hufK = r.forint, devT = r.foreign, devK = r.foreign;
    if (side < 0) hufT = devT = Money();
    if (side > 0) hufK = devK = Money();
    s("HUFT")->SetAsCurrency(hufT);
    s("HUFK")->SetAsCurrency(hufK);
    s("DEVT")->SetAsCurrency(devT);
    s("DEVK")->SetAsCurrency(devK);
    s("S_HUFT")->SetAsString(side < 0 ? QString() : forintText);
    s("S_DEVT")->SetAsString(side < 0 ? QString() : foreignText);
    s("S_HUFK")->SetAsString(side > 0 ? QString() : forintText);
    s("S_DEVK")->SetAsString(side > 0 ? QString() : foreignText);
    running.forint += hufT - hufK;
    running.foreign.Add(devT - devK, r.currency);
    s("HUFE")->SetAsCurrency(running.forint);
    s("DEVE")->SetAsCurrency(running.foreign.Amount());
    s("S_HUFE")->SetAsString(ftText(running.forint));
    s("S_DEVE")->SetAsString(running.foreign.Text());
}

void collectCostBearerPass(TTolvarMemoryDataTable &table, NestedTables &lineTables, const TNaploListaParameter &p,
                           RowStream &rows, bool summary, StopAsk &stop)
{
    const int first = summary ? p.MUNKASZAMINDEX3 : p.MUNKASZAMINDEX1;
    const int last = summary ? p.MUNKASZAMINDEX4 : p.MUNKASZAMINDEX2;
    const Stores g{table};
    const QString ft = QStringLiteral(" Ft");
    while (!rows.atEnd() && !stop()) {
        const QString code = rows.row().costBearer;
        const QString window = CostBearerWindow(code, first, last);
        table.Append();
        g("KTSGVISELO")->SetAsString(code);
        g("KOLTSEGVISELOSZOVEG")->SetAsString(rows.row().costBearerName);
        g("OSSZESITES")->SetAsBoolean(summary);
        TTolvarMemoryDataTable *lines = table.DetailTableByName(QStringLiteral("KOLTSEGVISELODATA"));
        lineTables.shape(*lines);
        Balance running;
        for (; !rows.atEnd() && CostBearerWindow(rows.row().costBearer, first, last) == window && !stop(); rows.advance()) {
            if (rows.row().costBearer != code) {
                g("KTSGVISELO")->SetAsString(window + QStringLiteral("..."));
                g("KOLTSEGVISELOSZOVEG")->SetAsString(QString());
            }
            fillCostBearerLine(*lines, rows.row(), p, running);
        }
        const std::optional<QString> c = TableCurrency(*lines);
        g("DEVIZANEM")->SetAsString(c ? CurrencySuffix(*c) : QString());
        const Stores s{*lines};
        const Money hufT = s("HUFT")->GetCurrencyTotal(), hufK = s("HUFK")->GetCurrencyTotal();
        const Money devT = s("DEVT")->GetCurrencyTotal(), devK = s("DEVK")->GetCurrencyTotal();
        g("HUFT")->SetAsCurrency(hufT);
        g("HUFK")->SetAsCurrency(hufK);
        g("HUFE")->SetAsCurrency(hufT - hufK);
        g("S_HUFTS")->SetAsString(amountText(hufT, ft));
        g("S_HUFKS")->SetAsString(amountText(hufK, ft));
        setBalanceTexts(g, "S_HUFTE", "S_HUFKE", hufT - hufK, ft);
        setForeignTotals(table, *lines, devT, devK);
    }
}

} // namespace

bool IsLedgerListKind(int kind)
{
    return kind == KindLedgerCard || kind == KindJournal || kind == KindCostBearerAnalytics;
}

TListaFormatum LedgerDefaultFormat(int kind, bool visibleOnly)
{
    const FormatColumn *columns = nullptr;
    int count = 0;
    auto use = [&](const auto &table) {
        columns = table;
        count = int(std::size(table));
    };
    if (kind == KindJournal) use(JournalColumns);
    else if (kind == KindLedgerCard) use(CardColumns);
    else if (kind == KindCostBearerAnalytics) use(CostBearerColumns);
    TListaFormatum f;
    f.Orientation = 0;
    for (int i = 0; i < count; ++i) {
        const FormatColumn &c = columns[i];
        if (visibleOnly && !c.visible) continue;
        TListaOszlop o;
        o.FieldNo = i + 1;
        o.FieldName = QString::fromLatin1(c.field);
        o.Caption = QString::fromUtf8(c.caption);
        o.Width = c.width;
        o.Align = c.align;
        o.Line = c.line;
        f.Columns << o;
    }
    return f;
}

QString CostBearerWindow(const QString &code, int first, int last)
{
    if (first < 1 || last < first) return QString();
    return code.mid(first - 1, last - first + 1);
}

std::unique_ptr<TTolvarMemoryDataTable> CollectLedgerList(const TListaData &data, const TSqlText &sql,
                                                          mvdata::CompanyDatabase &db,
                                                          const std::function<bool()> &cancelled, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return std::unique_ptr<TTolvarMemoryDataTable>();
    };
    if (!IsLedgerListKind(data.ListKind)) return fail(QStringLiteral("A lista nem gyűjthető."));
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    t_fieldIndexes.clear();
    struct ForgetIndexes {
        ~ForgetIndexes() { t_fieldIndexes.clear(); }
    } forget;
    {
        RowStream rows(db, sql);
        if (!rows.ok()) return fail(rows.error);
        StopAsk stop(cancelled);
        switch (data.ListKind) {
        case KindLedgerCard: collectLedgerCard(*table, data, rows, stop); break;
        case KindJournal: collectJournal(*table, data, rows, stop); break;
        default: {
            declare(*table, CostBearerGroupColumns, data.ListFormat, false);
            NestedTables lineTables(CostBearerLineColumns, data.ListFormat, true);
            collectCostBearerPass(*table, lineTables, data.KtsgvAnalitika, rows, false, stop);
            if (!rows.ok()) return fail(rows.error);
            // The summary groups: every line once more, grouped by the second window.
            if (stop()) break;
            RowStream again(db, sql);
            if (!again.ok()) return fail(again.error);
            collectCostBearerPass(*table, lineTables, data.KtsgvAnalitika, again, true, stop);
            if (!again.ok()) return fail(again.error);
            break;
        }
        }
        if (!rows.ok()) return fail(rows.error);
    }
    return table;
}

// ---- The ledger card streamed ----------------------------------------------------------------

// The query's values the card's lines need to show the given line fields (all for none).
std::vector<int RowStream::Columns::*> cardColumns(const QList<int> &fields)
{
    using C = RowStream::Columns;
    if (fields.isEmpty()) return {};
    // The account, its sides and the amounts make every line and its balance; the currency
    // says whether the currency balance adds up.
    std::vector<int C::*> kept{&C::account, &C::accountName, &C::debit, &C::credit, &C::forint, &C::foreign, &C::currency};
    for (const int f : fields) {
        switch (f) {
        case cEV: kept.push_back(&C::year); break;
        case cNAPLOJEL: kept.push_back(&C::journal); break;
        case cBIZONYSZAM: kept.push_back(&C::number); break;
        case cTELJESKELT:
        case cHONAP: kept.push_back(&C::performed); break;
        case cEBIZSZAM: kept.push_back(&C::external); break;
        case cSZOVEG: kept.push_back(&C::text); break;
        case cMUNKASZAM: kept.push_back(&C::costBearer); break;
        case cKAPCSEV: kept.push_back(&C::linkYear); break;
        case cKAPCSNAPLO: kept.push_back(&C::linkJournal); break;
        case cKAPCSBIZSZAM: kept.push_back(&C::linkNumber); break;
        case cPARTNERKOD: kept.push_back(&C::partner); break;
        case cPARTNERNEV: kept.push_back(&C::partnerName); break;
        case cTELEPHELY: kept.push_back(&C::site); break;
        // The amounts' texts carry the currency.
        case cDEVIZANEM: case cS_HUFT: case cS_HUFK: case cS_HUFE: case cS_HUFOSSZEG:
        case cS_DEVT: case cS_DEVK: case cS_DEVE: case cS_DEVOSSZEG: kept.push_back(&C::currency); break;
        default: break;
        }
    }
    return kept;
}

QStringList TLedgerCardStream::QueryValues(const QList<int> &fields)
{
    using C = RowStream::Columns;
    if (fields.isEmpty()) return {};
    static const std::pair<int C::*, const char *> names[] = {
        {&C::account, "FOKSZLASZ"}, {&C::accountName, "SZAMLANEV"}, {&C::journal, "NAPLOJEL"},
        {&C::journalName, "NAPLONEV"}, {&C::year, "EV"}, {&C::number, "BIZONYSZAM"}, {&C::external, "SZAMLASZAM"},
        {&C::voucherDate, "BIZONYKELT"}, {&C::performed, "TELJESKELT"}, {&C::recorded, "ROGZITES"},
        {&C::partner, "PARTNER"}, {&C::partnerName, "PARTNERNEV"}, {&C::site, "TELEPHELY"}, {&C::debit, "TARTOZIK"},
        {&C::credit, "KOVETEL"}, {&C::forint, "FORINTOSSZ"}, {&C::foreign, "DEVIZAOSSZ"}, {&C::currency, "DEVIZANEM"},
        {&C::text, "SZOVEG"}, {&C::costBearer, "KTSGVISELO"}, {&C::costBearerName, "KOLTSGVNEV"},
        {&C::linkYear, "KAPCSEV"}, {&C::linkJournal, "KAPCSNAPLO"}, {&C::linkNumber, "KAPCSBIZSZ"},
        {&C::pictureKind, "KEPTIPUS"}};
    QStringList values;
    for (int C::*kept : cardColumns(fields))
        for (const auto &[member, name] : names)
            if (member == kept && !values.contains(QLatin1String(name))) values << QLatin1String(name);
    return values;
}

struct TLedgerCardStream::Impl {
    Impl(mvdata::CompanyDatabase &db, const TSqlText &sql, const QList<int> &fields) : rows(db, sql, cardColumns(fields)) {}
    RowStream rows;
    QString account, accountName;
    bool hasAccount = false;
    std::optional<CardLine> line;   // the line in hand: the stream's row in hand
    Balance running;

    // Done with the line in hand: the stream moves on.
    void release()
    {
        if (!line) return;
        line.reset();
        rows.advance();
    }
};

TLedgerCardStream::TLedgerCardStream(const TSqlText &sql, mvdata::CompanyDatabase &db, const QList<int> &fields)
    : d(std::make_unique<Impl>(db, sql, fields))
{
}

TLedgerCardStream::~TLedgerCardStream() = default;

QString TLedgerCardStream::ErrorText() const { return d->rows.error; }

bool TLedgerCardStream::NextAccount()
{
    d->release();
    // What the caller left of the account in hand is passed over.
    while (d->hasAccount && !d->rows.atEnd() && d->rows.row().account == d->account) d->rows.advance();
    if (d->rows.atEnd() || !d->rows.ok()) return false;
    d->account = d->rows.row().account;
    d->accountName = d->rows.row().accountName;
    d->hasAccount = true;
    d->running = Balance();
    return true;
}

QString TLedgerCardStream::Account() const { return d->account; }
QString TLedgerCardStream::AccountName() const { return d->accountName; }

bool TLedgerCardStream::NextLine()
{
    d->release();
    if (!d->hasAccount || d->rows.atEnd() || d->rows.row().account != d->account) return false;
    d->line.emplace(d->rows.row(), d->account, d->running);
    return true;
}

bool TLedgerCardStream::OnDebit() const { return d->line && d->line->onDebit; }
bool TLedgerCardStream::OnCredit() const { return d->line && d->line->onCredit; }

Money TLedgerCardStream::ForintBalance() const { return d->running.forint; }
Money TLedgerCardStream::ForeignBalance() const { return d->running.foreign.Amount(); }
bool TLedgerCardStream::ForeignBalanceKnown() const { return d->running.foreign.Single(); }
QString TLedgerCardStream::Currency() const { return d->line ? d->line->r.currency : QString(); }

int TLedgerCardStream::LineField(const QString &formatFieldName, quint8 *type)
{
    for (int k = 0; k < cCardLineFields; ++k) {
        const TableColumn &c = CardLineColumns[k];
        if (c.tag && formatFieldName == QLatin1String(c.tag)) {
            if (type) *type = c.type;
            return k;
        }
    }
    return -1;
}

QString TLedgerCardStream::Text(int field) const
{
    if (!d->line) return QString();
    const CardLine &l = *d->line;
    const PostingRow &r = l.r;
    switch (field) {
    case cNAPLOJEL: return r.journal;
    case cBIZONYSZAM: return r.number;
    case cEBIZSZAM: return r.external;
    case cSZOVEG: return r.text;
    case cMUNKASZAM: return r.costBearer;
    case cKAPCSNAPLO: return r.linkJournal;
    case cKAPCSBIZSZAM: return r.linkNumber;
    case cDEVIZANEM: return r.currency;
    case cS_HUFT: return l.onDebit ? l.forintText() : QString();
    case cS_HUFK: return l.onCredit ? l.forintText() : QString();
    case cS_HUFE: return l.forintBalanceText();
    case cS_HUFOSSZEG: return l.forintText();
    case cS_DEVT: return l.onDebit ? l.foreignText() : QString();
    case cS_DEVK: return l.onCredit ? l.foreignText() : QString();
    case cS_DEVE: return l.foreignBalanceText(l.foreignText());
    case cS_DEVOSSZEG: return l.foreignText();
    case cTARTOZIK: return r.debit;
    case cKOVETEL: return r.credit;
    case cELLENSZAMLA: return l.contra;
    case cPARTNERKOD: return r.partner;
    case cPARTNERNEV: return r.partnerName;
    default: return QString();
    }
}

qint64 TLedgerCardStream::Integer(int field) const
{
    if (!d->line) return 0;
    const CardLine &l = *d->line;
    switch (field) {
    case cEV: return l.r.year;
    case cKAPCSEV: return l.r.linkYear;
    case cHONAP: return l.month();
    case cTELEPHELY: return l.r.site;
    default: return 0;
    }
}

Money TLedgerCardStream::Amount(int field) const
{
    if (!d->line) return Money();
    const CardLine &l = *d->line;
    switch (field) {
    case cHUFT: return l.debit;
    case cHUFK: return l.credit;
    case cHUFE: return l.after.forint;
    case cHUFOSSZEG: return l.r.forint;
    case cDEVT: return l.foreignDebit;
    case cDEVK: return l.foreignCredit;
    case cDEVE: return l.after.foreign.Amount();
    case cDEVOSSZEG: return l.r.foreign;
    default: return Money();
    }
}

QDate TLedgerCardStream::Date(int field) const
{
    return d->line && field == cTELJESKELT ? d->line->r.performed : QDate();
}

} // namespace reports
