#include "controls/gencalcdlg.h"

#include "shell/ui/fieldnavigation.h"
#include "controls/maskededit.h"
#include "controls/variantgrid.h"
#include "shell/ui/formhelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kAmountMask = QStringLiteral("999.999.999.999,9999");

TMaskedEdit *amountEdit(QWidget *parent, const QString &name, const QString &mask, Money start, bool minus)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(name);
    e->SetMask(mask);
    e->SetNegativeEnable(minus);
    e->SetAlignment(Qt::AlignRight);
    e->SetAsCurrency(start);
    return e;
}
} // namespace

TGenCalcDlg::TGenCalcDlg(int startPage, Money startValue, QWidget *parent)
    : QDialog(parent), m_tape(startValue)
{
    setWindowTitle(QStringLiteral("  [  Számológép  ]  "));
    m_navigation = new TBiDirKeys(this);

    m_pages = new QTabWidget(this);
    m_pages->setFocusPolicy(Qt::NoFocus);
    m_pages->addTab(buildCalculatorPage(), QStringLiteral("Számológép  [ F5 ]"));
    m_pages->addTab(buildConverterPage(), QStringLiteral("Devizaváltó  [ F6 ]"));
    m_pages->addTab(buildVatPage(), QStringLiteral("Adószámító  [  F7 ]"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TGenCalcDlg::focusPageField);

    BTN_Store = new QPushButton(QStringLiteral("Összeg mentése  [PgDn]"), this);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    for (QPushButton *b : {BTN_Store, BTN_Exit}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    BindStoreAndExitKeys(this, BTN_Store, [this] { accept(); }, BTN_Exit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Store);
    buttons->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_pages);
    main->addLayout(buttons);

    for (int page = 0; page < 3; ++page)
        BindFormKey(this, QKeySequence(Qt::Key_F5 + page), nullptr, [this, page] { ShowPage(page); });

    showTape();
    ShowPage(startPage >= 0 && startPage <= 2 ? startPage : 0);
}

QWidget *TGenCalcDlg::buildCalculatorPage()
{
    auto *page = new QWidget;
    Calc_Osszeg = amountEdit(page, QStringLiteral("Calc_Osszeg"), kAmountMask, m_tape.Entry(), true);
    // The operation keys are the calculator's own; they never reach the entry.
    Calc_Osszeg->OnKeyDown = [this](int &key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            Operation(calcEquals);
        } else if (mods & Qt::ControlModifier && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
            // The tape menu's keys win over the entry's own copy and delete.
            if (key == Qt::Key_Insert) CopyTapeToClipboard();
            else ClearTape();
            key = 0;
        }
    };
    Calc_Osszeg->OnKeyPress = [this](QChar &c) {
        int op = calcNone;
        switch (c.unicode()) {
        case u'+': op = calcAdd; break;
        case u'-': op = calcSubtract; break;
        case u'*': op = calcMultiply; break;
        case u'/': op = calcDivide; break;
        case u'C': case u'c': op = calcClear; break;
        default: return;
        }
        c = QChar();
        Operation(op);
    };

    auto *ops = new QHBoxLayout;
    const struct { const char *name; const char *text; int tag; } buttons[] = {
        {"Calc_BTN_Plusz", "[  +  ]", calcAdd},     {"Calc_BTN_Minusz", "[  -  ]", calcSubtract},
        {"Calc_BTN_Szor", "[  X  ]", calcMultiply}, {"Calc_BTN_Per", "[  /  ]", calcDivide},
        {"Calc_BTN_Clear", "[  C  ]", calcClear},   {"Calc_BTN_Egyen", "[  =  ]", calcEquals},
        {"Calc_BTN_PM", "[ + - ]", calcPlusMinus},
    };
    for (const auto &b : buttons) {
        auto *btn = new QPushButton(QString::fromUtf8(b.text), page);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setAutoDefault(false);
        btn->setFocusPolicy(Qt::NoFocus);
        const int tag = b.tag;
        connect(btn, &QPushButton::clicked, this, [this, tag] { Operation(tag); });
        ops->addWidget(btn);
    }

    Calc_Szalag = new TVariantGrid(page);
    Calc_Szalag->setObjectName(QStringLiteral("Calc_Szalag"));
    Calc_Szalag->SetFixedRows(0);
    Calc_Szalag->SetFixedCols(0);
    Calc_Szalag->ResizeCells(2, 1);
    Calc_Szalag->SetThousandSeparators(true);
    Calc_Szalag->SetDecimals(4);
    Calc_Szalag->setFocusPolicy(Qt::NoFocus);
    Calc_Szalag->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Calc_Szalag->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    Calc_Szalag->SetColWidth(1, 24);
    Calc_Szalag->setContextMenuPolicy(Qt::ActionsContextMenu);
    AC_TapeClear = new QAction(QStringLiteral("Törlés"), Calc_Szalag);
    AC_TapeClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    AC_TapeClear->setShortcutContext(Qt::WindowShortcut);
    connect(AC_TapeClear, &QAction::triggered, this, &TGenCalcDlg::ClearTape);
    AC_TapeCopy = new QAction(QStringLiteral("Szalag a vágólapra"), Calc_Szalag);
    AC_TapeCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    AC_TapeCopy->setShortcutContext(Qt::WindowShortcut);
    connect(AC_TapeCopy, &QAction::triggered, this, &TGenCalcDlg::CopyTapeToClipboard);
    Calc_Szalag->addAction(AC_TapeClear);
    Calc_Szalag->addAction(AC_TapeCopy);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Calc_Osszeg);
    layout->addLayout(ops);
    layout->addWidget(new QLabel(QStringLiteral("Szalag :"), page));
    layout->addWidget(Calc_Szalag, 1);
    return page;
}

