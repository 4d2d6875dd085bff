/*
 * Runs the year closing as one dialog: parameter fields on the left, seven steps on the right.
 * Leaving a field normalises its value, and RunStep then gathers the fields through Params, has
 * them checked for the chosen step, hands over to that step's method and ticks the line if it
 * reports success. The steps share the selected step, the current year, the last field to return
 * to and the filed-period consent. They are listed in working order, but RunStep does not test
 * whether the earlier ones have been run. The year has to be settled before the journal, because a
 * change of year clears the journal.
 */
#include "periodend/yearendwizard.h"

#include "periodend/servicecheckhook.h"
#include "periodend/statementdialog.h"
#include "periodend/statementrowedit.h"
#include "periodend/statementrun.h"
#include "periodend/textresultwindow.h"

#include "periodend/perioddatefield.h"

#include "controls/dateedit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/selectionframe.h"
#include "reports/trialbalance.h"
#include "reports/trialbalancedialog.h"
#include "reports/voucherprint.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace periodend {

namespace {

// The index is the step number used throughout, one less than the number shown: index 3 is "4."
// and index 6 is "7.", the two closings. The order must match the switch in RunStep and the steps
// CheckClosingParameters tests for taken numbers.
const char *const StepTitles[7] = {
    "1. Adatellenőrzés a hibátlan évzáráshoz",
    "2. Főkönyvi kivonat készítése",
    "3. Eredménykimutatás készítése",
    "4. Eredményszámlák zárása (+ mérleg szerinti eredmény könyvelése)",
    "5. Főkönyvi kivonat készítése 0-9 számlaosztályról (csak a mérlegszámlákon lehet egyenleg)",
    "6. Mérleg készítése",
    "7. Mérlegszámlák zárása",
};

// A filled triangle pointing right (or left) in the palette's highlight colour.
QPixmap arrowImage(bool pointsRight, const QColor &colour)
{
    const int size = 14;
    QPixmap image(size, size);
    // A new pixmap's content is undefined, so it is cleared before painting. With the pen off, the
    // triangle covers just its own area: for size 14 the right-pointing one has its corners at
    // (2,1), (12,7) and (2,13).
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPolygonF right{QPointF(2, 1), QPointF(size - 2, size / 2.0), QPointF(2, size - 1)};
    const QPolygonF left{QPointF(size - 2, 1), QPointF(2, size / 2.0), QPointF(size - 2, size - 1)};
    painter.drawPolygon(pointsRight ? right : left);
    return image;
}

QLineEdit *textField(QWidget *parent, const char *name, int maxLength, bool upper = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (upper) KeepUpperCase(e);
    return e;
}

} // namespace

// The child widgets are deleted later, in the base class destructor, when the members of this form
// are already gone. The handlers connected in the constructor capture this, so they are dealt with
// here, while the form is still whole.
TEvzarasForm::~TEvzarasForm() { CutChildHandlers(this); }

