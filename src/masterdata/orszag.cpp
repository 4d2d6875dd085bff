/*
 * Edits countries and lets other dialogs pick one. The list form fills a TStoreRun whose callbacks
 * open the dialog on a record and test whether its code is already stored. The dialog holds a
 * reference to that record, so what is typed lands in the caller's object. SelectCountry moves the
 * cursor of DB_Orszagok, opens the list over the same table, and after OK reads the chosen row
 * from that cursor.
 */
#include "masterdata/orszag.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"
#include "masterdata/usage.h"
#include "platform/textcut.h"

#include <QLineEdit>

namespace {
constexpr int CountryCodeWidth = 3, CountryNameWidth = 30;
}

TOrszagkodDlg::TOrszagkodDlg(TOrszagRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Országkód szerkesztése  ]"), parent), m_rec(rec)
{
    OrszagKodView = addLineEdit(QStringLiteral("Országkód :"), "OrszagKodView", CountryCodeWidth);
    OrszagNevView = addLineEdit(QStringLiteral("Az ország neve :"), "OrszagNevView", CountryNameWidth);
    // The edits must exist before the key is named, and both steps come before initialize().
    setKeyFields({OrszagKodView});
    initialize();
}

void TOrszagkodDlg::RecordToControls()
{
    OrszagKodView->setText(m_rec.ORSZAGKOD);
    OrszagNevView->setText(m_rec.ORSZAG);
}

void TOrszagkodDlg::ControlsToRecord()
{
    // Upper-casing here means "hu" reaches the duplicate test and the table as "HU".
    m_rec.ORSZAGKOD = FieldText(OrszagKodView, CountryCodeWidth).toUpper();
    m_rec.ORSZAG = FieldText(OrszagNevView, CountryNameWidth);
}

reg::TFieldCheck TOrszagkodDlg::CheckRecord() { return reg::CheckCountry(m_rec); }

QWidget *TOrszagkodDlg::FieldControl(int field) const
{
    return field == reg::KeyField ? OrszagKodView : OrszagNevView;
}

bool RunOrszagkodDlg(TOrszagRecord &rec, int mode, QWidget *parent)
{
    TOrszagkodDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

TOrszagKodFM::TOrszagKodFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_Orszagok, maintenance, parent)
{
    setObjectName(QStringLiteral("OrszagKodFM"));
    setCaptions(QStringLiteral("  [  Országkódok karbantartása  ]"), QStringLiteral("Új országkód  [F3]"),
                QStringLiteral("Ország keresése"));
    setColumns({{QStringLiteral("ORSZAGKOD"), QStringLiteral("OrszágKód"), 6},
                {QStringLiteral("ORSZAG"), QStringLiteral("Az ország rövid neve"), CountryNameWidth}});
    setSelectWhenEmpty(true);
}

reg::TStoreRun TOrszagKodFM::storeRun(TOrszagok &record)
{
    // The callbacks hold the record by reference, so the duplicate test reads the code as the
    // dialog left it, and the record must outlive the run. A default TRefusal means the code is
    // free.
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    run.dialog = [this, &record](int mode) { return RunOrszagkodDlg(record.rec, mode, this); };
    run.duplicate = [this, &record] {
        const QString code = record.rec.ORSZAGKOD;
        return reg::KeyExists(table(), QStringLiteral("ORSZAGKOD"), {code})
                   ? reg::TRefusal{1003, QStringLiteral("( %1 )").arg(code)} : reg::TRefusal{};
    };
    run.keyTakenMessage = 1003;
    return run;
}

void TOrszagKodFM::DeleteRecord()
{
    if (!maintenance()) return;
    deleteWith(1004, [](const TOrszagok &r) { return UseRefusal(usage::CountryUse(r.rec.ORSZAGKOD), 1005, {}, QStringLiteral("partner:")); });
}

QString SelectCountry(const QString &Code, QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_Orszagok.isActive()) return mv::cutToWidth(Code, CountryCodeWidth);
    mvdata::Table &t = gear->DB_Orszagok;
    // Stays true for an empty code, since the first row is then the wanted one.
    bool found = true;
    if (!Code.isEmpty())
        found = reg::KeyExists(t, QStringLiteral("ORSZAGKOD"), {Code});
    else
        t.first();
    // Starts as the given code, so cancel and a failed Read both hand it back.
    QString result = Code;
    TOrszagKodFM list(false, parent);
    if (RunPicker(list, found, 0, Code)) {
        TOrszagok rec(&t);
        if (rec.Read()) result = rec.rec.ORSZAGKOD.trimmed();
    }
    return mv::cutToWidth(result, CountryCodeWidth);
}

void ShowCountries(QWidget *parent) { RunRegister<TOrszagKodFM>(parent); }
