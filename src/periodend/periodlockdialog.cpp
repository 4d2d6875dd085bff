#include "periodend/periodlockdialog.h"

#include "periodend/periodlock.h"

#include "periodend/perioddatefield.h"

#include "controls/dateedit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "masterdata/naplo.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/rights.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace periodend {

namespace {

const char *const MonthNames[12] = {"Jan.", "Feb.", "Márc.", "Ápr.", "Máj.", "Jún.",
                                    "Júl.", "Aug.", "Szep.", "Okt.", "Nov.", "Dec."};

// Nothing was changed because other users edit these vouchers: message 9001 naming them.
void reportHeld(const QStringList &keys)
{
    QStringList lines;
    for (const QString &k : keys) lines << QStringLiteral("(Bizonylat: %1 )").arg(k);
    ShowMessageNo(9001, lines.join(u'\n'));
}

} // namespace

TNyitoZaroDlg::TNyitoZaroDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TNyitoZaroDlg"));
    setWindowTitle(QStringLiteral("  [  Időszak zárása, feloldása  ]  "));

    // Voucher locks over a range.
    auto *lockBox = new QGroupBox(QStringLiteral("-=[  Bizonylatok lezárása  ]=-"), this);
    LockFrom = PeriodDateField(lockBox, "LockFrom");
    LockTo = PeriodDateField(lockBox, "LockTo");
    JournalEdit = new QLineEdit(lockBox);
    JournalEdit->setObjectName(QStringLiteral("JournalEdit"));
    JournalEdit->setMaxLength(3);
    JournalEdit->setMaximumWidth(60);
    KeepUpperCase(JournalEdit);
    JournalName = new QLineEdit(lockBox);
    JournalName->setObjectName(QStringLiteral("JournalName"));
    JournalName->setReadOnly(true);
    JournalName->setFocusPolicy(Qt::NoFocus);
    ExceptCB = new QCheckBox(QStringLiteral("A fenti napló kivételével minden naplót"), lockBox);
    ExceptCB->setObjectName(QStringLiteral("ExceptCB"));
    auto *range = new QHBoxLayout;
    range->addWidget(LockFrom);
    range->addWidget(new QLabel(QStringLiteral("- tól"), lockBox));
    range->addWidget(LockTo);
    range->addWidget(new QLabel(QStringLiteral("- ig"), lockBox));
    range->addStretch(1);
    auto *journal = new QHBoxLayout;
    journal->addWidget(JournalEdit);
    journal->addWidget(JournalName, 1);
    auto *lockForm = new QFormLayout(lockBox);
    lockForm->addRow(range);
    lockForm->addRow(QStringLiteral("Napló  [F2] :"), journal);
    lockForm->addRow(ExceptCB);

    auto *dateBox = new QGroupBox(QStringLiteral("-=[  Lezárás napja  ]=-"), this);
    TodayRB = new QRadioButton(QStringLiteral("Mai dátum"), dateBox);
    TodayRB->setObjectName(QStringLiteral("TodayRB"));
    TodayRB->setChecked(true);
    GivenRB = new QRadioButton(QStringLiteral("Adott dátum :"), dateBox);
    GivenRB->setObjectName(QStringLiteral("GivenRB"));
    GivenDate = PeriodDateField(dateBox, "GivenDate");
    GivenDate->SetAsDate(QDate::currentDate());
    auto *dl = new QGridLayout(dateBox);
    dl->addWidget(TodayRB, 0, 0);
    dl->addWidget(GivenRB, 1, 0);
    dl->addWidget(GivenDate, 1, 1);

    auto *unlockBox = new QGroupBox(QStringLiteral("-=[  Bizonylatok feloldása  ]=-"), this);
    UnlockFrom = PeriodDateField(unlockBox, "UnlockFrom");
    auto *ul = new QHBoxLayout(unlockBox);
    ul->addWidget(UnlockFrom);
    ul->addWidget(new QLabel(QStringLiteral("- tól"), unlockBox));
    ul->addStretch(1);

    auto *kindBox = new QGroupBox(QStringLiteral("-=[  Lezárás típusa  ]=-"), this);
    VoucherDateRB = new QRadioButton(QStringLiteral("Bizonylat kelte"), kindBox);
    VoucherDateRB->setObjectName(QStringLiteral("VoucherDateRB"));
    VoucherDateRB->setChecked(true);
    VatDateRB = new QRadioButton(QStringLiteral("ÁFA dátum"), kindBox);
    VatDateRB->setObjectName(QStringLiteral("VatDateRB"));
    RecordedRB = new QRadioButton(QStringLiteral("Rögzítés napja"), kindBox);
    RecordedRB->setObjectName(QStringLiteral("RecordedRB"));
    auto *kl = new QVBoxLayout(kindBox);
    kl->addWidget(VoucherDateRB);
    kl->addWidget(VatDateRB);
    kl->addWidget(RecordedRB);

    // Month flags of a year.
    auto *periodBox = new QGroupBox(QStringLiteral("-=[  Időszak zárása (teljesítési dátum szerint)  ]=-"), this);
    YearEdit = new QLineEdit(QString::number(QDate::currentDate().year()), periodBox);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->setInputMask(QStringLiteral("9999"));
    YearEdit->setMaximumWidth(60);
    Months = new QTableWidget(2, 12, periodBox);
    Months->setObjectName(QStringLiteral("Months"));
    Months->horizontalHeader()->hide();
    Months->verticalHeader()->hide();
    Months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Months->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < 12; ++c) {
        Months->setColumnWidth(c, 42);
        auto *head = new QTableWidgetItem(QString::fromUtf8(MonthNames[c]));
        head->setFlags(Qt::ItemIsEnabled);
        head->setTextAlignment(Qt::AlignCenter);
        Months->setItem(0, c, head);
        auto *flag = new QTableWidgetItem;
        flag->setTextAlignment(Qt::AlignCenter);
        Months->setItem(1, c, flag);
    }
    Months->setFixedSize(12 * 42 + 4, Months->rowHeight(0) * 2 + 4);
    Months->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Months->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Év :"), periodBox));
    yearRow->addWidget(YearEdit);
    yearRow->addStretch(1);
    auto *pl = new QVBoxLayout(periodBox);
    pl->addLayout(yearRow);
    pl->addWidget(Months);

    LockBtn = KeyButton(this, QStringLiteral("Lezárás  [F3]"), "LockBtn");
    UnlockBtn = KeyButton(this, QStringLiteral("Feloldás  [F4]"), "UnlockBtn");
    ReloadBtn = KeyButton(this, QStringLiteral("[F5]"), "ReloadBtn");
    ReloadBtn->setToolTip(QStringLiteral("Az időszak zárlat állapotának visszaállítása."));
    ApplyBtn = KeyButton(this, QStringLiteral("Időszak zárlat | feloldás [F6]"), "ApplyBtn");
    ExitBtn = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "ExitBtn");

    auto *left = new QVBoxLayout;
    left->addWidget(lockBox);
    left->addWidget(unlockBox);
    auto *right = new QVBoxLayout;
    right->addWidget(dateBox);
    right->addWidget(kindBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *plate = new QHBoxLayout;
    plate->addWidget(LockBtn);
    plate->addWidget(UnlockBtn);
    plate->addWidget(ReloadBtn);
    plate->addWidget(ApplyBtn);
    plate->addStretch(1);
    plate->addWidget(ExitBtn);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(periodBox);
    outer->addLayout(plate);

    BindFormKey(this, Qt::Key_F3, LockBtn, [this] { LockVouchersNow(); });
    BindFormKey(this, Qt::Key_F4, UnlockBtn, [this] { UnlockVouchersNow(); });
    BindFormKey(this, Qt::Key_F5, ReloadBtn, [this] { LoadMonths(); });
    BindFormKey(this, Qt::Key_F6, ApplyBtn, [this] { ApplyMonthsNow(); });
    BindFormKey(this, Qt::Key_Escape, ExitBtn, [this] { reject(); });

    auto *keys = new TBiDirKeys(this);
    keys->starSetsToday = true;
    keys->attachAll(this);
    keys->attach(Months);
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (field == JournalEdit && e->key() == Qt::Key_F2) return pickJournal();
        if (field == Months && (e->key() == Qt::Key_Space || e->key() == Qt::Key_X)) {
            ToggleMonth(e->key() == Qt::Key_X);
            return true;
        }
        return false;
    };
    connect(Months, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row == 1) ToggleMonth();
    });
    connect(YearEdit, &QLineEdit::editingFinished, this, [this] { LoadMonths(); });
    connect(JournalEdit, &QLineEdit::editingFinished, this, [this] { showJournalName(); });

    // Opening: this year's flags, the range of the stored voucher dates, today as lock date.
    LoadMonths();
    const int thisYear = QDate::currentDate().year();
    TLockRangeDefault d{QDate(thisYear, 1, 1), QDate(thisYear, 12, 31)};
    if (TDGear *gear = appContext().dgear; gear && gear->isOpen()) d = DefaultLockRange(gear->database(), thisYear);
    LockFrom->SetAsDate(d.From);
    LockTo->SetAsDate(d.To);
    UnlockFrom->SetAsDate(d.From);
    showJournalName();
    adjustSize();   // its laid-out size, so that centring uses the real frame
    CenterOnScreen(this);
}