TEvzarasForm::TEvzarasForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEvzarasForm"));
    setWindowTitle(QStringLiteral("Évzárás"));

    auto *params = new QGroupBox(this);
    YearEdit = textField(params, "YearEdit", 4);
    YearEdit->setInputMask(QStringLiteral("9999"));
    YearEdit->setMaximumWidth(60);
    BookYear = new QLabel(params);
    BookYear->setObjectName(QStringLiteral("BookYear"));
    PerfFrom = PeriodDateField(params, "PerfFrom");
    PerfTo = PeriodDateField(params, "PerfTo");
    JournalEdit = textField(params, "JournalEdit", 3, true);
    JournalEdit->setMaximumWidth(60);
    JournalName = textField(params, "JournalName", 45);
    JournalName->setReadOnly(true);
    // The name is filled in by journalLeft and pickJournal, so the keyboard passes over it.
    JournalName->setFocusPolicy(Qt::NoFocus);
    NumberEdit = textField(params, "NumberEdit", 15);
    VoucherDate = PeriodDateField(params, "VoucherDate");
    BalanceResultEdit = textField(params, "BalanceResultEdit", 8);
    ResultEdit = textField(params, "ResultEdit", 8);
    ClosingEdit = textField(params, "ClosingEdit", 8);
    for (QLineEdit *e : {BalanceResultEdit, ResultEdit, ClosingEdit}) e->setMaximumWidth(100);
    PrintCB = new QCheckBox(QStringLiteral("&Belső bizonylatok nyomtatása a zárás után"), params);
    PrintCB->setObjectName(QStringLiteral("PrintCB"));

    auto *dates = new QHBoxLayout;
    dates->addWidget(PerfFrom);
    dates->addWidget(new QLabel(QStringLiteral("-tól"), params));
    dates->addWidget(PerfTo);
    dates->addWidget(new QLabel(QStringLiteral("-ig"), params));
    dates->addStretch(1);
    auto *journal = new QHBoxLayout;
    journal->addWidget(JournalEdit);
    journal->addWidget(JournalName, 1);
    auto *form = new QFormLayout(params);
    form->addRow(QStringLiteral("Zárandó könyvelési év:"), YearEdit);
    form->addRow(QStringLiteral("Könyvelés éve:"), BookYear);
    form->addRow(QStringLiteral("Teljesítés dátuma:"), dates);
    form->addRow(QStringLiteral("Naplójel [F2]:"), journal);
    form->addRow(QStringLiteral("Bizonylatszám:"), NumberEdit);
    form->addRow(QStringLiteral("Bizonylat kelte:"), VoucherDate);
    form->addRow(QStringLiteral("Mérleg szerinti eredményszámla [F2]:"), BalanceResultEdit);
    form->addRow(QStringLiteral("Eredményszámla [F2]:"), ResultEdit);
    form->addRow(QStringLiteral("Zárómérleg számla [F2]:"), ClosingEdit);
    form->addRow(PrintCB);

    StepsBox = new QListWidget(this);
    StepsBox->setObjectName(QStringLiteral("StepsBox"));
    StepsBox->setWordWrap(true);
    StepsBox->setMinimumWidth(380);
    for (const char *title : StepTitles) {
        auto *item = new QListWidgetItem(QString::fromUtf8(title), StepsBox);
        // Without Qt::ItemIsUserCheckable the user cannot change the tick; it is set by markDone
        // once a step has succeeded.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }

    // The steps box with room for an arrow on either side of the current line.
    auto *stepsFrame = new QWidget(this);
    auto *stepsLayout = new QHBoxLayout(stepsFrame);
    // The 18 pixels on either side hold a 14-pixel arrow with 2 pixels of space before and after
    // it; placeArrows relies on this room.
    stepsLayout->setContentsMargins(18, 0, 18, 0);
    stepsLayout->addWidget(StepsBox);
    const QColor arrowColour = palette().color(QPalette::Highlight);
    LeftArrow = new QLabel(stepsFrame);
    LeftArrow->setObjectName(QStringLiteral("LeftArrow"));
    LeftArrow->setPixmap(arrowImage(true, arrowColour));
    RightArrow = new QLabel(stepsFrame);
    RightArrow->setObjectName(QStringLiteral("RightArrow"));
    RightArrow->setPixmap(arrowImage(false, arrowColour));
    // The arrows are in no layout, so nothing else gives them a size; placeArrows computes their
    // positions from this width and height.
    for (QLabel *a : {LeftArrow, RightArrow}) a->setFixedSize(14, 14);
    BlinkTimer = new QTimer(this);
    BlinkTimer->setInterval(500);
    connect(BlinkTimer, &QTimer::timeout, this, [this] { BlinkTick(); });

    VouchersBtn = KeyButton(this, QStringLiteral("Záró bizonylatok [F6]"), "VouchersBtn");
    ExitBtn = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitBtn");
    auto *body = new QHBoxLayout;
    body->addWidget(params);
    body->addWidget(stepsFrame, 1);
    auto *plate = new QHBoxLayout;
    plate->addWidget(VouchersBtn);
    plate->addStretch(1);
    plate->addWidget(ExitBtn);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(plate);

    BindFormKey(this, Qt::Key_F6, VouchersBtn, [this] { showVoucherList(); });
    BindFormKey(this, Qt::Key_Escape, ExitBtn, [this] { reject(); });
    // Toggles between the fields and the steps. The focused field is remembered before the focus
    // moves, since afterwards focusWidget would be the steps box. The current step is then checked
    // without being run, and a refused check replaces the remembered field with the one at fault,
    // so that Page Up or a second Page Down leads there.
    BindFormKey(this, Qt::Key_PageDown, nullptr, [this] {
        if (StepsBox->hasFocus()) {
            FocusEdit(m_lastField ? m_lastField : YearEdit);
        } else {
            m_lastField = QApplication::focusWidget();
            StepsBox->setFocus();
            RunStep(m_step, true);
        }
    });
    BindFormKey(this, Qt::Key_PageUp, nullptr, [this] { FocusEdit(m_lastField ? m_lastField : YearEdit); });

    const QList<QWidget *> order{YearEdit, PerfFrom, PerfTo, JournalEdit, NumberEdit, VoucherDate,
                                 BalanceResultEdit, ResultEdit, ClosingEdit, PrintCB};
    auto *keys = new TBiDirKeys(this);
    // The list is captured by value because the handler outlives the constructor.
    keys->FieldOrder = [order](QWidget *) { return order; };
    for (QWidget *w : order) keys->attach(w);
    // F2 opens the picker that belongs to the field. The cast to QLineEdit holds because the three
    // account fields compared just before it are created as such.
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (e->key() != Qt::Key_F2) return false;
        if (field == JournalEdit) return pickJournal();
        if (field == BalanceResultEdit || field == ResultEdit || field == ClosingEdit)
            return pickAccount(static_cast<QLineEdit *>(field));
        return false;
    };
    StepsBox->installEventFilter(this);
    connect(YearEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    connect(JournalEdit, &QLineEdit::editingFinished, this, [this] { journalLeft(); });
    // A date typed with another year is pulled into the closing year: with 2025 being closed,
    // 10.03.2026 becomes 10.03.2025.
    connect(VoucherDate, &TDateEdit::editingFinished, this, [this] {
        VoucherDate->SetAsDate(MoveToYear(VoucherDate->AsDate(), m_year));
    });
    // One click runs the step, it does not merely select it.
    connect(StepsBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { RunStep(StepsBox->row(item)); });
    resize(900, 380);
    CenterOnScreen(this);
}

