#include "masterdata/iranyitoszam.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"
#include "masterdata/usage.h"

#include <QLineEdit>

namespace {
constexpr int PostalCodeWidth = 7, PostalPlaceWidth = 30;
}

TIranyitoSzamDlg::TIranyitoSzamDlg(TIranyitoSzamRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Irányítószám és helységadatok  ]  "), parent), m_rec(rec)
{
    IranyitoszamView = addLineEdit(QStringLiteral("Irányítószám :"), "IranyitoszamView", PostalCodeWidth);
    HelysegView = addLineEdit(QStringLiteral("Helység :"), "HelysegView", PostalPlaceWidth);
    setKeyFields({IranyitoszamView});
    initialize();
}

void TIranyitoSzamDlg::RecordToControls()
{
    IranyitoszamView->setText(m_rec.IRSZ);
    HelysegView->setText(m_rec.HELYSEG);
}

void TIranyitoSzamDlg::ControlsToRecord()
{
    m_rec.IRSZ = FieldText(IranyitoszamView, PostalCodeWidth);
    m_rec.HELYSEG = FieldText(HelysegView, PostalPlaceWidth);
}

reg::TFieldCheck TIranyitoSzamDlg::CheckRecord() { return reg::CheckPostalCode(m_rec); }

QWidget *TIranyitoSzamDlg::FieldControl(int field) const
{
    return field == reg::KeyField ? IranyitoszamView : HelysegView;
}

bool RunIranyitoSzamDlg(TIranyitoSzamRecord &rec, int mode, QWidget *parent)
{
    TIranyitoSzamDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

TIranyitoSzamFM::TIranyitoSzamFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_Helysegek, maintenance, parent)
{
    setObjectName(QStringLiteral("IranyitoSzamFM"));
    setCaptions(QStringLiteral("  [  Irányítószámok  ]"), QStringLiteral("Új irányítószám  [F3]"),
                QStringLiteral("Irányítószám, helység keresése"));
    setColumns({{QStringLiteral("IRSZ"), QStringLiteral("Irányítószám"), PostalCodeWidth},
                {QStringLiteral("HELYSEG"), QStringLiteral("Helység"), PostalPlaceWidth}});
    setSelectWhenEmpty(true);
}

reg::TStoreRun TIranyitoSzamFM::storeRun(TIranyitoSzamok &record)
{
    // The same code may be stored with several places: no duplicate test.
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    run.dialog = [this, &record](int mode) { return RunIranyitoSzamDlg(record.rec, mode, this); };
    return run;
}

void TIranyitoSzamFM::DeleteRecord()
{
    deleteWith(1104, [](const TIranyitoSzamok &r) {
        return UseRefusal(usage::PostalCodeUse(r.rec.IRSZ, r.rec.HELYSEG), 0,
                          QStringLiteral("A kijelölt helység nem törölhető, használatban van:"));
    });
}

QString SelectPostalCode(const QString &Code, bool WithList, QWidget *parent, bool *accepted)
{
    if (accepted) *accepted = false;
    const QString code = Code.trimmed();
    TDGear *gear = DGear();
    if (!gear || !gear->DB_Helysegek.isActive()) return code;
    mvdata::Table &t = gear->DB_Helysegek;
    const bool found = !code.isEmpty() && reg::KeyExists(t, QStringLiteral("IRSZ"), {code});
    QString result = code;
    if (found) {
        TIranyitoSzamok rec(&t);
        if (rec.Read()) result = rec.rec.IRSZ;
    }
    if (!WithList) return result;
    // Where the look-up left the table: Esc in the list goes back there, so a place the user
    // only browsed to never becomes the place written beside the code.
    const bool stood = t.hasCurrentRow();
    const mvdata::Bookmark before = stood ? t.bookmark() : mvdata::Bookmark{};
    TIranyitoSzamFM list(false, parent);
    if (RunPicker(list, found, 0, code)) {
        TIranyitoSzamok rec(&t);
        if (rec.Read()) result = rec.rec.IRSZ;
        if (accepted) *accepted = true;
    } else if (stood && !t.gotoBookmark(before)) {
        t.first();   // the row it stood on went meanwhile
    }
    return result;
}

QString PlaceOfPostalCode(const QString &Code)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_Helysegek.isActive() || Code.trimmed().isEmpty()) return QString();
    TIranyitoSzamok rec(&gear->DB_Helysegek);
    return rec.Read() && rec.rec.IRSZ == Code.trimmed() ? rec.rec.HELYSEG : QString();
}

void ShowPostalCodes(QWidget *parent) { RunRegister<TIranyitoSzamFM>(parent); }
