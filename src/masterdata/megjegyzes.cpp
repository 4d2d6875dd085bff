/*
 * Lets the user list, edit, view, delete and pick two-line notes. The list form checks that the
 * current note still exists before it acts on it, then hands a store run to the shared register
 * code, which opens the dialog through the run's callback. The dialog works directly on the
 * caller's record.
 */
#include "masterdata/megjegyzes.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"

#include <QLineEdit>

namespace {
// One width serves the edits and the reading back in ControlsToRecord, so the two limits cannot
// drift apart.
constexpr int LineWidth = 140;
}

// The record is held by reference and must outlive the dialog.
TMegjegyzesekDlg::TMegjegyzesekDlg(TMegjegyzesRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Megjegyzés szövege  ]  "), parent), m_rec(rec)
{
    Megjegyzes1View = addLineEdit(QStringLiteral("Megjegyzés (Bizonylatfej általános szövege) :"), "Megjegyzes1View", LineWidth);
    Megjegyzes2View = addLineEdit(QString(), "Megjegyzes2View", LineWidth);
    initialize();
}

void TMegjegyzesekDlg::RecordToControls()
{
    Megjegyzes1View->setText(m_rec.MEGJEGYZ[0]);
    Megjegyzes2View->setText(m_rec.MEGJEGYZ[1]);
}

void TMegjegyzesekDlg::ControlsToRecord()
{
    m_rec.MEGJEGYZ[0] = FieldText(Megjegyzes1View, LineWidth);
    m_rec.MEGJEGYZ[1] = FieldText(Megjegyzes2View, LineWidth);
    // Runs after both lines are read, since it works on the pair.
    reg::MoveNoteLinesUp(m_rec);
}

// Checks m_rec, not the edits, so typed text counts only after ControlsToRecord.
reg::TFieldCheck TMegjegyzesekDlg::CheckRecord() { return reg::CheckNote(m_rec); }

QWidget *TMegjegyzesekDlg::FieldControl(int field) const
{
    return field == reg::KeyField ? Megjegyzes1View : Megjegyzes2View;
}

bool RunMegjegyzesekDlg(TMegjegyzesRecord &rec, int mode, QWidget *parent)
{
    TMegjegyzesekDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// Uses DGear() without a null check; SelectNote tests it before building the list.
TMegjegyzesekFM::TMegjegyzesekFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_Megjegyz, maintenance, parent)
{
    setObjectName(QStringLiteral("MegjegyzesekFM"));
    setCaptions(QStringLiteral("  [  Megjegyzések  ]  "), QStringLiteral("Új szöveg  [F3]"),
                QStringLiteral("Megjegyzés, bizonylat szöveg keresése"));
    setColumns({{QStringLiteral("MEGJEGYZ1"), QStringLiteral("Megjegyzés szöveg (1. sor)"), 50},
                {QStringLiteral("MEGJEGYZ2"), QStringLiteral("Megjegyzés szöveg (2. sor)"), 40}});
    // Alphabetical by the two texts, in Hungarian order.
    setIndexName(QStringLiteral("MEGJEGYZ"));
    showViewButton();
    enableFastFind(&reg::TFastFindBuffer::noteCharacter);
}

bool TMegjegyzesekFM::noteStillThere()
{
    return standOnCurrent(QStringLiteral("(Feltehetőleg egy másik felhasználó időközben törölte a megjegyzést.)"));
}

reg::TStoreRun TMegjegyzesekFM::storeRun(TMegjegyzesek &record)
{
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    // The run keeps pointers to the table and record, and the callback refers to both form and
    // record, so all must live until the run ends.
    run.dialog = [this, &record](int mode) { return RunMegjegyzesekDlg(record.rec, mode, this); };
    return run;
}

void TMegjegyzesekFM::EditRecord()
{
    if (noteStillThere()) TRecordListForm::EditRecord();
}

void TMegjegyzesekFM::ViewRecord()
{
    if (!noteStillThere()) return;
    TMegjegyzesek record(&table());
    reg::RunView(storeRun(record));
}

void TMegjegyzesekFM::DeleteRecord()
{
    if (noteStillThere()) deleteWith(1902, {});
}

void TMegjegyzesekFM::Select()
{
    // The empty list is tested first, so the row check is not made without a row.
    if (isListEmpty() || !noteStillThere()) {
        reject();
        return;
    }
    accept();
}

bool SelectNote(TMegjegyzesRecord &Rec, QWidget *parent)
{
    TDGear *gear = DGear();
    if (gear && gear->DB_Megjegyz.isActive()) {
        TMegjegyzesekFM list(false, parent);
        TMegjegyzesek note(&gear->DB_Megjegyz);
        if (RunPicker(list) && note.Read()) {
            Rec = note.rec;
            return true;
        }
    }
    // Reached on cancel, a failed read or an inactive table alike. Whatever Rec held before is
    // lost, so a caller who wants to keep it passes a copy.
    TMegjegyzesek::ClearRecord(Rec);
    return false;
}

void ShowNotes(QWidget *parent) { RunRegister<TMegjegyzesekFM>(parent); }