// The order matters. The voucher date is set first because yearLeft moves it into the year, and
// the journal is set after yearLeft because a new year clears it. The default journal "Z" stays in
// the field only if the year has such a journal; otherwise journalLeft empties it.
bool TEvzarasForm::InitDefaults()
{
    m_lastField = nullptr;
    m_step = 0;
    const QDate today = QDate::currentDate();
    VoucherDate->SetAsDate(today);
    YearEdit->setText(QString::number(today.year()));
    // No clamped year equals 0, so yearLeft is sure to treat the year as changed.
    m_year = 0;
    yearLeft();
    BalanceResultEdit->setText(QStringLiteral("419"));
    ResultEdit->setText(QStringLiteral("493"));
    ClosingEdit->setText(QStringLiteral("492"));
    PrintCB->setChecked(false);
    NumberEdit->setText(QStringLiteral("évzárás"));
    JournalEdit->setText(QStringLiteral("Z"));
    journalLeft();
    SelectStep(0);
    return true;
}

// Brings the dependent fields in line with the year, which is first clamped: 1975 becomes 1980,
// 2060 becomes 2050, and an empty field reads as 0 and so also becomes 1980. The performance dates
// return to the whole year on each call, even when the year is the same.
void TEvzarasForm::yearLeft()
{
    const int year = ClampClosingYear(YearEdit->text().trimmed().toInt());
    YearEdit->setText(QString::number(year));
    // Journals are looked up by year, so a code accepted for the old year says nothing about the
    // new one.
    if (year != m_year) {
        JournalEdit->clear();
        JournalName->clear();
    }
    m_year = year;
    BookYear->setText(QString::number(year));
    PerfFrom->SetAsDate(QDate(year, 1, 1));
    PerfTo->SetAsDate(QDate(year, 12, 31));
    VoucherDate->SetAsDate(MoveToYear(VoucherDate->AsDate(), year));
}

void TEvzarasForm::journalLeft()
{
    const QString code = JournalEdit->text().trimmed().toUpper();
    // A code with an asterisk stays in the field without a lookup, and just the name is cleared.
    if (code.isEmpty() || code.contains(u'*')) {
        JournalName->clear();
        return;
    }
    TNaploRecord rec;
    ReadJournalRecord(m_year, code, rec);
    // The record is compared with the code asked for, so a lookup that did not find this journal
    // empties both fields.
    if (rec.NAPLOJEL.trimmed().toUpper() != code) {
        JournalEdit->clear();
        JournalName->clear();
        return;
    }
    JournalEdit->setText(rec.NAPLOJEL);
    JournalName->setText(rec.NAPLONEV);
}

