#include "reports/resultcollector.h"

#include "data/storage/query.h"
#include "shell/conversions.h"

#include <QHash>

namespace reports {

namespace {

struct ListColumn {
    const char *name;
    quint8 type;
    const char *label;
};

const ListColumn VoucherListColumns[] = {
    {"EV", MemoryFieldType::Integer, "Év"},
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel"},
    {"NAPLONEV", MemoryFieldType::String, "Naplónév"},
    {"BIZONYSZAM", MemoryFieldType::String, "Bizonylatszám"},
    {"SZAMLASZAM", MemoryFieldType::String, "Eredeti biz.sz."},
    {"BIZONYKELT", MemoryFieldType::DateTime, "Bizonylat kelte"},
    {"TELJESKELT", MemoryFieldType::DateTime, "Teljesítés"},
    {"PARTNER", MemoryFieldType::String, "Partnerkód"},
    {"NEV", MemoryFieldType::String, "Partnernév"},
    {"TELEPHELY", MemoryFieldType::Integer, "TH"},
    {"DEVIZANEM", MemoryFieldType::String, "Devizanem"},
    {"STORNO", MemoryFieldType::Boolean, "Stornó"},
    {"STORNOSZOVEG", MemoryFieldType::String, "Stornó?"},
    {"AUTOMATA", MemoryFieldType::Integer, "Jelleg"},
    {"AUTOMATASZOVEG", MemoryFieldType::String, "Jellege"},
    {"AFABRUTTO", MemoryFieldType::Currency, "Bruttó"},
    {"AFANETTO", MemoryFieldType::Currency, "Nettó"},
    {"AFAOSSZEG", MemoryFieldType::Currency, "ÁFA összeg"},
    {"DEVBRUTTO", MemoryFieldType::Currency, "Dev.bruttó"},
    {"DEVNETTO", MemoryFieldType::Currency, "Dev.nettó"},
    {"DEVAFAOSSZ", MemoryFieldType::Currency, "Dev.ÁFA összeg"},
    {"S_AFABRUTTO", MemoryFieldType::String, "Bruttó"},
    {"S_AFANETTO", MemoryFieldType::String, "Nettó"},
    {"S_AFAOSSZEG", MemoryFieldType::String, "ÁFA összeg"},
    {"S_DEVBRUTTO", MemoryFieldType::String, "Dev.bruttó"},
    {"S_DEVNETTO", MemoryFieldType::String, "Dev.nettó"},
    {"S_DEVAFAOSSZ", MemoryFieldType::String, "Dev.ÁFA összeg"},
    {"FIZETHATAR", MemoryFieldType::DateTime, "Fizetési határidő"},
    {"AFADATUM", MemoryFieldType::DateTime, "ÁFA dátum"},
    {"ROGZITES", MemoryFieldType::DateTime, "Rögzítés"},
    {"LASTDATUM", MemoryFieldType::DateTime, "Utolsó módosítás"},
    {"LEZARAS", MemoryFieldType::DateTime, "Lezárás"},
    {"MEGJEGYZ1", MemoryFieldType::String, "Megjegyzés 1."},
    {"MEGJEGYZ2", MemoryFieldType::String, "Megjegyzés 2."},
    {"FUGGOCOUNT", MemoryFieldType::Integer, "Függő tételek száma"},
    {"LEZART", MemoryFieldType::String, "Lezárt"},
    {"AUTOMATA2", MemoryFieldType::String, "Autom."},
    {"FUGGO", MemoryFieldType::String, "Függő"},
};

QString voucherKey(const QVariant &year, const QVariant &journal, const QVariant &number)
{
    return year.toString() + u'\x1f' + journal.toString() + u'\x1f' + number.toString();
}

} // namespace

std::unique_ptr<TTolvarMemoryDataTable> CollectVoucherList(const TListaData &data, TListQueryResult &result,
                                                           mvdata::CompanyDatabase &db,
                                                           const std::function<bool()> &cancelled)
{
    const TEgyeztetBizonylatParameter &p = data.EgyeztetBizonylat;
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    for (const ListColumn &c : VoucherListColumns) {
        const QString name = QString::fromLatin1(c.name);
        const int i = table->AddField(name, QString::fromUtf8(c.label), c.type);
        TTolvarMemoryField *field = table->GetField(i);
        field->ColumnIndex = data.ListFormat.ColumnIndex(name == u"AUTOMATA2" ? QStringLiteral("AUTOMATA") : name);
        field->Visible = field->ColumnIndex >= 0;
    }
    table->Prepare();

    // The pending lines of each voucher, counted once for the whole list.
    const bool counting = !(p.FUGGOK == 2 && data.ListFormat.ColumnIndex(QStringLiteral("FUGGOCOUNT")) < 0);
    QHash<QString, int> pending;
    if (counting) {
        TSqlText q;
        q.t("SELECT EV, NAPLOJEL, BIZONYSZAM, COUNT(*) AS N FROM ").t(Table("BizonylatTetelek")).t(" WHERE FUGGOTETEL>0");
        if (p.EV > 0) q.t(" AND EV=").v(p.EV);
        q.t(" GROUP BY EV, NAPLOJEL, BIZONYSZAM");
        mvdata::Query counts(&db);
        counts.setSql(q.sql, q.binds);
        if (counts.open())
            for (bool ok = counts.hasCurrentRow(); ok && !counts.eof(); ok = counts.next())
                pending.insert(voucherKey(counts.value(0), counts.value(1), counts.value(2)), counts.value(3).toInt());
    }
    QHash<QString, QString> journals;
    if (mvdata::Query *names = result.Lista2Q.get())
        for (bool ok = names->first(); ok && !names->eof(); ok = names->next())
            journals.insert(names->value(QStringLiteral("NAPLOJEL")).toString(), names->value(QStringLiteral("NAPLONEV")).toString());

    mvdata::Query *q = result.ListaQ.get();
    if (!q) return table;
    auto set = [&](const char *name) { return table->FieldDataByName(QString::fromLatin1(name)); };
    auto date = [](const QVariant &v) {
        const QDate d = mv::dateFromDbText(v.toString());
        return mv::isNullDate(d) ? QDate() : d;
    };
    for (bool ok = q->first(); ok && !q->eof() && !(cancelled && cancelled()); ok = q->next()) {
        const int count = pending.value(voucherKey(q->value(QStringLiteral("EV")), q->value(QStringLiteral("NAPLOJEL")),
                                                   q->value(QStringLiteral("BIZONYSZAM"))));
        const bool listed = !counting || p.FUGGOK == 2 || (p.FUGGOK == 1 && count > 0) || (p.FUGGOK == 0 && count == 0);
        if (!listed) continue;
        table->Append();
        for (const ListColumn &c : VoucherListColumns) {
            const QString name = QString::fromLatin1(c.name);
            if (q->fieldIndex(name) < 0) continue;
            const QVariant v = q->value(name);
            TTolvarMemoryFieldData *f = table->FieldDataByName(name);
            switch (c.type) {
            case MemoryFieldType::Integer: f->SetAsInteger(v.toInt()); break;
            case MemoryFieldType::Boolean: f->SetAsBoolean(v.toInt() != 0); break;
            case MemoryFieldType::Currency: f->SetAsCurrency(Money::fromUnits(v.toLongLong())); break;
            case MemoryFieldType::DateTime: {
                const QDate d = date(v);
                if (d.isValid()) f->SetAsDate(d);
                break;
            }
            default: f->SetAsString(v.toString()); break;
            }
        }
        const bool automatic = q->value(QStringLiteral("AUTOMATA")).toInt() >= 1;
        set("STORNOSZOVEG")->SetAsString(q->value(QStringLiteral("STORNO")).toInt() != 0 ? QStringLiteral("Stornó") : QString());
        set("AUTOMATASZOVEG")->SetAsString(automatic ? QStringLiteral("Automatikus") : QStringLiteral("Kézi"));
        set("AUTOMATA2")->SetAsString(automatic ? QStringLiteral("*") : QString());
        for (const char *amount : {"AFABRUTTO", "AFANETTO", "AFAOSSZEG", "DEVBRUTTO", "DEVNETTO", "DEVAFAOSSZ"})
            set(QByteArray("S_").append(amount).constData())
                ->SetAsString(FormatAmount(QString(), true, Money::fromUnits(q->value(QString::fromLatin1(amount)).toLongLong())));
        set("LEZART")->SetAsString(date(q->value(QStringLiteral("LEZARAS"))).isValid() ? QStringLiteral("*") : QString());
        set("FUGGOCOUNT")->SetAsInteger(count);
        set("FUGGO")->SetAsString(count > 0 ? QStringLiteral("*") : QString());
        set("NAPLONEV")->SetAsString(journals.value(q->value(QStringLiteral("NAPLOJEL")).toString()));
    }
    return table;
}

} // namespace reports
