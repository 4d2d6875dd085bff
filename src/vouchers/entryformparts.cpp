#include "vouchers/entryformparts.h"

#include "controls/dateedit.h"
#include "controls/gencalcdlg.h"
#include "controls/lineeditbase.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "data/templates.h"
#include "masterdata/gazdesemenyform.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrycheckslogic.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/subviewdlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <memory>

QLabel *EntryIndicator(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(20, 20));
    l->setToolTip(hint);
    l->setVisible(false);
    return l;
}

void PrepareEntryHeader(int mode, bool autoNumber, QWidget *fields, QLineEdit *number, QWidget *afterNumber,
                        const EntryIndicatorSet &indicators, bool storno, bool currencyView)
{
    if (mode == 0) {
        for (QLineEdit *e : fields->findChildren<QLineEdit *>()) e->setReadOnly(true);
        FocusEdit(number);
    } else if (autoNumber) {
        if (mode == 2) number->setText(QStringLiteral("Automatikus"));
        number->setReadOnly(true);
        FocusEdit(afterNumber);
    } else {
        FocusEdit(number);
    }
    indicators.view->setVisible(mode == 0);
    indicators.storno->setVisible(storno);
    indicators.currency->setVisible(currencyView);
}

EntryIndicatorSet EntryIndicators(QWidget *parent)
{
    EntryIndicatorSet set;
    set.view = EntryIndicator(parent, "ViewIndicator", QStyle::SP_MessageBoxInformation,
                              QStringLiteral("A bizonylat nem módosítható ebben az üzemmódban!"));
    set.storno = EntryIndicator(parent, "StornoIndicator", QStyle::SP_DialogCancelButton,
                                QStringLiteral("Logikai storno bizonylat"));
    set.currency = EntryIndicator(parent, "DevizaWarning", QStyle::SP_MessageBoxWarning,
                                  QStringLiteral("Az összegek a meghatározott devizában értendők!"));
    auto *column = new QVBoxLayout;
    for (QLabel *l : {set.view, set.storno, set.currency}) column->addWidget(l);
    column->addStretch();
    set.column = column;
    return set;
}

void StackEntryDialog(QWidget *dialog, const QList<QWidget *> &parts, QLayout *plate)
{
    auto *main = new QVBoxLayout(dialog);
    main->setSpacing(3);
    for (QWidget *part : parts) main->addWidget(part);
    main->addLayout(plate);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

TDateEdit *EntryDateEdit(QWidget *parent)
{
    auto *e = new TDateEdit(parent);
    e->setObjectName(QStringLiteral("BizonylatKeltView"));
    e->SetSeparator(u'.');
    e->SetMinDate(QDate(1980, 1, 1));
    e->SetMaxDate(QDate(2199, 12, 31));
    e->SetDefaultPos(dpMonth);
    e->OnDateInvalid = [] { ShowMessageNo(9101); };
    return e;
}

TMaskedEdit *EntryYearView(QWidget *parent, int unit)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(QStringLiteral("EvView"));
    e->SetMask(QStringLiteral("9999"));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setFixedWidth(5 * unit + 12);
    return e;
}