// Returns true even when nothing was chosen, because F2 has been handled either way.
bool TEvzarasForm::pickJournal()
{
    TNaploRecord rec;
    SelectJournal(false, m_year, JournalEdit->text().trimmed(), rec, this);
    if (!rec.NAPLOJEL.isEmpty()) {
        // The journal picked may belong to another year. The wizard then changes to that year
        // first, as yearLeft would otherwise clear the journal fields filled in below.
        if (rec.EV != m_year) {
            YearEdit->setText(QString::number(rec.EV));
            yearLeft();
        }
        JournalEdit->setText(rec.NAPLOJEL);
        JournalName->setText(rec.NAPLONEV);
    }
    JournalEdit->setFocus();
    JournalEdit->selectAll();
    return true;
}

bool TEvzarasForm::pickAccount(QLineEdit *field)
{
    const QString chosen = SelectAccount(m_year, field->text().trimmed(), false, this);
    if (!chosen.isEmpty()) field->setText(chosen);
    field->setFocus();
    field->selectAll();
    return true;
}

// The snapshot passed to the checks and the closings. Year comes from the field's text, not from
// m_year, and the checks refuse it outside 1980-2050.
TYearEndParams TEvzarasForm::Params() const
{
    TYearEndParams p;
    p.Year = YearEdit->text().trimmed().toInt();
    p.PerformanceFrom = PerfFrom->AsDate();
    p.PerformanceTo = PerfTo->AsDate();
    p.Journal = JournalEdit->text().trimmed().toUpper();
    p.BaseNumber = NumberEdit->text().trimmed();
    p.VoucherDate = VoucherDate->AsDate();
    p.BalanceResultAccount = BalanceResultEdit->text().trimmed();
    p.ResultAccount = ResultEdit->text().trimmed();
    p.ClosingBalanceAccount = ClosingEdit->text().trimmed();
    return p;
}

QStringList TEvzarasForm::ClosingVouchers() const { return ClosingVoucherList(m_year, JournalEdit->text()); }

QWidget *TEvzarasForm::fieldOf(TYearEndField field) const
{
    switch (field) {
    case TYearEndField::Year: return YearEdit;
    case TYearEndField::Journal: return JournalEdit;
    case TYearEndField::Number: return NumberEdit;
    case TYearEndField::BalanceResultAccount: return BalanceResultEdit;
    case TYearEndField::ResultAccount: return ResultEdit;
    case TYearEndField::ClosingBalanceAccount: return ClosingEdit;
    case TYearEndField::None: break;
    }
    return nullptr;
}

void TEvzarasForm::SelectStep(int step)
{
    // Stepping wraps round: up from 0 gives -1 and so step 6, down from 6 gives 7 and so step 0.
    m_step = WrapClosingStep(step);
    StepsBox->setCurrentRow(m_step);
    placeArrows();
    // Restarting the timer shows the arrows at the new line for a full 500 ms before the next
    // blink. Arrows standing still because the timer is stopped are left so.
    if (BlinkTimer->isActive()) {
        BlinkTimer->start();
        showArrows(true);
    }
}

void TEvzarasForm::BlinkTick()
{
    if (StepsBox->hasFocus()) showArrows(!ArrowsShown());
}

bool TEvzarasForm::ArrowsShown() const
{
    // Tests the arrow's own hidden flag, which isVisible would mix with the visibility of its
    // parents.
    return !LeftArrow->isHidden();
}

void TEvzarasForm::showArrows(bool shown)
{
    LeftArrow->setVisible(shown);
    RightArrow->setVisible(shown);
}

// The arrows beside the middle of the current step's line.
void TEvzarasForm::placeArrows()
{
    QListWidgetItem *item = StepsBox->item(m_step);
    if (!item) return;
    const QRect line = StepsBox->visualItemRect(item);
    // The item's rectangle is in viewport coordinates while the arrows are children of the frame
    // around the box, so its centre is mapped there. Half of the arrow's height is then taken off
    // to centre it on the line.
    const int y = StepsBox->viewport()->mapTo(StepsBox->parentWidget(), line.center()).y() - LeftArrow->height() / 2;
    LeftArrow->move(StepsBox->x() - LeftArrow->width() - 2, y);
    // right() is the last pixel inside the box, so adding 3 leaves the same 2-pixel gap as on the
    // left.
    RightArrow->move(StepsBox->geometry().right() + 3, y);
}

bool TEvzarasForm::check(int step)
{
    const TYearEndCheck c = CheckClosingParameters(Params(), step);
    if (c.ok()) return true;
    QWidget *field = fieldOf(c.Field);
    // Makes Page Up and Page Down return to the field at fault; a check that names no field leaves
    // the remembered one alone.
    if (field) m_lastField = field;
    return WarnAndFocus(c.Message, field, false);
}