QWidget *TGenCalcDlg::buildConverterPage()
{
    auto *page = new QWidget;
    Deviza_Egyseg = amountEdit(page, QStringLiteral("Deviza_Egyseg"), QStringLiteral("999.999"), Money::fromInt(1), false);
    Deviza_Egysegar = amountEdit(page, QStringLiteral("Deviza_Egysegar"), kAmountMask, Money(), false);
    Deviza_Alap = amountEdit(page, QStringLiteral("Deviza_Alap"), kAmountMask, m_tape.Entry(), false);
    Deviza_Valtott = amountEdit(page, QStringLiteral("Deviza_Valtott"), kAmountMask, Money(), false);
    auto *toA = new QPushButton(QStringLiteral("Váltás \"A\"-ra"), page);
    auto *toB = new QPushButton(QStringLiteral("Váltás \"B\"-re"), page);
    toA->setObjectName(QStringLiteral("Deviza_ValtAlap2A"));
    toB->setObjectName(QStringLiteral("Deviza_ValtAlap2B"));
    for (QPushButton *b : {toA, toB}) b->setAutoDefault(false);
    connect(toA, &QPushButton::clicked, this, &TGenCalcDlg::ConvertToA);
    connect(toB, &QPushButton::clicked, this, &TGenCalcDlg::ConvertToB);

    auto *g = new QGridLayout(page);
    g->addWidget(Deviza_Egyseg, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("egység \"A\" deviza = "), page), 0, 1);
    g->addWidget(Deviza_Egysegar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("\"B\" deviza"), page), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Alapösszeg :"), page), 1, 1, Qt::AlignRight);
    g->addWidget(Deviza_Alap, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Átszámítva :"), page), 2, 1, Qt::AlignRight);
    g->addWidget(Deviza_Valtott, 2, 2);
    auto *bl = new QHBoxLayout;
    bl->addWidget(toA);
    bl->addWidget(toB);
    g->addLayout(bl, 3, 2);
    g->setRowStretch(4, 1);
    m_navigation->attachAll(page);
    return page;
}

QWidget *TGenCalcDlg::buildVatPage()
{
    auto *page = new QWidget;
    const QString whole = QStringLiteral("999.999.999.999");
    TAX_Szazalek = amountEdit(page, QStringLiteral("TAX_Szazalek"), QStringLiteral("99,99"), Money::fromInt(25), false);
    TAX_Netto = amountEdit(page, QStringLiteral("TAX_Netto"), whole, Money(), false);
    TAX_AfaOsszeg = amountEdit(page, QStringLiteral("TAX_AfaOsszeg"), whole, Money(), false);
    TAX_Brutto = amountEdit(page, QStringLiteral("TAX_Brutto"), whole, Money(), false);
    const struct { TMaskedEdit *edit; const char *label; int tag; } rows[] = {
        {TAX_Szazalek, "Adó % :", taxRate},
        {TAX_Netto, "Nettó :", taxNet},
        {TAX_AfaOsszeg, "ÁFA összeg :", taxVat},
        {TAX_Brutto, "Bruttó :", taxGross},
    };
    auto *g = new QGridLayout(page);
    int r = 0;
    for (const auto &row : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(row.label), page), r, 0, Qt::AlignRight);
        g->addWidget(row.edit, r, 1);
        const int tag = row.tag;
        if (tag != taxRate)
            connect(row.edit, &TLineEditBase::entered, this, [this, tag] { m_lastTaxField = tag; });
        connect(row.edit, &TLineEditBase::exited, this, [this, tag] { taxFieldLeft(tag); });
        ++r;
    }
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);
    m_navigation->attachAll(page);
    return page;
}