int TNyitoZaroDlg::year() const
{
    const int y = YearEdit->text().trimmed().toInt();
    return y > 0 ? y : QDate::currentDate().year();
}

void TNyitoZaroDlg::showJournalName()
{
    TNaploRecord rec;
    const QString code = JournalEdit->text().trimmed().toUpper();
    if (!code.isEmpty()) ReadJournalRecord(LockFrom->AsDate().year(), code, rec);
    JournalName->setText(!code.isEmpty() && rec.NAPLOJEL.trimmed().toUpper() == code ? rec.NAPLONEV : QString());
}

bool TNyitoZaroDlg::pickJournal()
{
    TNaploRecord rec;
    SelectJournal(false, LockFrom->AsDate().year(), JournalEdit->text().trimmed(), rec, this);
    if (!rec.NAPLOJEL.isEmpty()) JournalEdit->setText(rec.NAPLOJEL);
    showJournalName();
    JournalEdit->setFocus();
    JournalEdit->selectAll();
    return true;
}

bool TNyitoZaroDlg::commitDates()
{
    for (TDateEdit *d : {LockFrom, LockTo, GivenDate, UnlockFrom})
        if (!d->CommitEdit()) return false;
    return true;
}

static TLockDateKind kindOf(const TNyitoZaroDlg &dlg)
{
    return dlg.VatDateRB->isChecked() ? TLockDateKind::VatDate
           : dlg.RecordedRB->isChecked() ? TLockDateKind::RecordedDate
                                         : TLockDateKind::VoucherDate;
}