QPushButton *EntryNextNumberButton(QWidget *parent, const char *name, int unit)
{
    auto *b = new QPushButton(QStringLiteral("[+]"), parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedWidth(4 * unit + 12);
    return b;
}

void PlaceEntryDialog(QWidget *dialog)
{
    if (QScreen *screen = dialog->screen()) {
        const QRect area = screen->availableGeometry();
        dialog->move(area.left() + (area.width() - dialog->width()) / 2, area.top() + 5);
    }
}

void PutNextNumber(const TNaploRecord &journal, bool invoice, QLineEdit *field)
{
    if (!invoice && journal.SORSZ_AUTO) {
        ShowMessageNo(2008);
        return;
    }
    QString number;
    ProposeNextNumber(journal.EV, journal.NAPLOJEL, invoice, number);
    field->setText(number);
}

void WarnClosedMonth(TBizonylatFejRecord header, const TNaploRecord &journal, TDateEdit *dateField)
{
    header.BIZONYKELT = header.TELJESKELT = header.AFADATUM = dateField->AsDate();
    if (const TMonthLockRefusal locked = vouchers::PeriodLockRefusal(header, journal.KEPTIPUS)) {
        ShowMessageNo(locked.message, locked.detail);
        FocusEdit(dateField);
    }
}

bool CheckDateInVoucherYear(TDateEdit *dateField, int voucherYear)
{
    if (dateField->AsDate().year() == voucherYear) return true;
    ShowMessageNo(9101, QStringLiteral("( %1 )").arg(voucherYear));
    FocusEdit(dateField);
    return false;
}

bool ConfirmEntryExit(int mode) { return mode == 0 || ShowMessageNo(2022) == mv::mrYes; }

bool ToggleCurrencyView(bool &currencyView, QLabel *warning)
{
    if (!CompanyData().KulkerValtozat) {
        ShowMessageNo(2026);
        return false;
    }
    currencyView = !currencyView;
    warning->setVisible(currencyView);
    return true;
}

void RunCalculatorOnFocusedAmount(QWidget *parent)
{
    auto *masked = qobject_cast<TMaskedEdit *>(QApplication::focusWidget());
    if (!masked || masked->isReadOnly()) {
        (void)ShowCalculator(0, Money(), parent);
        return;
    }
    const Money result = ShowCalculator(0, masked->GetAsCurrency(), parent);
    masked->SetAsCurrency(result);
    masked->setModified(true);
    FocusEdit(masked);
}

TDevizaRecord VoucherRateRecord(const QString &currency, int devizaMod, const QDate &date, bool ask)
{
    TDevizaRecord rate;
    const bool found = ask ? RequireExchangeRate(currency, rate, devizaMod, date) : GetRateValidOn(currency, rate, date);
    return found ? rate : NoRateRecord(currency, date);
}

namespace {

// The economic event chosen in its picker; false when none was chosen or no company is open.
bool ChooseEconomicEvent(QString &code, QWidget *parent) { return SelectEconomicEvent(code, parent) && DGear(); }

// The chosen economic event's template lines put onto the posting lines from `line` on. True
// when lines were put.
bool PutEconomicEventLines(TKontirBuffer &postings, int line, const QString &code)
{
    if (!DGear()) return false;
    TGKodBuffer templates(&DGear()->DB_GKodFej, &DGear()->DB_GKodSor);
    if (!templates.Load(code) || templates.Count() == 0) return false;
    vouchers::ApplyEconomicEventLines(postings, line, QList<TGKodSorRecord>(templates.lines()));
    return true;
}

} // namespace

void ApplyEconomicEventOnPanel(QWidget *panel, int mode, TKontirBuffer &postings, int line,
                               const std::function<void()> &storeRows, const std::function<void()> &showRows)
{
    if (mode == 0) return;
    QWidget *from = QApplication::focusWidget();
    storeRows();
    QString code;
    if (ChooseEconomicEvent(code, panel) && PutEconomicEventLines(postings, line, code)) showRows();
    FocusEdit(from);
}

bool EditLineCurrencies(TBizonylatTetelRecord &line, int mode, const QDate &voucherDate, int devizaMod, QWidget *parent)
{
    vouchers::TSubViewValues values{line.DEVIZAOSZ2, line.DEVIZANEM2, line.DEVIZAOSSZ, line.DEVIZANEM};
    if (!RunSubViewDlg(values, mode, voucherDate, devizaMod, line.IRANY, parent)) return false;
    line.DEVIZAOSZ2 = values.OriginalAmount;
    line.DEVIZANEM2 = values.OriginalCurrency;
    line.DEVIZAOSSZ = values.JournalAmount;
    line.DEVIZANEM = values.JournalCurrency;
    return true;
}

TEvAdatok &EntryYearRules()
{
    if (TEvAdatok *r = appContext().evAdatok) return *r;
    static thread_local std::unique_ptr<TEvAdatok> own;
    if (!own) own = std::make_unique<TEvAdatok>();
    return *own;
}

EntryPlate EntryButtonPlate(QWidget *dialog, const EntryPlateActions &actions)
{
    EntryPlate p;
    p.exit = KeyButton(dialog, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    p.store = KeyButton(dialog, QStringLiteral("Mentés  [PgDn]"), "BTN_Store");
    p.currencyView = KeyButton(dialog, actions.currencyText, "BTN_DevNezet");
    p.calculator = KeyButton(dialog, QStringLiteral("Számológép  [F7]"), "BTN_Calculator");
    p.events = KeyButton(dialog, QStringLiteral("Események  [F6]"), "BTN_Esemenyek");
    if (actions.vatLines) p.vatLines = KeyButton(dialog, QStringLiteral("ÁFA sor  [F9]"), "BTN_AFASor");
    p.layout = new QHBoxLayout;
    p.layout->addWidget(p.exit);
    p.layout->addStretch();
    for (QPushButton *b : {p.currencyView, p.calculator, p.events, p.vatLines, p.store})
        if (b) p.layout->addWidget(b);

    QObject::connect(p.store, &QPushButton::clicked, dialog, actions.store);
    BindFormKey(dialog, QKeySequence(Qt::Key_Escape), p.exit, actions.exit);
    if (p.vatLines) BindFormKey(dialog, QKeySequence(Qt::Key_F9), p.vatLines, actions.vatLines);
    BindFormKey(dialog, QKeySequence(Qt::Key_F6), p.events, actions.events);
    BindFormKey(dialog, QKeySequence(Qt::Key_F7), p.calculator, actions.calculator);
    BindFormKey(dialog, QKeySequence(Qt::Key_F3), p.currencyView, actions.currencyView);
    BindFormKey(dialog, QKeySequence(Qt::Key_F4), nullptr, actions.nextNumber);
    return p;
}

QLineEdit *TEntryHeader::HeaderLineEdit(const char *name, int maxLength, int digits, bool upper) const
{
    auto *e = new QLineEdit(HeaderGroup);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (upper) e->setValidator(new TCharCaseValidator(true, e));
    e->setFixedWidth(digits * m_unit + 12);
    return e;
}

TMaskedEdit *TEntryHeader::HeaderTwoDigits(const char *name) const
{
    auto *e = new TMaskedEdit(HeaderGroup);
    e->setObjectName(QLatin1String(name));
    e->SetMask(QStringLiteral("99"));
    e->setFixedWidth(3 * m_unit + 12);
    return e;
}

QLabel *TEntryHeader::HeaderLabel(const QString &text, QWidget *buddy) const
{
    auto *l = new QLabel(text, HeaderGroup);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QHBoxLayout *TEntryHeader::HeaderRow(QWidget *a, QWidget *b, QWidget *c)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(3);
    for (QWidget *w : {a, b, c})
        if (w) h->addWidget(w);
    h->addStretch();
    return h;
}

void TEntryHeader::BuildNumberFields(QWidget *dialog, const char *groupName, TDateEdit **date)
{
    HeaderGroup = new QGroupBox(QStringLiteral("-=[  Bizonylat fejrovatok  ]=-"), dialog);
    HeaderGroup->setObjectName(QLatin1String(groupName));
    m_unit = dialog->fontMetrics().horizontalAdvance(u'0');
    BizonylatSzamView = HeaderLineEdit("BizonylatSzamView", 15, 15);
    BTN_NextBizSzam = EntryNextNumberButton(HeaderGroup, "BTN_NextBizSzam", m_unit);
    if (date) *date = EntryDateEdit(HeaderGroup);
    SzamlaSzamView = HeaderLineEdit("SzamlaSzamView", 25, 20);
    BTN_NextSzlaSzam = EntryNextNumberButton(HeaderGroup, "BTN_NextSzlaSzam", m_unit);
}

void TEntryHeader::BuildJournalFields()
{
    EvView = EntryYearView(HeaderGroup, m_unit);
    NaploJelView = HeaderLineEdit("NaploJelView", 3, 4, true);
    NaploJelView->setReadOnly(true);
    NaploJelView->setFocusPolicy(Qt::ClickFocus);
    NaploSzovegView = new QLabel(HeaderGroup);
    NaploSzovegView->setObjectName(QStringLiteral("NaploSzovegView"));
}

void TEntryHeader::PlaceJournalFields(QGridLayout *grid)
{
    grid->addWidget(HeaderLabel(QStringLiteral("Év :"), EvView), 0, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(EvView), 0, 3);
    grid->addWidget(HeaderLabel(QStringLiteral("Napló :"), NaploJelView), 1, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(NaploJelView, NaploSzovegView), 1, 3);
}

void TEntryHeader::PlaceIndicators(QGridLayout *grid, int rows)
{
    const EntryIndicatorSet indicators = EntryIndicators(HeaderGroup);
    ViewIndicator = indicators.view;
    StornoIndicator = indicators.storno;
    DevizaWarning = indicators.currency;
    grid->addLayout(indicators.column, 0, 4, rows, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TEntryHeader::PrepareHeader(int mode, bool autoNumber, QWidget *fields, QWidget *afterNumber, bool storno,
                                 bool currencyView)
{
    PrepareEntryHeader(mode, autoNumber, fields, BizonylatSzamView, afterNumber, {ViewIndicator, StornoIndicator, DevizaWarning},
                       storno, currencyView);
}

QGridLayout *TEntryHeader::BuildShortHeader(QWidget *dialog, TDateEdit *&date, int rows)
{
    BuildNumberFields(dialog, "HeaderGroup", &date);
    BuildJournalFields();
    auto *grid = new QGridLayout(HeaderGroup);
    grid->addWidget(HeaderLabel(QStringLiteral("Bizonylatszám :"), BizonylatSzamView), 0, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(BizonylatSzamView, BTN_NextBizSzam), 0, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Bizonylat kelte :"), date), 1, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(date), 1, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Eredeti bizonylatszám :"), SzamlaSzamView), 2, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(SzamlaSzamView, BTN_NextSzlaSzam), 2, 1);
    PlaceJournalFields(grid);
    PlaceIndicators(grid, rows);
    return grid;
}

QGridLayout *TEntryPartnerHeader::BuildPartnerHeader(QWidget *dialog, const char *groupName, int rows)
{
    BuildNumberFields(dialog, groupName);
    DevizaNemView = HeaderLineEdit("DevizaNemView", 3, 4, true);
    ArfolyamView = new QLabel(HeaderGroup);
    ArfolyamView->setObjectName(QStringLiteral("ArfolyamView"));
    Megjegyzes1View = HeaderLineEdit("Megjegyzes1View", 140, 40);
    Megjegyzes2View = HeaderLineEdit("Megjegyzes2View", 140, 40);
    BuildJournalFields();
    PartnerNevView = HeaderLineEdit("PartnerNevView", 30, 26);
    PartnerNevView->setReadOnly(true);
    PartnerKodView = HeaderLineEdit("PartnerKodView", 15, 15, true);
    TelephelyView = HeaderTwoDigits("TelephelyView");
    TelephelyView->setReadOnly(true);
    PartnerCimView = new QLabel(HeaderGroup);
    PartnerCimView->setObjectName(QStringLiteral("PartnerCimView"));

    auto *grid = new QGridLayout(HeaderGroup);
    grid->setVerticalSpacing(3);
    grid->addWidget(HeaderLabel(QStringLiteral("Bizonylatszám :"), BizonylatSzamView), 0, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(BizonylatSzamView, BTN_NextBizSzam), 0, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Eredeti bizonylatszám :"), SzamlaSzamView), 1, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(SzamlaSzamView, BTN_NextSzlaSzam), 1, 1);
    PlaceJournalFields(grid);
    grid->addWidget(HeaderLabel(QStringLiteral("Partner  [F2] :"), PartnerNevView), 2, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(PartnerNevView), 2, 3);
    grid->addWidget(HeaderLabel(QStringLiteral("Kódja [F2] :"), PartnerKodView), 3, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(PartnerKodView, HeaderLabel(QStringLiteral("Telephely :")), TelephelyView), 3, 3);
    grid->addWidget(PartnerCimView, 4, 3);
    PlaceIndicators(grid, rows);
    return grid;
}

void TEntryPartnerHeader::PlaceNotes(QGridLayout *grid, int row)
{
    grid->addWidget(HeaderLabel(QStringLiteral("Megjegyzés [F2] :"), Megjegyzes1View), row, 0, Qt::AlignRight);
    grid->addWidget(Megjegyzes1View, row, 1);
    grid->addWidget(Megjegyzes2View, row + 1, 1);
}

void TEntryPartnerHeader::PlaceCurrency(QGridLayout *grid, int row, int column)
{
    grid->addWidget(HeaderLabel(QStringLiteral("Devizanem  [F2] :"), DevizaNemView), row, column, Qt::AlignRight);
    grid->addLayout(HeaderRow(DevizaNemView, ArfolyamView), row, column + 1);
}
