#pragma once
// The transfer definition the two-desk tests write: the balance of 52 carried to 582 through
// 389, in one line.
#include "data/templates.h"

inline void SetCostTransfer(TAKodBuffer &buffer, const QString &code, const QString &text)
{
    buffer.Clear();
    TAKodFejRecord h;
    h.KOD = code;
    h.SZOVEG = text;
    buffer.SetHeader(h);
    TAKodSorRecord l;
    TAKodSorok::ClearRecord(l);
    l.MIT = QStringLiteral("52");
    l.MIRE = QStringLiteral("582");
    l.ATVSZAMLA = QStringLiteral("389");
    l.SZOVEG = QStringLiteral("Átvezetés");
    buffer.AddLine(l);
}