// Returns true when the step was completed, or with checkOnly when its checks passed; a check
// alone does not tick the step. An invalid step, an uncommitted date, a refused check or a
// cancelled dialog gives false.
bool TEvzarasForm::RunStep(int step, bool checkOnly)
{
    if (step < 0 || step > 6) return false;
    StepsBox->setFocus();
    SelectStep(step);
    // Stopped after SelectStep and the focus change, since entering the box starts the blinking.
    // The arrows stand still while the step works.
    BlinkTimer->stop();
    showArrows(true);
    // Params reads the dates with AsDate, so text still being edited has to be committed first; a
    // date that cannot be committed ends the step.
    for (TDateEdit *d : {PerfFrom, PerfTo, VoucherDate})
        if (!d->CommitEdit()) return false;
    if (!check(step)) return false;
    if (checkOnly) return true;
    bool done = false;
    switch (step) {
    case 0: {
        TTextResultWindow window(QStringLiteral("Hibaszűrés"), this);
        QStringList lines = YearEndDataProblems(Params().Year);
        lines << RunServiceCheck(ServiceCheckPostingAccounts);
        if (lines.isEmpty()) lines << QStringLiteral("Nem található hiba.");
        window.addLines(lines);
        window.exec();
        // The tick means that the check was run, not that it found nothing. A closing repeats the
        // data check itself and refuses while problems remain.
        done = true;
        break;
    }
    case 1: case 4: done = trialBalance(step); break;
    case 2: case 5: done = statement(step); break;
    case 3: case 6: done = closing(step); break;
    }
    if (done) markDone(step);
    return done;
}

void TEvzarasForm::markDone(int step)
{
    m_done[size_t(step)] = true;
    StepsBox->item(step)->setCheckState(Qt::Checked);
}

bool TEvzarasForm::trialBalance(int step)
{
    using namespace reports;
    if (!ListCompanyOpen()) return false;
    TListaData data;
    PrepareListData(data, KindTrialBalance, CompanyData());
    TFokonyviKivonatParameter p;
    ResetTrialBalanceParameters(p, m_year);
    p.EV = m_year;
    p.TDATUM1 = PerfFrom->AsDate();
    p.TDATUM2 = PerfTo->AsDate();
    // The two trial balances differ in these flags: step 1 sets CSAKFORGALOM, step 4 sets
    // CSAKSZAMLAOSZTALYOK.
    p.CSAKFORGALOM = step == 1;
    p.CSAKSZAMLAOSZTALYOK = step == 4;
    p.ESZKOZFORRAS = true;
    std::unique_ptr<TListFilterDialog> dialog = MakeTrialBalanceFilter(data, this);
    static_cast<TFokonyviKivonatSzuresFM *>(dialog.get())->ShowParameters(p);
    auto *tb = static_cast<TFokonyviKivonatSzuresFM *>(dialog.get());
    tb->CsakForgalmatCB->setChecked(p.CSAKFORGALOM);
    tb->CsakSzamlaosztalyokCB->setChecked(p.CSAKSZAMLAOSZTALYOK);
    tb->EszkozForrasCB->setChecked(true);
    if (dialog->exec() != QDialog::Accepted) return false;
    // The list runs from data alone, so the filter dialog can be destroyed before it starts.
    dialog.reset();
    RunPreparedList(data, this);
    return true;
}

// Steps 2 and 5 do the same here, so the step number is not used; the form the user picks decides
// which statement is printed.
bool TEvzarasForm::statement(int)
{
    if (!reports::ListCompanyOpen()) return false;
    TDGear *gear = appContext().dgear;
    // The form (balance sheet or profit and loss) chosen among the year's forms, the dialog
    // opened on the wizard's year and performance dates; the statement printed on its OK.
    TMerlegNyomtatvanyFM choice(StatementYears(gear->database()), m_year, this);
    if (choice.exec() != QDialog::Accepted || !choice.Chosen()) return false;
    const TStatementFormEntry form = *choice.Chosen();
    TMerlegSzuresFM dialog(this);
    const QDate from = PerfFrom->AsDate(), to = PerfTo->AsDate();
    const int year = m_year;
    // The year from the choice dialog belongs to the form, and it may differ from the year
    // reported on, which the callback sets together with the performance dates.
    if (!dialog.Setup(form.Code, form.FileName, choice.EvCB->currentData().toInt(), [&](TStatementParameters &p) {
            p.EV = year;
            p.TDATUM1 = from;
            p.TDATUM2 = to;
        }))
        return false;
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog has to stay alive during the preview: its definition and parameters are passed
    // on, and it is the parent for editing the input rows.
    PrintStatementWithPreview(dialog.Definition, dialog.Parameters,
                              [&dialog](TBevallasDefinicio &d, int language) { return EditInputRows(d, language, &dialog); }, this);
    return true;
}

