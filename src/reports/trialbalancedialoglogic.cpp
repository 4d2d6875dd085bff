#include "reports/trialbalancedialoglogic.h"

#include "reports/ledgerfilterlogic.h"
#include "reports/listfilterlogic.h"
#include "platform/dates.h"
#include "printing/reportparams.h"

namespace reports {

QString TrialBalanceParameterFile() { return ParameterFileName(QStringLiteral("FokonyviKivonat")); }

void WriteTrialBalanceParameters(TParametersINIClass &ini, const TFokonyviKivonatParameter &p)
{
    auto w = [&](const char *key, const QString &value) { ini.WriteValue(QLatin1String(key), value); };
    w("EV", QString::number(p.EV));
    w("NAPLOJEL", p.NAPLOJEL);
    w("NAPLONEV", p.NAPLONEV);
    w("DEVIZANEM", p.DEVIZANEM);
    w("DEVIZANEV", p.DEVIZANEV);
    w("KOLTSEGVISELO", p.KOLTSEGVISELO);
    w("KOLTSEGVISELOSZOVEG", p.KOLTSEGVISELOSZOVEG);
    w("TDATUM1", dayNumber(p.TDATUM1));
    w("TDATUM2", dayNumber(p.TDATUM2));
    w("BDATUM1", dayNumber(p.BDATUM1));
    w("BDATUM2", dayNumber(p.BDATUM2));
    w("SZAMLASZAM1", QString::number(NumberOrNone(p.SZAMLASZAM1)));
    w("SZAMLASZAM2", QString::number(NumberOrNone(p.SZAMLASZAM2)));
    w("KIVONATMOD", QString::number(p.KIVONATMOD));
    w("SZAMLATUKORMEGNEVEZES", QString::number(p.SZAMLATUKORMEGNEVEZES));
    w("FEJLECNYELV", QString::number(p.FEJLECNYELV));
    w("NYITOT", flag(p.NYITOT));
    w("ZAROT", flag(p.ZAROT));
    w("CSAKFORGALOM", flag(p.CSAKFORGALOM));
    w("ESZKOZFORRAS", flag(p.ESZKOZFORRAS));
    w("MERLEGEREDMENY", flag(p.MERLEGEREDMENY));
    w("CSAKSZAMLAOSZTALYOK", flag(p.CSAKSZAMLAOSZTALYOK));
    w("SZAMLAOSZTALYONKENTUJLAP", flag(p.SZAMLAOSZTALYONKENTUJLAP));
    w("FEKVOA4", flag(p.FEKVOA4));
    w("HONAP1", QString::number(p.HONAP1));
    w("HONAP2", QString::number(p.HONAP2));
}

void ReadTrialBalanceParameters(const TParametersINIClass &ini, TFokonyviKivonatParameter &p)
{
    const TSavedGroupReader saved(ini);
    auto account = [&](const char *key) {
        const int v = readInt(ini, QLatin1String(key), -1);
        return v >= 0 ? QString::number(v).left(8) : QString();
    };
    auto choice = [&](const char *key, int last) {
        const int v = readInt(ini, QLatin1String(key), 0);
        return v >= 0 && v <= last ? v : 0;
    };
    p.EV = mv::clampYear(readInt(ini, QStringLiteral("EV"), p.EV));
    p.NAPLOJEL = saved.text("NAPLOJEL").left(3);
    p.NAPLONEV = saved.text("NAPLONEV").left(48);
    p.DEVIZANEM = saved.text("DEVIZANEM").left(3);
    p.DEVIZANEV = saved.text("DEVIZANEV").left(20);
    p.KOLTSEGVISELO = saved.text("KOLTSEGVISELO").left(20);
    p.KOLTSEGVISELOSZOVEG = saved.text("KOLTSEGVISELOSZOVEG").left(50);
    p.TDATUM1 = saved.date("TDATUM1");
    p.TDATUM2 = saved.date("TDATUM2");
    p.BDATUM1 = saved.date("BDATUM1");
    p.BDATUM2 = saved.date("BDATUM2");
    p.SZAMLASZAM1 = account("SZAMLASZAM1");
    p.SZAMLASZAM2 = account("SZAMLASZAM2");
    p.KIVONATMOD = choice("KIVONATMOD", 3);
    p.SZAMLATUKORMEGNEVEZES = choice("SZAMLATUKORMEGNEVEZES", 2);
    p.FEJLECNYELV = choice("FEJLECNYELV", 2);
    p.NYITOT = saved.on("NYITOT", true);
    p.ZAROT = saved.on("ZAROT", true);
    p.CSAKFORGALOM = saved.on("CSAKFORGALOM", false);
    p.ESZKOZFORRAS = saved.on("ESZKOZFORRAS", false);
    p.MERLEGEREDMENY = saved.on("MERLEGEREDMENY", false);
    p.CSAKSZAMLAOSZTALYOK = saved.on("CSAKSZAMLAOSZTALYOK", false);
    p.SZAMLAOSZTALYONKENTUJLAP = saved.on("SZAMLAOSZTALYONKENTUJLAP", false);
    p.FEKVOA4 = saved.on("FEKVOA4", false);
    p.HONAP1 = MonthValue(readText(ini, QStringLiteral("HONAP1"), QStringLiteral("0")), 0);
    p.HONAP2 = MonthValue(readText(ini, QStringLiteral("HONAP2"), QStringLiteral("13")), 13);
}

} // namespace reports
