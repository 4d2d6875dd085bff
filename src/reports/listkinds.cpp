#include "reports/listkinds.h"

#include <array>

namespace reports {

namespace {

const std::array<TListKindInfo, ListKindCount> &kinds()
{
    static const std::array<TListKindInfo, ListKindCount> table{{
        {QStringLiteral("Ismeretlen"), QStringLiteral("Ismeretlen"), QStringLiteral("Ismeretlen"), QStringLiteral("Ismeretlen")},
        {QStringLiteral("Számlatükör"), QStringLiteral("Számlatükör lista"), QStringLiteral("Szamlatukor.txt"), QStringLiteral("Szamlatukor")},
        {QStringLiteral("Gazdasági események"), QStringLiteral("Gazdasági események lista"), QStringLiteral("Esemenyek.txt"), QStringLiteral("Esemenyek")},
        {QStringLiteral("Költségviselők"), QStringLiteral("Költségviselők lista"), QStringLiteral("Koltsegviselok.txt"), QStringLiteral("Koltsegviselok")},
        {QStringLiteral("Partnerek"), QStringLiteral("Partnerlista"), QStringLiteral("Partnerek.txt"), QStringLiteral("Partnerek")},
        {QStringLiteral("Devizák"), QStringLiteral("Devizák lista"), QStringLiteral("Devizak.txt"), QStringLiteral("Devizak")},
        {QStringLiteral("Könyvelési bizonylatok"), QStringLiteral("Könyvelési bizonylatok lista"), QStringLiteral("Vegyesek.txt"), QStringLiteral("Vegyesek")},
        {QStringLiteral("Banki bizonylatok"), QStringLiteral("Banki bizonylatok lista"), QStringLiteral("Bankosak.txt"), QStringLiteral("Banki")},
        {QStringLiteral("Könyvelési karton"), QStringLiteral("Könyvelési karton"), QStringLiteral("Karton.txt"), QStringLiteral("Karton")},
        {QStringLiteral("Napló lista"), QStringLiteral("Napló lista"), QStringLiteral("Naplo.txt"), QStringLiteral("Naplo")},
        {QStringLiteral("Pénztár lista"), QStringLiteral("Pénztár lista"), QStringLiteral("Penztar.txt"), QStringLiteral("Penztar")},
        {QStringLiteral("Pénztárjelentés"), QStringLiteral("Pénztárjelentés"), QStringLiteral("Penztarjelentes.txt"), QStringLiteral("Penztarjelentes")},
        {QStringLiteral("Bizonylatlista"), QStringLiteral("Bizonylatlista"), QStringLiteral("Bizonylatok.txt"), QStringLiteral("Bizonylatok")},
        {QStringLiteral("Főkönyvi kivonat"), QStringLiteral("Főkönyvi kivonat"), QStringLiteral("FokonyviKivonat.txt"), QStringLiteral("FokonyviKivonat")},
        {QStringLiteral("Vevő-szállító analitika"), QStringLiteral("Vevő-szállító analitika"), QStringLiteral("VSZAnalitika.txt"), QStringLiteral("VSZAnalitika")},
        {QStringLiteral("ÁFA lista"), QStringLiteral("ÁFA lista"), QStringLiteral("AFALista.txt"), QStringLiteral("AFALista")},
        {QStringLiteral("Költségviselő analitika"), QStringLiteral("Költségviselő analitika"), QStringLiteral("KtsgvAnalitika.txt"), QStringLiteral("KtsgvAnalitika")},
        {QStringLiteral("Kimutatás"), QStringLiteral("Kimutatás"), QStringLiteral("Kimutatasok.txt"), QStringLiteral("Kimutatas")},
        {QStringLiteral("Bolti átlag ÁFA"), QStringLiteral("Bolti átlag ÁFA"), QString(), QString()},
        {QStringLiteral("Alvállalkozói analitika"), QStringLiteral("Alvállalkozói analitika"), QStringLiteral("AlvallalkozoAnalitika.txt"), QStringLiteral("AlvallalkozoAnalitika")},
        {QStringLiteral("ÁFA típusok"), QStringLiteral("ÁFA típusok lista"), QStringLiteral("AFATipusok.txt"), QStringLiteral("AFATipusok")},
        {QStringLiteral("ÁFA sorok"), QStringLiteral("ÁFA sorok lista"), QStringLiteral("AFATipusok.txt"), QStringLiteral("AFASorok")},
        {QStringLiteral("0460 - Közösségi termékértékesítések"), QStringLiteral("0460 bevallás"), QStringLiteral("Bevallas0460.txt"), QStringLiteral("Bevallas0460")},
        {QStringLiteral("0461 - Közösségi termékbeszerzések"), QStringLiteral("0461 bevallás"), QStringLiteral("Bevallas0461.txt"), QStringLiteral("Bevallas0461")},
    }};
    return table;
}

} // namespace

const TListKindInfo &ListKindInfo(int kind)
{
    return kinds()[kind >= 0 && kind < ListKindCount ? kind : 0];
}

bool IsGridKind(int kind)
{
    switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11: case 12: case 20:
        return true;
    default:
        return false;
    }
}

bool QueriesOnPrepare(int kind)
{
    switch (kind) {
    case 8: case 9: case 13: case 14: case 16: case 19: case 21:
        return false;
    default:
        return HasListQuery(kind);
    }
}

bool HasColumnDesigner(int kind)
{
    switch (kind) {
    case 4: case 8: case 9: case 12: case 14: case 16: case 19:
        return true;
    default:
        return false;
    }
}

bool HasListQuery(int kind)
{
    return kind >= 1 && kind < ListKindCount && kind != KindStatement && kind != KindShopAverageVat;
}

} // namespace reports
