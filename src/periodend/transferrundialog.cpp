#include "periodend/transferrundialog.h"

#include "periodend/performedtransfers.h"
#include "periodend/transferdefsform.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "masterdata/naplo.h"
#include "reports/voucherprint.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace periodend {

namespace {

QLineEdit *digitsEdit(QWidget *parent, const char *name, int length)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (length + 3));
    return e;
}

TDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new TDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    return d;
}

} // namespace

TAtvezetesekParameterForm::TAtvezetesekParameterForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Átvezetés"));
    AtvezetesLabel = new QLabel(this);
    QFont bold = AtvezetesLabel->font();
    bold.setBold(true);
    AtvezetesLabel->setFont(bold);

    EvszamEdit = digitsEdit(this, "EvszamEdit", 4);
    HonapEdit1 = digitsEdit(this, "HonapEdit1", 2);
    HonapEdit2 = digitsEdit(this, "HonapEdit2", 2);
    TDatum1Edit = dateEdit(this, "TDatum1Edit");
    TDatum2Edit = dateEdit(this, "TDatum2Edit");
    BizonylatKelteEdit = dateEdit(this, "BizonylatKelteEdit");
    NaplojelEdit = new QLineEdit(this);
    NaplojelEdit->setObjectName(QStringLiteral("NaplojelEdit"));
    NaplojelEdit->setMaxLength(3);
    NaplojelEdit->setMaximumWidth(NaplojelEdit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 5);
    KeepUpperCase(NaplojelEdit);
    NaploNevEdit = new QLineEdit(this);
    NaploNevEdit->setObjectName(QStringLiteral("NaploNevEdit"));
    NaploNevEdit->setReadOnly(true);
    NaploNevEdit->setFocusPolicy(Qt::NoFocus);
    BizonylatszamEdit = new QLineEdit(this);
    BizonylatszamEdit->setObjectName(QStringLiteral("BizonylatszamEdit"));
    BizonylatszamEdit->setMaxLength(15);
    BTN_NextBizSzam = new QPushButton(QStringLiteral("[+]"), this);
    BTN_NextBizSzam->setFocusPolicy(Qt::NoFocus);
    NyomtatasCB = new QCheckBox(QStringLiteral("&Belső bizonylat nyomtatása az átvezetések után"), this);
    NyomtatasCB->setObjectName(QStringLiteral("NyomtatasCB"));

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Szűrési év:"), this), row, 0);
    grid->addWidget(EvszamEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hónap:"), this), row, 0);
    auto *months = new QHBoxLayout;
    months->addWidget(HonapEdit1);
    months->addWidget(new QLabel(QStringLiteral("-"), this));
    months->addWidget(HonapEdit2);
    months->addStretch();
    grid->addLayout(months, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Teljesítés dátuma:"), this), row, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(TDatum1Edit);
    dates->addWidget(new QLabel(QStringLiteral("-"), this));
    dates->addWidget(TDatum2Edit);
    dates->addStretch();
    grid->addLayout(dates, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bizonylat kelte:"), this), row, 0);
    grid->addWidget(BizonylatKelteEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Naplójel [F2]:"), this), row, 0);
    auto *journal = new QHBoxLayout;
    journal->addWidget(NaplojelEdit);
    journal->addWidget(NaploNevEdit, 1);
    grid->addLayout(journal, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bizonylatszám:"), this), row, 0);
    auto *number = new QHBoxLayout;
    number->addWidget(BizonylatszamEdit);
    number->addWidget(BTN_NextBizSzam);
    grid->addLayout(number, row++, 1);
    grid->addWidget(NyomtatasCB, row++, 0, 1, 2);

    BTN_List = KeyButton(this, QStringLiteral("Átvezetés [PgDn]"), "BTN_List");
    BTN_Done = KeyButton(this, QStringLiteral("Átvezetések [F9]"), "BTN_Done");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Done);
    buttons->addStretch();
    buttons->addWidget(BTN_List);
    buttons->addWidget(BTN_Exit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(AtvezetesLabel);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    BindStoreAndExitKeys(this, BTN_List, [this] { TryAccept(); }, BTN_Exit);
    BindFormKey(this, QKeySequence(Qt::Key_F9), BTN_Done, [this] {
        ShowPerformedTransfers(m_code, m_text, this);
        FocusEdit(BizonylatKelteEdit);
    });
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { nextNumber(); });

    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (e->key() != Qt::Key_F2) return false;
        if (field == NaplojelEdit) pickJournal();
        else if (field == BizonylatszamEdit) nextNumber();
        else return false;
        return true;
    };
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    connect(HonapEdit1, &QLineEdit::editingFinished, this, [this] { monthLeft(HonapEdit1); });
    connect(HonapEdit2, &QLineEdit::editingFinished, this, [this] { monthLeft(HonapEdit2); });
    connect(NaplojelEdit, &QLineEdit::editingFinished, this, [this] { journalLeft(); });
    setTabOrder(EvszamEdit, HonapEdit1);
    setTabOrder(HonapEdit1, HonapEdit2);
    setTabOrder(HonapEdit2, TDatum1Edit);
    setTabOrder(TDatum1Edit, TDatum2Edit);
    setTabOrder(TDatum2Edit, BizonylatKelteEdit);
    setTabOrder(BizonylatKelteEdit, NaplojelEdit);
    setTabOrder(NaplojelEdit, BizonylatszamEdit);
    setTabOrder(BizonylatszamEdit, NyomtatasCB);
}

bool TAtvezetesekParameterForm::Prepare(const QString &code, const QString &text)
{
    m_code = code.trimmed();
    m_text = text.trimmed();
    m_journal = TNaploRecord();
    m_lastYear = CurrentYear();
    EvszamEdit->setText(QString::number(m_lastYear));
    BizonylatszamEdit->clear();
    HonapEdit1->setText(QStringLiteral("1"));
    HonapEdit2->setText(QStringLiteral("12"));
    TDatum1Edit->SetAsDate(QDate(m_lastYear, 1, 1));
    TDatum2Edit->SetAsDate(QDate(m_lastYear, 12, 31));
    BizonylatKelteEdit->SetAsDate(QDate::currentDate());
    NyomtatasCB->setChecked(true);
    NaplojelEdit->setText(QStringLiteral("V1"));
    journalLeft();
    AtvezetesLabel->setText(m_code + QStringLiteral("  -  ") + m_text);
    EvszamEdit->setFocus();
    return true;
}

int TAtvezetesekParameterForm::month(QLineEdit *edit, int empty) const
{
    bool ok = false;
    const int m = edit->text().trimmed().toInt(&ok);
    return ok ? m : empty;
}

void TAtvezetesekParameterForm::yearLeft()
{
    bool ok = false;
    int year = EvszamEdit->text().toInt(&ok);
    if (!ok || year < FirstTransferYear || year > LastTransferDate().year()) year = CurrentYear();
    EvszamEdit->setText(QString::number(year));
    if (year == m_lastYear) return;
    m_lastYear = year;
    HonapEdit1->setText(QStringLiteral("1"));
    HonapEdit2->setText(QStringLiteral("12"));
    TDatum1Edit->SetAsDate(QDate(year, 1, 1));
    TDatum2Edit->SetAsDate(QDate(year, 12, 31));
}

void TAtvezetesekParameterForm::monthLeft(QLineEdit *edit)
{
    const int value = ClampTransferMonth(month(edit, -1));
    edit->setText(QString::number(value));
    int from = month(HonapEdit1, 0), to = month(HonapEdit2, 13);
    if (to < from) {
        // Editing the first month pushes the last one up; editing the last pulls the first down.
        (edit == HonapEdit1 ? HonapEdit2 : HonapEdit1)->setText(QString::number(value));
        from = to = value;
    }
    TDatum1Edit->SetAsDate(TransferMonthStart(m_lastYear, from));
    TDatum2Edit->SetAsDate(TransferMonthEnd(m_lastYear, to));
}

void TAtvezetesekParameterForm::journalLeft()
{
    const QString code = NaplojelEdit->text().trimmed().toUpper();
    m_journal = TNaploRecord();
    if (code.isEmpty() || EvszamEdit->text().trimmed().isEmpty()) {
        NaploNevEdit->clear();
        return;
    }
    TNaploRecord found;
    ReadJournalRecord(BizonylatKelteEdit->AsDate().year(), code, found);
    if (found.NAPLOJEL.trimmed().toUpper() != code) {
        NaploNevEdit->clear();
        NaplojelEdit->clear();
        return;
    }
    m_journal = found;
    NaploNevEdit->setText(found.NAPLONEV.trimmed());
    BizonylatszamEdit->setReadOnly(found.SORSZ_AUTO);
    if (found.SORSZ_AUTO) {
        QString proposed;
        TakeJournalSerialNumber(found.EV, code, false, proposed);
        BizonylatszamEdit->setText(proposed);
    } else {
        BizonylatszamEdit->clear();
    }
}

void TAtvezetesekParameterForm::pickJournal()
{
    TNaploRecord chosen;
    SelectJournal(false, BizonylatKelteEdit->AsDate().year(), NaplojelEdit->text().trimmed(), chosen, this);
    if (chosen.NAPLOJEL.isEmpty()) return;
    NaplojelEdit->setText(chosen.NAPLOJEL.trimmed());
    const QDate d = BizonylatKelteEdit->AsDate();
    QDate moved(chosen.EV, d.month(), 1);
    moved = QDate(chosen.EV, d.month(), std::min(d.day(), moved.daysInMonth()));
    BizonylatKelteEdit->SetAsDate(moved);
    journalLeft();
    NaplojelEdit->selectAll();
}

void TAtvezetesekParameterForm::nextNumber()
{
    if (NaplojelEdit->text().trimmed().isEmpty()) return;
    if (m_journal.SORSZ_AUTO) {
        ShowMessageNo(2008);
        return;
    }
    QString proposed;
    ProposeNextNumber(BizonylatKelteEdit->AsDate().year(), NaplojelEdit->text().trimmed(), false, proposed);
    if (proposed != u"*") BizonylatszamEdit->setText(proposed);
    FocusEdit(BizonylatszamEdit);
}

TTransferParams TAtvezetesekParameterForm::Params() const
{
    TTransferParams p;
    p.Code = m_code;
    p.Text = m_text;
    p.FilterYear = EvszamEdit->text().toInt();
    p.MonthFrom = month(HonapEdit1, 0);
    p.MonthTo = month(HonapEdit2, 13);
    p.PerformanceFrom = TDatum1Edit->AsDate();
    p.PerformanceTo = TDatum2Edit->AsDate();
    p.VoucherDate = BizonylatKelteEdit->AsDate();
    p.Journal = NaplojelEdit->text().trimmed().toUpper();
    p.Number = BizonylatszamEdit->text().trimmed();
    p.Print = NyomtatasCB->isChecked();
    p.RepeatConfirmed = m_repeatConfirmed;
    p.SeenRuns = m_seenRuns;
    return p;
}

bool TAtvezetesekParameterForm::TryAccept()
{
    // The rights and the read-only opening before the fields: a refused user is not sent to
    // fill them in.
    if (RefuseCompanyChange(TDataChange::PostingRun)) return false;
    for (TDateEdit *d : {TDatum1Edit, TDatum2Edit, BizonylatKelteEdit})
        if (!d->CommitEdit()) return false;
    journalLeft();
    TTransferParams p = Params();
    const TTransferRefusal refusal = CheckTransferInput(p, m_journal);
    if (!refusal.ok()) {
        QWidget *field = EvszamEdit;
        switch (refusal.Field) {
        case TTransferField::Journal: field = NaplojelEdit; break;
        case TTransferField::Number: field = BizonylatszamEdit; break;
        case TTransferField::VoucherDate: field = BizonylatKelteEdit; break;
        default: break;
        }
        return WarnAndFocus(refusal.Message, field, false);
    }
    p.RepeatConfirmed = false;
    if (!ConfirmTransfer(p, m_journal)) {
        FocusEdit(NaplojelEdit);
        return false;
    }
    m_repeatConfirmed = p.RepeatConfirmed;
    m_seenRuns = p.SeenRuns;
    TAKodFejRecord header;
    QVector<TAKodSorRecord> lines;
    if (!LoadTransferDefinition(p.Code, header, lines)) {
        ShowWarning(QStringLiteral("A kiválasztott átvezetés nem tölthető be, valószínűleg ki lett törölve."),
                    QStringLiteral("Figyelmeztetés"));
        return false;
    }
    const QString problem = CheckTransferDefinition(lines, TransferChartOfYear(p.VoucherDate.year()), p.FilterYear);
    if (!problem.isEmpty()) {
        ShowWarning(problem, QStringLiteral("Figyelmeztetés"));
        return false;
    }
    accept();
    return true;
}

void RunTransfers(QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    QString code, text;
    if (!ChooseTransferDefinition(code, text, parent)) return;
    TAtvezetesekParameterForm dialog(parent);
    dialog.Prepare(code, text);
    CenterOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const TTransferParams p = dialog.Params();
    const TTransferResult r = PerformTransfer(p);
    if (r.Outcome == TTransferOutcome::Stored && p.Print) reports::PrintVoucher(r.Year, r.Journal, r.Number, parent);
}

} // namespace periodend
