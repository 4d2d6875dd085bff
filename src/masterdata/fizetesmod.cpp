#include "masterdata/fizetesmod.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"
#include "masterdata/usage.h"

#include <QLineEdit>

namespace {
constexpr int PayCodeDigits = 2, PayTextWidth = 35;
const QString PayCodeField = QStringLiteral("FIZETESMOD");
}

TFizetesModDlg::TFizetesModDlg(TFizetesModRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Fizetési mód adatai  ]  "), parent), m_rec(rec)
{
    KodView = addNumberEdit(QStringLiteral("Kód :"), "KodView", PayCodeDigits);
    SzovegView = addLineEdit(QStringLiteral("Fizetési mód megnevezése :"), "SzovegView", PayTextWidth);
    setKeyFields({KodView});
    initialize();
}

void TFizetesModDlg::RecordToControls()
{
    KodView->setText(QString::number(m_rec.FIZETESMOD));
    SzovegView->setText(m_rec.SZOVEG);
}

void TFizetesModDlg::ControlsToRecord()
{
    m_rec.FIZETESMOD = uint8_t(FieldNumber(KodView));
    m_rec.SZOVEG = FieldText(SzovegView, PayTextWidth);
}

reg::TFieldCheck TFizetesModDlg::CheckRecord() { return reg::CheckPaymentMethod(m_rec); }

QWidget *TFizetesModDlg::FieldControl(int field) const
{
    return field == reg::KeyField ? KodView : SzovegView;
}

bool RunFizetesModDlg(TFizetesModRecord &rec, int mode, QWidget *parent)
{
    TFizetesModDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

TFizetesModFM::TFizetesModFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_FizetesModok, maintenance, parent)
{
    setObjectName(QStringLiteral("FizetesModFM"));
    setCaptions(QStringLiteral("  [  Fizetési módok  ]  "), QStringLiteral("Új mód  [F3]"),
                QStringLiteral("Fizetési mód keresése"));
    setColumns({{PayCodeField, QStringLiteral("Kód"), 4, Qt::AlignRight | Qt::AlignVCenter},
                {QStringLiteral("SZOVEG"), QStringLiteral("Fizetési mód megnevezése"), PayTextWidth}});
}

reg::TStoreRun TFizetesModFM::storeRun(TFizetesModok &record)
{
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    run.dialog = [this, &record](int mode) { return RunFizetesModDlg(record.rec, mode, this); };
    run.duplicate = [this, &record] {
        return reg::KeyExists(table(), PayCodeField, {record.rec.FIZETESMOD}) ? reg::TRefusal{1602, {}} : reg::TRefusal{};
    };
    run.protect = [&record] { return record.rec.BELSO ? reg::TRefusal{1604, {}} : reg::TRefusal{}; };
    run.keyTakenMessage = 1602;
    return run;
}

void TFizetesModFM::DeleteRecord()
{
    deleteWith(1603, [](const TFizetesModok &r) {
        return UseRefusal(usage::PaymentMethodUse(r.rec.FIZETESMOD), 0,
                          QStringLiteral("A kijelölt fizetési mód nem törölhető, használatban van:"));
    });
}

int SelectPaymentMethod(int Code, bool Force, QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_FizetesModok.isActive()) return Code;
    mvdata::Table &t = gear->DB_FizetesModok;
    const bool found = reg::KeyExists(t, PayCodeField, {Code});
    if (!found) t.first();
    if (found && !Force) return Code;
    TFizetesModFM list(false, parent);
    if (RunPicker(list)) {
        TFizetesModok rec(&t);
        if (rec.Read()) return rec.rec.FIZETESMOD;
    }
    return Code;
}

QString GetPaymentMethodText(int Code)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_FizetesModok.isActive()) return QString();
    mvdata::Table &t = gear->DB_FizetesModok;
    QString text;
    if (reg::KeyExists(t, PayCodeField, {Code})) {
        TFizetesModok rec(&t);
        if (rec.Read()) text = rec.rec.SZOVEG;
    }
    t.first();
    return text;
}

void ShowPaymentMethods(QWidget *parent) { RunRegister<TFizetesModFM>(parent); }