void TNyitoZaroDlg::LockVouchersNow()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen() || !commitDates()) return;
    TVoucherLockRange r;
    r.From = LockFrom->AsDate();
    r.To = LockTo->AsDate();
    r.Journal = JournalEdit->text().trimmed();
    r.AllButJournal = ExceptCB->isChecked();
    r.Kind = kindOf(*this);
    r.LockDate = GivenRB->isChecked() ? GivenDate->AsDate() : QDate::currentDate();
    ShowProgress(QStringLiteral("Kérem várjon..."), QStringLiteral("Folyamat"), ProgressOptions{});
    const TLockOutcome out = LockVouchers(gear->database(), r);
    CloseProgress();
    if (out.Refused) return;   // told at once: read-only, or the user's level
    if (!out.HeldByOthers.isEmpty()) reportHeld(out.HeldByOthers);
    else if (!out.Written) ShowMessageNo(9005, out.Error);
    else ShowMessageNo(2017, QStringLiteral("( %1 - %2 )").arg(LockFrom->text(), LockTo->text()));
    FocusEdit(LockFrom);
}

void TNyitoZaroDlg::UnlockVouchersNow()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen() || !commitDates()) return;
    ShowProgress(QStringLiteral("Kérem várjon..."), QStringLiteral("Folyamat"), ProgressOptions{});
    const TLockOutcome out = UnlockVouchers(gear->database(), UnlockFrom->AsDate(), kindOf(*this));
    CloseProgress();
    if (out.Refused) return;   // told at once: read-only, or the user's level
    if (!out.HeldByOthers.isEmpty()) reportHeld(out.HeldByOthers);
    else if (!out.Written) ShowMessageNo(9005, out.Error);
    else ShowMessageNo(2019, QStringLiteral("( %1 )").arg(UnlockFrom->text()));
    FocusEdit(LockFrom);
}