int TGenCalcDlg::CurrentPage() const
{
    return m_pages->currentIndex();
}

void TGenCalcDlg::ShowPage(int page)
{
    if (m_pages->currentIndex() == page) focusPageField(page);
    else m_pages->setCurrentIndex(page);
}

void TGenCalcDlg::focusPageField(int page)
{
    TMaskedEdit *field = page == 1 ? Deviza_Egysegar : page == 2 ? TAX_Netto : Calc_Osszeg;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TGenCalcDlg::showTape()
{
    const auto &rows = m_tape.Rows();
    Calc_Szalag->ResizeCells(2, qMax(1, int(rows.size())));
    if (rows.isEmpty()) {
        Calc_Szalag->SetRow(0, QVariantList{QVariant(), QVariant()});
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
        Calc_Szalag->SetRow(i, QVariantList{MoneyVariant(rows[i].amount), rows[i].sign});
}

void TGenCalcDlg::Operation(int code)
{
    m_tape.SetEntry(Calc_Osszeg->GetAsCurrency());
    m_tape.Operation(code);
    Calc_Osszeg->SetAsCurrency(m_tape.Entry());
    showTape();
    Calc_Szalag->ScrollToLastRow();
    Calc_Osszeg->setFocus(Qt::OtherFocusReason);
    Calc_Osszeg->selectAll();
}

void TGenCalcDlg::ConvertToA()
{
    const auto r = ::ConvertToA(Deviza_Egyseg->GetAsCurrency(), Deviza_Alap->GetAsCurrency(),
                                Deviza_Egysegar->GetAsCurrency());
    Deviza_Valtott->SetAsCurrency(r.value_or(Money()));
    Deviza_Alap->setFocus(Qt::OtherFocusReason);
}

void TGenCalcDlg::ConvertToB()
{
    const auto r = ::ConvertToB(Deviza_Egyseg->GetAsCurrency(), Deviza_Alap->GetAsCurrency(),
                                Deviza_Egysegar->GetAsCurrency());
    Deviza_Valtott->SetAsCurrency(r.value_or(Money()));
    Deviza_Alap->setFocus(Qt::OtherFocusReason);
}

TaxPageAmounts TGenCalcDlg::vatAmounts() const
{
    return {TAX_Szazalek->GetAsCurrency(), TAX_Netto->GetAsCurrency(), TAX_AfaOsszeg->GetAsCurrency(),
            TAX_Brutto->GetAsCurrency()};
}

void TGenCalcDlg::taxFieldLeft(int field)
{
    TaxPageAmounts v = vatAmounts();
    if (!RecomputeVat(v, field)) return;
    TAX_Netto->SetAsCurrency(v.net);
    TAX_AfaOsszeg->SetAsCurrency(v.vat);
    TAX_Brutto->SetAsCurrency(v.gross);
}

void TGenCalcDlg::ClearTape()
{
    m_tape.ClearTape();
    showTape();
}

void TGenCalcDlg::CopyTapeToClipboard()
{
    const QString text = m_tape.ClipboardText();
    if (text.isEmpty()) return;
    QGuiApplication::clipboard()->setText(text);
}

Money TGenCalcDlg::ResultValue() const
{
    switch (CurrentPage()) {
    case 1: return Deviza_Valtott->GetAsCurrency();
    case 2:
        if (m_lastTaxField == taxVat) return TAX_AfaOsszeg->GetAsCurrency();
        if (m_lastTaxField == taxGross) return TAX_Brutto->GetAsCurrency();
        return TAX_Netto->GetAsCurrency();
    default: return Calc_Osszeg->GetAsCurrency();
    }
}

void TGenCalcDlg::accept()
{
    // The amounts of the VAT page follow the field being typed in, as if it had been left.
    if (CurrentPage() == 2) {
        QWidget *f = focusWidget();
        if (f == TAX_Szazalek) taxFieldLeft(taxRate);
        else if (f == TAX_Netto) taxFieldLeft(taxNet);
        else if (f == TAX_AfaOsszeg) taxFieldLeft(taxVat);
        else if (f == TAX_Brutto) taxFieldLeft(taxGross);
    }
    QDialog::accept();
}

Money RunCalculator(int page, Money startValue, QWidget *parent)
{
    TGenCalcDlg dlg(page, startValue, parent ? parent : QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return startValue;
    return dlg.ResultValue();
}

Money ShowCalculator(int page, Money startValue, QWidget *parent)
{
    return RunCalculator(page >= 0 && page <= 2 ? page : 0, startValue, parent);
}
