#include "data/schema.h"

#include <QHash>

namespace schema {

namespace {

Field str(const QString &name, int width, const QString &cleared = QString())
{
    return Field{name, FieldType::String, width, cleared.isEmpty() ? QVariant() : QVariant(cleared)};
}
Field byte(const QString &name, int cleared = 0) { return Field{name, FieldType::Byte, 0, cleared ? QVariant(cleared) : QVariant()}; }
Field i16(const QString &name, int cleared = 0) { return Field{name, FieldType::Int16, 0, cleared ? QVariant(cleared) : QVariant()}; }
Field i32(const QString &name, int cleared = 0) { return Field{name, FieldType::Int32, 0, cleared ? QVariant(cleared) : QVariant()}; }
Field money(const QString &name, qlonglong clearedUnits = 0)
{
    return Field{name, FieldType::Money, 0, clearedUnits ? QVariant(clearedUnits) : QVariant()};
}
Field date(const QString &name) { return Field{name, FieldType::Date, 0, QVariant(mv::nullDate())}; }
Field zeroDay(const QString &name) { return Field{name, FieldType::Date, 0, QVariant(zeroDate())}; }
Field boolean(const QString &name, bool cleared = false) { return Field{name, FieldType::Boolean, 0, cleared ? QVariant(true) : QVariant()}; }

Index idx(const QString &tag, const QStringList &fields, bool unique = false, bool hu = false)
{
    Index i;
    i.tag = tag;
    i.fields = fields;
    i.unique = unique;
    i.collateHu = hu;
    return i;
}

constexpr qlonglong One = 10000;  // 1.0000 in ten-thousandths

QList<Table> buildTables()
{
    QList<Table> all;

    // Partners and their sites.
    all.append(Table{QStringLiteral("PartnerTorzs"), Location::Company,
        {str("PARTNER", 15), byte("TELEPHELY"), str("NEV", 30), str("HOSSZUNEV", 120),
         str("ORSZAGKOD", 3, "HU"), str("SZEKIRSZ", 7), str("SZEKVAROS", 30), str("SZEKCIM", 40),
         str("TELEPIRSZ", 7), str("TELEPVAROS", 30), str("TELEPCIM", 40), str("ADOSZAM", 11),
         str("ADOAZON", 10), str("EUADOSZAM", 17), str("OSTERMELOI", 20), str("BANKSZLA", 24),
         byte("FIZETESMOD"), byte("FIZETESIDO", 8), str("DEVIZANEM", 3, "HUF"), byte("JELLEG"),
         str("TELEFON1", 20), str("TELEFON2", 20), str("EMAIL", 35), str("WEB", 40),
         str("UGYVEZETO", 30), str("KAPCSOLAT", 30)},
        // Duplicate partner rows can come in through older data; a repair removes them, so the
        // code index is not unique.
        {idx("PARTNER", {"PARTNER", "TELEPHELY"}), idx("NEV", {"NEV"}, false, true),
         idx("ADOSZAM", {"ADOSZAM"}), idx("EUADOSZAM", {"EUADOSZAM"})}});

    all.append(Table{QStringLiteral("Orszagok"), Location::Common,
        {str("ORSZAGKOD", 3), str("ORSZAG", 30)},
        {idx("ORSZAGKOD", {"ORSZAGKOD"}, true), idx("ORSZAG", {"ORSZAG"}, false, true)}});

    // One row per currency and rate date.
    all.append(Table{QStringLiteral("Devizak"), Location::Company,
        {str("DEVIZANEM", 3), str("DEVIZANEV", 20), money("VETELI", One), money("ELADASI", One),
         money("MNB", One), money("ERTEKELESI", One), i16("MENNYISEG", 1), date("DATUM")},
        {idx("DEVIZANEM", {"DEVIZANEM", "DATUM"}, true)}});

    all.append(Table{QStringLiteral("PartnerJelleg"), Location::Company,
        {i16("JELLEG"), str("SZOVEG", 25), boolean("BELSO")},
        {idx("JELLEGKOD", {"JELLEG"}, true)}});

    // The same postal code may stand for several places.
    all.append(Table{QStringLiteral("Helysegek"), Location::Common,
        {str("IRSZ", 7), str("HELYSEG", 30)},
        {idx("IRSZAM", {"IRSZ", "HELYSEG"}), idx("HELYSEG", {"HELYSEG"}, false, true)}});

    {
        QList<Field> f{i16("EV"), str("NAPLOJEL", 3), str("NAPLONEV", 45), byte("KEPTIPUS"),
                       boolean("SORSZ_AUTO"), str("SORSZ_JEL", 6), i32("SORSZAM"), i32("DEVIZAMOD", 2),
                       money("AFA_ALAPSZ"), boolean("AFA_OROKOL", true), i16("AFA_TIPUS")};
        for (int i = 1; i <= 4; ++i)
            f.append(str(QStringLiteral("AFA_SOR%1").arg(i), 2));
        f.append(str("DEVIZANEM", 3, "HUF"));
        f.append(boolean("PART_KELL"));
        f.append(QList<Field>{str("K_AFA_T", 8), str("K_AFA_K", 8), str("K_AFA_TEX", 50)});
        for (int i = 1; i <= 5; ++i) {
            f.append(str(QStringLiteral("TETEL%1_T").arg(i), 8));
            f.append(str(QStringLiteral("TETEL%1_K").arg(i), 8));
            f.append(str(QStringLiteral("TETEL%1_TEX").arg(i), 50));
        }
        f.append(boolean("AFAOSSZES", true));
        all.append(Table{QStringLiteral("Naplok"), Location::Company, f,
                         {idx("EVNAPLO", {"EV", "NAPLOJEL"}, true)}});
    }

    // The cleared year of an account is today's year; the record class sets it, the column
    // default stays a constant.
    all.append(Table{QStringLiteral("SzlaTukor"), Location::Company,
        {i16("EV"), str("SZAMLASZAM", 8), str("SZAMLANEV", 60), str("SZLANEV_2", 50),
         str("SZLANEV_3", 50), boolean("KTSGV_KELL"), boolean("PARTN_KELL"), byte("KONTJELLEG"),
         boolean("CSOMOPONT")},
        {idx("EVSZAMLA", {"EV", "SZAMLASZAM"}, true), idx("SZAMLANEV", {"EV", "SZAMLANEV"}, false, true)}});

    {
        QList<Field> f{i16("EV"), str("SZAMLASZAM", 8)};
        for (int i = 0; i < 16; ++i)
            f.append(money(QStringLiteral("TARTOZIK%1").arg(i)));
        for (int i = 0; i < 16; ++i)
            f.append(money(QStringLiteral("KOVETEL%1").arg(i)));
        all.append(Table{QStringLiteral("SzlaGyujto"), Location::Temp, f,
                         {idx("EVSZAMLA", {"EV", "SZAMLASZAM"})}});
    }

    all.append(Table{QStringLiteral("FizetesModok"), Location::Common,
        {byte("FIZETESMOD"), str("SZOVEG", 35), boolean("BELSO")},
        {idx("FIZETESMOD", {"FIZETESMOD"}, true)}});

    all.append(Table{QStringLiteral("AFATipusok"), Location::Company,
        {i16("EV", 1980), i16("AFATIPUS"), str("SZOVEG", 40), str("BEVSOR1", 2), str("BEVSOR2", 2),
         str("BEVSOR3", 2), str("BEVSOR4", 2), money("AFASZAZ")},
        {idx("AFATIPUSOK", {"EV", "AFATIPUS"}, true)}});

    // Voucher headers: the voucher key is unique.
    all.append(Table{QStringLiteral("BizonylatFej"), Location::Company,
        {i16("EV"), str("NAPLOJEL", 3), str("BIZONYSZAM", 15), str("SZAMLASZAM", 25),
         date("BIZONYKELT"), date("TELJESKELT"), date("AFADATUM"), date("FIZETHATAR"),
         byte("FIZETESMOD"), str("PARTNER", 15), byte("PART_TELEP"), str("DEVIZANEM", 3, "HUF"),
         str("MEGJEGYZ1", 140), str("MEGJEGYZ2", 140), money("EGYEN_NYIT"), money("EGYEN_ZAR"),
         money("FIZETENDO"), money("AFABRUTTO"), money("AFANETTO"), money("AFAOSSZEG"),
         date("LEZARAS"), date("AFAZARAS"), boolean("IRANY"), boolean("STORNO"), byte("AUTOMATA"),
         i16("STATUSZ"), str("LASTUSER", 15), date("ROGZITES"), date("LASTDATUM"),
         i16("SOROK_KONT"), i16("SOROK_AFA")},
        {idx("BIZONYLAT", {"EV", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("SZAMLASZAM", {"EV", "NAPLOJEL", "SZAMLASZAM"}),
         idx("PARTNER", {"PARTNER", "PART_TELEP"}),
         idx("BIZONYKELT", {"BIZONYKELT"}),
         idx("AFADATUM", {"AFADATUM"}),
         // The latest valid voucher date of a journal (the date a new voucher starts from),
         // read from the index alone whatever the journal's size.
         idx("NAPLODATUM", {"EV", "NAPLOJEL", "STORNO", "BIZONYKELT"}),
         // The voucher lists' order by journal and date: a year's vouchers come in that order
         // from the index, the first at once, never sorted whole before the first row.
         idx("NAPLOKELT", {"EV", "NAPLOJEL", "BIZONYKELT", "BIZONYSZAM"}, true),
         // The voucher browser's orders by a header field: each year's vouchers walked in that
         // order from any voucher on, both ways, without sorting the year (the key makes them
         // unique, so the lines of each voucher follow in their own order).
         idx("EVROGZITES", {"EV", "ROGZITES", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("EVSZAMLASZAM", {"EV", "SZAMLASZAM", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("EVBRUTTO", {"EV", "AFABRUTTO", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("EVNETTO", {"EV", "AFANETTO", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("EVKELT", {"EV", "BIZONYKELT", "NAPLOJEL", "BIZONYSZAM"}, true),
         idx("EVTELJES", {"EV", "TELJESKELT", "NAPLOJEL", "BIZONYSZAM"}, true),
         // The reconciliation list's order by voucher number (its default): a year's vouchers
         // in that order from the index, the first screen at once.
         idx("EVBIZONYSZAM", {"EV", "BIZONYSZAM", "NAPLOJEL"}, true)}});

    // VAT lines of the vouchers, kept together in key order.
    all.append(Table{QStringLiteral("BizonylatAFAK"), Location::Company,
        {i16("EV"), str("NAPLOJEL", 3), str("BIZONYSZAM", 15), str("SZAMLASZAM", 25),
         i16("TETELSORSZ"), date("TELJESKELT"), date("AFADATUM"), i16("AFATIPUS"),
         str("AFABEVSOR1", 2), str("AFABEVSOR2", 2), str("AFABEVSOR3", 2), str("AFABEVSOR4", 2),
         money("AFA_SZAZ"), money("BRUTTO"), money("NETTO"), money("AFAOSSZEG"),
         money("DEVBRUTTO"), money("DEVNETTO"), money("DEVAFAOSSZ")},
        {idx("BIZONYLAT", {"EV", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}),
         idx("AFATIPUS", {"EV", "AFATIPUS"})}});

    // Posting lines: in voucher order, by the voucher a line settles (KAPCSOL), by the
    // accounts the account cards walk, and the voucher browser's orders by a line field (each
    // year's lines by partner, cost bearer, debit or credit account, then by their key).
    all.append(Table{QStringLiteral("BizonylatTetelek"), Location::Company,
        {i16("EV"), str("NAPLOJEL", 3), str("BIZONYSZAM", 15), i16("TETELSORSZ"), i16("KAPCSEV"),
         str("KAPCSNAPLO", 3), str("KAPCSBIZSZ", 15), str("TARTOZIK", 8), str("KOVETEL", 8),
         money("FORINTOSSZ"), money("DEVIZAOSSZ"), str("DEVIZANEM", 3, "HUF"), money("DEVIZAOSZ2"),
         str("DEVIZANEM2", 3, "HUF"), money("ARFOLYAM", One), str("SZOVEG", 50), str("KTSGVISELO", 20),
         str("PARTNER", 15), byte("TELEPHELY"), byte("FUGGOTETEL"), boolean("IRANY", true)},
        {idx("BIZONYLAT", {"EV", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}),
         idx("KAPCSOL", {"KAPCSEV", "KAPCSNAPLO", "KAPCSBIZSZ"}),
         idx("TARTOZIK", {"TARTOZIK"}), idx("KOVETEL", {"KOVETEL"}),
         idx("EVPARTNER", {"EV", "PARTNER", "TELEPHELY", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}),
         idx("EVKTSGVISELO", {"EV", "KTSGVISELO", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}),
         idx("EVTARTOZIK", {"EV", "TARTOZIK", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}),
         idx("EVKOVETEL", {"EV", "KOVETEL", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"})}});

    all.append(Table{QStringLiteral("Megjegyzesek"), Location::Company,
        {str("MEGJEGYZ1", 140), str("MEGJEGYZ2", 140)},
        {idx("MEGJEGYZ", {"MEGJEGYZ1", "MEGJEGYZ2"}, false, true)}});

    all.append(Table{QStringLiteral("GKodFejek"), Location::Company,
        {str("GKOD", 8), str("SZOVEG", 50), boolean("EREDETI"), boolean("CSOMOPONT")},
        {idx("GKOD", {"GKOD"}, true)}});

    // Column order of the table (the record orders KTSGVISELO after TETELSORSZ).
    all.append(Table{QStringLiteral("GKodSorok"), Location::Company,
        {str("GKOD", 8), i16("TETELSORSZ"), str("TARTOZIK", 8), str("KOVETEL", 8), str("SZOVEG", 50),
         str("KTSGVISELO", 20)},
        {idx("GKOD", {"GKOD", "TETELSORSZ"})}});

    all.append(Table{QStringLiteral("Koltsegviselok"), Location::Company,
        {str("KTSGVISELO", 20), str("SZOVEG", 50)},
        {idx("KTSGVISELO", {"KTSGVISELO"}, true), idx("SZOVEG", {"SZOVEG"}, false, true)}});

    all.append(Table{QStringLiteral("KeszAFAListak"), Location::Company,
        {byte("ISZAKTIP"), date("ISZAK_TOL"), date("ISZAK_IG"), boolean("SZGYUJT"), date("SZGY_TOL"),
         date("SZGY_IG"), byte("BEV"), byte("BEVTIP"), byte("SORREND"), boolean("PARTNNEV"),
         boolean("MEGJEGYZ"), date("BENYUJTDAT"), date("GEPDAT"), str("FELHASZN", 20),
         str("FILENEV", 254), i32("ATVKOV"), i32("BEVOSSZ"), str("AZONOSITO", 10), i32("VISSZAIG"),
         i32("ATVBE"), boolean("ELSZAMOL"), i32("KIFIZETLEN"), boolean("KIFTAROL"),
         str("MASKIV", 64), str("KIFKIV", 64), byte("ATVFORRAS"), date("ATVTOL"), date("ATVIG")},
        {idx("ISZAK", {"ISZAKTIP", "ISZAK_TOL"})}});

    all.append(Table{QStringLiteral("AKodFejek"), Location::Company,
        {str("KOD", 6), str("SZOVEG", 50)},
        {idx("KOD", {"KOD"}, true)}});

    // Template lines have no line number: they keep the order in which they were stored.
    all.append(Table{QStringLiteral("AKodSorok"), Location::Company,
        {str("KOD", 6), str("MIT", 8), str("MIRE", 8), str("ATVSZAMLA", 8), str("SZOVEG", 50),
         boolean("KEREKITES"), str("NYERESEG", 8), str("VESZTESEG", 8)},
        {idx("KOD", {"KOD"})}});

    // Performed transfers; this register's record clears to all zeros, dates included.
    all.append(Table{QStringLiteral("Atvezetesek"), Location::Company,
        {i32("KOD"), zeroDay("DATUM"), str("USERNAME", 15), str("AKOD", 6), str("ASZOVEG", 50),
         i32("EV"), str("NAPLOJEL", 3), str("BIZONYSZAM", 15), zeroDay("KELTDATUM"), i32("SZUROEV"),
         i32("HONAP1"), i32("HONAP2"), zeroDay("TDATUM1"), zeroDay("TDATUM2"), boolean("NYOMTATAS"),
         boolean("STORNO")},
        {idx("KOD", {"KOD"}, true), idx("BIZONYLAT", {"EV", "NAPLOJEL", "BIZONYSZAM"}),
         idx("AKOD", {"SZUROEV", "AKOD"})}});

    all.append(Table{QStringLiteral("AlapKamatok"), Location::Company,
        {date("IDOPONT"), money("ALAPKAMAT")},
        {idx("IDOPONT", {"IDOPONT"})}});

    // The VAT lines the EU VAT-code conversion changed: each line's codes before the conversion
    // and the codes it wrote, so converting back restores exactly those lines as they were.
    all.append(Table{QStringLiteral("EUKonvSorok"), Location::Company,
        {i16("EV"), str("NAPLOJEL", 3), str("BIZONYSZAM", 15), i16("TETELSORSZ"), i16("AFATIPUS"),
         str("AFABEVSOR1", 2), str("AFABEVSOR2", 2), str("AFABEVSOR3", 2), str("AFABEVSOR4", 2), i16("UJAFATIPUS"),
         str("UJBEVSOR1", 2), str("UJBEVSOR2", 2), str("UJBEVSOR3", 2), str("UJBEVSOR4", 2)},
        {idx("BIZONYLAT", {"EV", "NAPLOJEL", "BIZONYSZAM", "TETELSORSZ"}, true)}});

    return all;
}

QString quoted(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString qualified(const QString &schemaName, const QString &name)
{
    return schemaName.isEmpty() ? name : schemaName + u'.' + name;
}

} // namespace

const Field *Table::field(const QString &name) const
{
    int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[i];
}

int Table::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Index *Table::index(const QString &tag) const
{
    for (const Index &i : indexes)
        if (i.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const QList<Table> &tables()
{
    static const QList<Table> all = buildTables();
    return all;
}

const Table *table(const QString &name)
{
    // Every record object asks by name (three for each voucher stored): the names are looked
    // up in hashes made once, as written first and then case folded.
    struct Names {
        QHash<QString, const Table *> exact, folded;
    };
    static const Names names = [] {
        Names n;
        // The first table of a name, as a walk of the list finds it.
        for (const Table &t : tables()) {
            if (!n.exact.contains(t.name)) n.exact.insert(t.name, &t);
            if (const QString key = t.name.toCaseFolded(); !n.folded.contains(key)) n.folded.insert(key, &t);
        }
        return n;
    }();
    if (const Table *t = names.exact.value(name, nullptr)) return t;
    return names.folded.value(name.toCaseFolded(), nullptr);
}

QList<const Table *> tablesAt(Location location)
{
    QList<const Table *> out;
    for (const Table &t : tables())
        if (t.location == location)
            out.append(&t);
    return out;
}

QVariant clearedValue(const Field &field)
{
    if (field.cleared.isValid())
        return field.cleared;
    switch (field.type) {
    case FieldType::String: return QStringLiteral("");  // an empty text, never NULL
    case FieldType::Byte:
    case FieldType::Int16:
    case FieldType::Int32: return 0;
    case FieldType::Money: return qlonglong(0);
    case FieldType::Date: return mv::nullDate();
    case FieldType::Boolean: return false;
    case FieldType::Float: return 0.0;
    }
    return QVariant();
}

QString sqlDefault(const Field &field)
{
    const QVariant v = clearedValue(field);
    switch (field.type) {
    case FieldType::String: return quoted(v.toString());
    case FieldType::Byte:
    case FieldType::Int16:
    case FieldType::Int32: return QString::number(v.toInt());
    case FieldType::Money: return QString::number(v.toLongLong());
    case FieldType::Date: return quoted(v.toDate().toString(Qt::ISODate));
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 17);
    }
    return QStringLiteral("''");
}

QString columnDefinition(const Field &field)
{
    QString type;
    switch (field.type) {
    case FieldType::String:
    case FieldType::Date: type = QStringLiteral("TEXT"); break;
    case FieldType::Float: type = QStringLiteral("REAL"); break;
    default: type = QStringLiteral("INTEGER"); break;
    }
    return field.name + u' ' + type + QStringLiteral(" NOT NULL DEFAULT ") + sqlDefault(field);
}

QString indexSqlName(const Table &table, const Index &index)
{
    return table.name + u'_' + index.tag;
}

QStringList createIndexSql(const Table &table, const QString &schemaName)
{
    QStringList out;
    for (const Index &i : table.indexes) {
        QStringList cols;
        for (const QString &c : i.fields) {
            QString col = c;
            const Field *f = table.field(c);
            if (i.collateHu && f && f->type == FieldType::String)
                col += QStringLiteral(" COLLATE HU");
            if (i.descending)
                col += QStringLiteral(" DESC");
            cols.append(col);
        }
        out.append(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                       .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                            qualified(schemaName, indexSqlName(table, i)), table.name,
                            cols.join(QStringLiteral(", "))));
    }
    return out;
}

QString referencedJournalKey(const QString &alias) { return QStringLiteral("UPPER(%1NAPLOJEL)").arg(alias); }
QString referencedNumberKey(const QString &alias) { return QStringLiteral("UPPER(TRIM(%1BIZONYSZAM))").arg(alias); }
QString referringJournalKey(const QString &alias) { return QStringLiteral("UPPER(TRIM(%1KAPCSNAPLO))").arg(alias); }
QString referringNumberKey(const QString &alias) { return QStringLiteral("UPPER(TRIM(%1KAPCSBIZSZ))").arg(alias); }

QStringList referenceIndexSql(const QString &schemaName)
{
    // Only the lines that refer to a voucher (a year given) are indexed: most lines refer to
    // none, and storing them costs what it did.
    // The number leads: a reference names all three, while a query of a year's vouchers or
    // lines alone never takes these indexes for the key's own.
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON BizonylatFej (%3, EV, %2)")
                .arg(qualified(schemaName, QStringLiteral("BizonylatFej_HIVATKOZOTT")), referencedJournalKey(QString()),
                     referencedNumberKey(QString())),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON BizonylatTetelek (%3, KAPCSEV, %2) WHERE KAPCSEV<>0")
                .arg(qualified(schemaName, QStringLiteral("BizonylatTetelek_HIVATKOZAS")), referringJournalKey(QString()),
                     referringNumberKey(QString()))};
}

QString rowIdentityDefinition()
{
    return QString::fromUtf16(RowIdentityColumn) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QStringList createTableSql(const Table &table, const QString &schemaName, bool withRowIdentity)
{
    QStringList cols;
    for (const Field &f : table.fields)
        cols.append(columnDefinition(f));
    if (withRowIdentity && table.location != Location::Temp) cols.append(rowIdentityDefinition());
    QStringList out;
    out.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                   .arg(qualified(schemaName, table.name), cols.join(QStringLiteral(", "))));
    out.append(createIndexSql(table, schemaName));
    return out;
}

} // namespace schema
