#include "masterdata/ktsgviselo.h"

#include "data/dgear.h"
#include "masterdata/registerrules.h"
#include "masterdata/usage.h"
#include "platform/textcut.h"

#include <QLineEdit>

namespace {
constexpr int BearerCodeWidth = 20, BearerTextWidth = 50;
}

TKtsgViseloDlg::TKtsgViseloDlg(TKoltsegViseloRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Költségviselő adatai  ]  "), parent), m_rec(rec)
{
    KtsgViseloView = addLineEdit(QStringLiteral("Költségviselő :"), "KtsgViseloView", BearerCodeWidth);
    SzovegView = addLineEdit(QStringLiteral("Szöveg, megjegyzés :"), "SzovegView", BearerTextWidth);
    setKeyFields({KtsgViseloView});
    initialize();
}

void TKtsgViseloDlg::RecordToControls()
{
    KtsgViseloView->setText(m_rec.KTSGVISELO);
    SzovegView->setText(m_rec.SZOVEG);
}

void TKtsgViseloDlg::ControlsToRecord()
{
    m_rec.KTSGVISELO = FieldText(KtsgViseloView, BearerCodeWidth);
    m_rec.SZOVEG = FieldText(SzovegView, BearerTextWidth);
}

reg::TFieldCheck TKtsgViseloDlg::CheckRecord() { return reg::CheckCostBearer(m_rec); }

QWidget *TKtsgViseloDlg::FieldControl(int field) const
{
    return field == reg::KeyField ? KtsgViseloView : SzovegView;
}

bool RunKtsgViseloDlg(TKoltsegViseloRecord &rec, int mode, QWidget *parent)
{
    TKtsgViseloDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

TKtsgViseloFM::TKtsgViseloFM(bool maintenance, QWidget *parent)
    : TRecordListForm(DGear()->DB_KtsgV, maintenance, parent)
{
    setObjectName(QStringLiteral("KtsgViseloFM"));
    setCaptions(QStringLiteral("  [  Költségviselők karbantartása  ]  "), QStringLiteral("Új ktsg.viselő  [F3]"),
                QStringLiteral("Költségviselő keresése"));
    setColumns({{QStringLiteral("KTSGVISELO"), QStringLiteral("Költségviselő"), BearerCodeWidth},
                {QStringLiteral("SZOVEG"), QStringLiteral("Szöveg, megjegyzés"), BearerTextWidth}});
}

reg::TStoreRun TKtsgViseloFM::storeRun(TKoltsegViselok &record)
{
    reg::TStoreRun run;
    run.table = &table();
    run.record = &record;
    run.tag = QStringLiteral("KTSGV");
    run.keys = [&record] { return reg::CostBearerNoteKeys(record.rec); };
    run.dialog = [this, &record](int mode) { return RunKtsgViseloDlg(record.rec, mode, this); };
    run.duplicate = [this, &record] {
        return reg::KeyExists(table(), QStringLiteral("KTSGVISELO"), {record.rec.KTSGVISELO}) ? reg::TRefusal{2801, {}}
                                                                                            : reg::TRefusal{};
    };
    run.keyTakenMessage = 2801;
    return run;
}

void TKtsgViseloFM::DeleteRecord()
{
    deleteWith(2802, [](const TKoltsegViselok &r) { return UseRefusal(usage::CostBearerUse(r.rec.KTSGVISELO), 2803, {}, QStringLiteral("bizonylat:")); });
}

QString SelectCostBearer(const QString &Code, QWidget *parent)
{
    TDGear *gear = DGear();
    const QString code = mv::cutToWidth(Code, BearerCodeWidth);
    if (!gear || !gear->DB_KtsgV.isActive()) return code;
    mvdata::Table &t = gear->DB_KtsgV;
    const bool found = reg::KeyExists(t, QStringLiteral("KTSGVISELO"), {code});
    QString result = found ? code : QString();
    TKtsgViseloFM list(false, parent);
    if (RunPicker(list, found, 0, code)) {
        TKoltsegViselok kv(&t);
        if (kv.Read()) result = kv.rec.KTSGVISELO;
    }
    return result;
}

void ShowCostBearers(QWidget *parent) { RunRegister<TKtsgViseloFM>(parent); }