void TNyitoZaroDlg::ApplyMonthsNow()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return;
    // A year typed and not yet left is not the year the grid shows: its months are shown
    // first, and nothing is written for a year whose months the user did not see.
    if (year() != m_shownYear) {
        LoadMonths();
        ShowError(QStringLiteral("A táblázat most a(z) %1. év hónapjait mutatja; ellenőrizze, majd alkalmazza újra.")
                      .arg(m_shownYear),
                  QStringLiteral("Hiba"));
        return;
    }
    std::array<bool, 12> closed{};
    for (int c = 0; c < 12; ++c) closed[size_t(c)] = !Months->item(1, c)->text().isEmpty();
    // As the user saw them: the wait window may let the year field's leave reload the grid.
    const std::optional<std::array<bool, 12>> shown = m_shownMonths;
    const int shownYear = m_shownYear;
    ShowProgress(QStringLiteral("Kérem várjon..."), QStringLiteral("Folyamat"), ProgressOptions{});
    const TLockOutcome out =
        ApplyMonthLocks(gear->database(), gear->DataFolder(), shownYear, closed, QDate::currentDate(), shown);
    CloseProgress();
    if (out.Refused) return;   // told at once: read-only, or the user's level
    // What this desk stored is what the dialog now shows: a next apply compares with it.
    if (out.Written && m_shownYear == shownYear) m_shownMonths = closed;
    if (!out.ChangedMonths.isEmpty()) {
        // Shown as they stand now, for the user to decide again.
        ShowError(out.Error + QStringLiteral(" A táblázat a mostani állapotot mutatja; ellenőrizze, majd alkalmazza újra."),
                  QStringLiteral("Hiba"));
        LoadMonths();
    } else if (!out.HeldByOthers.isEmpty()) reportHeld(out.HeldByOthers);
    else if (out.FileFailed) ShowMessageNo(9007, out.Error);
    else if (!out.Written) ShowMessageNo(9005, out.Error);
    else ShowMessageNo(3152);
}

void TNyitoZaroDlg::LoadMonths()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return;
    TIdoszakZarasok locks(gear->DataFolder());
    m_shownMonths.reset();
    m_shownYear = year();
    if (!locks.Load(m_shownYear)) {
        ShowMessageNo(9007, locks.ErrorText());
        return;
    }
    std::array<bool, 12> shown{};
    for (int c = 0; c < 12; ++c) {
        shown[size_t(c)] = locks.IsClosed(c + 1);
        Months->item(1, c)->setText(shown[size_t(c)] ? QStringLiteral("X") : QString());
    }
    m_shownMonths = shown;
    Months->setCurrentCell(1, 0);
}

void TNyitoZaroDlg::ToggleMonth(bool close)
{
    const int c = Months->currentColumn();
    if (c < 0 || c >= 12) return;
    QTableWidgetItem *flag = Months->item(1, c);
    flag->setText(close || flag->text().isEmpty() ? QStringLiteral("X") : QString());
}

void ShowPeriodLocks(QWidget *parent)
{
    TNyitoZaroDlg dialog(parent);
    dialog.exec();
}

} // namespace periodend
