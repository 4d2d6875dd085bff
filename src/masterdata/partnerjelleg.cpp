/*
 * Keeps the list of partner types, each a short number with a text, and lets other code pick one
 * or look up its text. The list form supplies the register code with callbacks that open the
 * dialog on a record and refuse a taken code or a protected row. The picker and the text lookup
 * share one open table with the list and move its cursor, so a caller must not count on the
 * position it had before.
 */
#include "masterdata/partnerjelleg.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"
#include "masterdata/usage.h"

#include <QLineEdit>

namespace {
// The text width serves the input, the reading back and the list column, so the three change
// together.
constexpr int KindCodeDigits = 2, KindTextWidth = 25;
const QString KindCodeField = QStringLiteral("JELLEG");
}

TPartnerJellegDlg::TPartnerJellegDlg(TPartnerJellegRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Partner jelleg adatai  ]  "), parent), m_rec(rec)
{
    JellegKodView = addNumberEdit(QStringLiteral("Jellegkód :"), "JellegKodView", KindCodeDigits);
    JellegSzovegView = addLineEdit(QStringLiteral("Jelleg megnevezése :"), "JellegSzovegView", KindTextWidth);
    setKeyFields({JellegKodView});
    initialize();
}

void TPartnerJellegDlg::RecordToControls()
{
    JellegKodView->setText(QString::number(m_rec.JELLEG));
    JellegSzovegView->setText(m_rec.SZOVEG);
}

void TPartnerJellegDlg::ControlsToRecord()
{
    // The field takes two digits, so the value is at most 99 and the narrowing loses nothing.
    m_rec.JELLEG = int16_t(FieldNumber(JellegKodView));
    m_rec.SZOVEG = FieldText(JellegSzovegView, KindTextWidth);
}

reg::TFieldCheck TPartnerJellegDlg::CheckRecord() { return reg::CheckPartnerType(m_rec); }

QWidget *TPartnerJellegDlg::FieldControl(int field) const
{
    // Every field number other than the key leads to the text edit; a third field would need its
    // own branch.
    return field == reg::KeyField ? JellegKodView : JellegSzovegView;
}

bool RunPartnerJellegDlg(TPartnerJellegRecord &rec, int mode, QWidget *parent)
{
    TPartnerJellegDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

TPartnerJellegFM::TPartnerJellegFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_PartnerJelleg, maintenance, parent)
{
    setObjectName(QStringLiteral("PartnerJellegFM"));
    setCaptions(QStringLiteral("  [  Partnerek jellege  ]  "), QStringLiteral("Új jelleg  [F3]"),
                QStringLiteral("Partner jellek keresése"));
    setColumns({{KindCodeField, QStringLiteral("Jellegkód"), 4, Qt::AlignRight | Qt::AlignVCenter},
                {QStringLiteral("SZOVEG"), QStringLiteral("Jelleg megnevezése"), KindTextWidth}});
    setSelectWhenEmpty(true);
}

// The callbacks hold the record by reference and read it when they are called, so the duplicate
// test sees the code just typed. The record must outlive the run.
reg::TStoreRun TPartnerJellegFM::storeRun(TPartnerJellegek &record)
{
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    run.tag = QStringLiteral("PJELLEG");
    run.keys = [&record] { return reg::PartnerTypeNoteKeys(record.rec); };
    run.dialog = [this, &record](int mode) { return RunPartnerJellegDlg(record.rec, mode, this); };
    run.duplicate = [this, &record] {
        return reg::KeyExists(table(), KindCodeField, {record.rec.JELLEG}) ? reg::TRefusal{1703, {}} : reg::TRefusal{};
    };
    run.protect = [&record] { return record.rec.BELSO ? reg::TRefusal{1704, {}} : reg::TRefusal{}; };
    run.keyTakenMessage = 1703;
    return run;
}

void TPartnerJellegFM::DeleteRecord()
{
    deleteWith(1705, [](const TPartnerJellegek &r) {
        return UseRefusal(usage::PartnerTypeUse(r.rec.JELLEG), 0,
                          QStringLiteral("A kijelölt jelleg nem törölhető, használatban van:"));
    });
}

int SelectPartnerType(int Code, bool Force, QWidget *parent)
{
    TDGear *gear = DGear();
    // Without an open table the given code comes back unchecked.
    if (!gear || !gear->DB_PartnerJelleg.isActive()) return Code;
    mvdata::Table &t = gear->DB_PartnerJelleg;
    const bool found = reg::KeyExists(t, KindCodeField, {Code});
    if (!found) t.first();
    // The cursor is already placed when this returns. With Force false a known code 5 comes back
    // without a list, while an unknown 5 opens it on the first row, and cancel still gives 5.
    if (found && !Force) return Code;
    TPartnerJellegFM list(false, parent);
    if (RunPicker(list)) {
        // The list worked on this same table, so its cursor now stands on the chosen row. If the
        // read fails, the given code is returned.
        TPartnerJellegek rec(&t);
        if (rec.Read()) return rec.rec.JELLEG;
    }
    return Code;
}

QString GetPartnerTypeText(int Code)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_PartnerJelleg.isActive()) return QString();
    mvdata::Table &t = gear->DB_PartnerJelleg;
    // A hit leaves the cursor on the row found, which is what the read below relies on.
    if (!reg::KeyExists(t, KindCodeField, {Code})) {
        t.first();
        return QString();
    }
    TPartnerJellegek rec(&t);
    return rec.Read() ? rec.rec.SZOVEG : QString();
}

void ShowPartnerTypes(QWidget *parent) { RunRegister<TPartnerJellegFM>(parent); }