bool TEvzarasForm::closing(int step)
{
    ShowProgress(QStringLiteral("A zárás könyvelése folyamatban..."), QStringLiteral("Zárás"), ProgressOptions{});
    const TYearEndParams p = Params();
    // The consent belongs to the form, so what was accepted at step 3 also serves step 6. Earlier
    // refusals are dropped before a new attempt, so that a past No does not decide it.
    m_filed.ForgetRefusals();
    const TClosingRun run = step == 3 ? CloseResultAccounts(p, &m_filed) : CloseBalanceAccounts(p, &m_filed);
    // Closed before the outcome is examined, so that no message or result window opens while the
    // progress display is up.
    CloseProgress();
    if (!run.Problems.isEmpty()) {
        TTextResultWindow window(QStringLiteral("Hibaszűrés"), this);
        window.addLine(QStringLiteral("Az év nem zárható le, amíg ezek a hibák fennállnak:"));
        window.addLine(QString());
        window.addLines(run.Problems);
        window.exec();
        return false;
    }
    // Tested before the write result, because a refused voucher can leave both set and the
    // numbered message is the more exact one. It also covers cases where no write failed, such as
    // numbers taken meanwhile or accounts already emptied by another closing.
    if (run.RefusalMessage) {
        ShowMessageNo(run.RefusalMessage, run.Detail);
        return false;
    }
    if (run.Write.failure == TWriteFailure::FiledPeriod) {
        // A No to the filed-period question needs no further word; a return filed meanwhile is named.
        if (!run.Detail.isEmpty()) ShowWarning(run.Detail, QStringLiteral("Benyújtott áfa-bevallás"));
        return false;
    }
    if (!run.Write.ok()) {
        ShowWriteFailure(run.Write);
        return false;
    }
    // The stored numbers go to the printing as one list, for example "évzárás_5,évzárás_8".
    if (run.Done && PrintCB->isChecked())
        reports::PrintVouchers(p.Year, p.Journal, run.Stored.join(u','), this);
    // A run that found nothing to post is not Done, so the step stays unticked.
    return run.Done;
}

void TEvzarasForm::showVoucherList()
{
    const QStringList lines = ClosingVouchers();
    reports::TTetelSelectFM list(this);
    list.setWindowTitle(QStringLiteral("Záró bizonylatok"));
    list.SetTabWidth(60);
    for (const QString &l : lines) list.TetelekListBox->addItem(l);
    list.OnListDoubleClick = [&] {
        const int row = list.TetelekListBox->currentRow();
        // currentRow is -1 when no line is current. The rows were added in the order of lines, so
        // the row serves as its index.
        if (row < 0 || row >= lines.size()) return;
        // A line such as "2025", "Z", "évzárás_5" joined by tabs splits back into the year,
        // journal and number that identify the voucher.
        const QStringList key = lines[row].split(u'\t');
        ViewVoucherByKey(key[0].toInt(), key[1], key[2], &list);
    };
    list.exec();
    FocusEdit(NumberEdit);
}

bool TEvzarasForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StepsBox) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Entering the box: the arrows start blinking, hidden first.
            showArrows(false);
            BlinkTimer->start();
            break;
        case QEvent::FocusOut:
            BlinkTimer->stop();
            showArrows(true);
            break;
        case QEvent::Resize: case QEvent::Show: case QEvent::LayoutRequest:
            // Delayed until control returns to the event loop, because the event is seen here
            // before the box has handled it and the item rectangles may still be the old ones.
            QTimer::singleShot(0, this, [this] { placeArrows(); });
            break;
        default: break;
        }
    }
    if (watched == StepsBox && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        switch (e->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space:
            RunStep(m_step);
            return true;
        // The arrow keys are taken from the list so that the selection wraps at both ends and
        // m_step moves with the highlighted row.
        case Qt::Key_Up: SelectStep(m_step - 1); return true;
        case Qt::Key_Down: SelectStep(m_step + 1); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The form lives for one opening of the wizard, so the ticks and the filed-period consent start
// afresh the next time.
void RunYearEndWizard(QWidget *parent)
{
    TEvzarasForm form(parent);
    if (form.InitDefaults()) form.exec();
}

} // namespace periodend
