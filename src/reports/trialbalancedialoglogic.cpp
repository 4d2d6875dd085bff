#include "reports/trialbalancedialoglogic.h"

#include "reports/ledgerfilterlogic.h"
#include "reports/listfilterlogic.h"
#include "platform/dates.h"
#include "printing/reportparams.h"

namespace reports {

QString TrialBalanceParameterFile() { return ParameterFileName(QStringLiteral("FokonyviKivonat")); }

void WriteTrialBalanceParameters(TParametersINIClass &ini, const TFokonyviKivonatParameter &p)
{
    const TSavedGroupWriter saved(ini);
    saved.number("EV", p.EV);
    saved.text("NAPLOJEL", p.NAPLOJEL);
    saved.text("NAPLONEV", p.NAPLONEV);
    saved.text("DEVIZANEM", p.DEVIZANEM);
    saved.text("DEVIZANEV", p.DEVIZANEV);
    saved.text("KOLTSEGVISELO", p.KOLTSEGVISELO);
    saved.text("KOLTSEGVISELOSZOVEG", p.KOLTSEGVISELOSZOVEG);
    saved.date("TDATUM1", p.TDATUM1);
    saved.date("TDATUM2", p.TDATUM2);
    saved.date("BDATUM1", p.BDATUM1);
    saved.date("BDATUM2", p.BDATUM2);
    saved.number("SZAMLASZAM1", NumberOrNone(p.SZAMLASZAM1));
    saved.number("SZAMLASZAM2", NumberOrNone(p.SZAMLASZAM2));
    saved.number("KIVONATMOD", p.KIVONATMOD);
    saved.number("SZAMLATUKORMEGNEVEZES", p.SZAMLATUKORMEGNEVEZES);
    saved.number("FEJLECNYELV", p.FEJLECNYELV);
    saved.on("NYITOT", p.NYITOT);
    saved.on("ZAROT", p.ZAROT);
    saved.on("CSAKFORGALOM", p.CSAKFORGALOM);
    saved.on("ESZKOZFORRAS", p.ESZKOZFORRAS);
    saved.on("MERLEGEREDMENY", p.MERLEGEREDMENY);
    saved.on("CSAKSZAMLAOSZTALYOK", p.CSAKSZAMLAOSZTALYOK);
    saved.on("SZAMLAOSZTALYONKENTUJLAP", p.SZAMLAOSZTALYONKENTUJLAP);
    saved.on("FEKVOA4", p.FEKVOA4);
    saved.number("HONAP1", p.HONAP1);
    saved.number("HONAP2", p.HONAP2);
}

void ReadTrialBalanceParameters(const TParametersINIClass &ini, TFokonyviKivonatParameter &p)
{
    const TSavedGroupReader saved(ini);
    auto account = [&](const char *key) {
        const int v = saved.number(key, -1);
        return v >= 0 ? QString::number(v).left(8) : QString();
    };
    auto choice = [&](const char *key, int last) {
        const int v = saved.number(key, 0);
        return v >= 0 && v <= last ? v : 0;
    };
    p.EV = mv::clampYear(saved.number("EV", p.EV));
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
