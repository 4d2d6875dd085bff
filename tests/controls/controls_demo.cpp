// A small form with each of the program's edit controls, to look at them as a user would.
// Options: --calculator opens the calculator on its VAT page, --deviza the exchange-rate dialog.
#include "shell/ui/fieldnavigation.h"
#include "controls/dateedit.h"
#include "controls/devizadlg.h"
#include "controls/editcolors.h"
#include "controls/gencalcdlg.h"
#include "controls/maskededit.h"
#include "controls/tolvarkeymaskededit.h"
#include "controls/variantedit.h"
#include "controls/variantgrid.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Reads an amount from a literal with a dot before the decimals, whatever separator the field's
// mask shows: "1234567.5" here appears with a comma in a field. The text goes through Latin-1, so
// keep the literals to plain digits, sign and dot.
Money money(const char *text)
{
    Money m;
    Money::parse(QString::fromLatin1(text), &m);
    return m;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    // Checked before --deviza, so with both options given only the calculator opens.
    if (args.contains(QStringLiteral("--calculator"))) {
        auto *dlg = new TGenCalcDlg(0, money("1250"));
        // Plays 10 - 4 = the way a user keys it: each operand has to be in the field before the
        // operation that takes it is called, so the order of these four calls matters.
        dlg->Calc_Osszeg->SetAsCurrency(money("10"));
        dlg->Operation(calcSubtract);
        dlg->Calc_Osszeg->SetAsCurrency(money("4"));
        dlg->Operation(calcEquals);
        dlg->TAX_Netto->SetAsCurrency(money("1002"));
        // Page 2 needs --vat beside --calculator; --vat alone is never looked at and the form with
        // the fields opens.
        if (args.contains(QStringLiteral("--vat"))) dlg->ShowPage(2);
        dlg->show();
        dlg->activateWindow();
        return app.exec();
    }
    if (args.contains(QStringLiteral("--deviza"))) {
        // Static, so the record outlives this block, as the dialog created with new does.
        static TDevizaRecord r;
        r = {QStringLiteral("JPY"), QStringLiteral("Japán jen"), 100, money("180.1"), money("186.9"),
             money("183.25"), money("183.25"), QDate(2004, 5, 6)};
        auto *dlg = new TDevizaDlg(r, dmEdit, rkNone);
        dlg->show();
        dlg->activateWindow();
        return app.exec();
    }

    QWidget form;
    form.setWindowTitle(QStringLiteral("Mezők"));
    auto *fields = new QGroupBox(QStringLiteral("Beviteli mezők"), &form);
    auto *layout = new QFormLayout(fields);

    auto *amount = new TMaskedEdit(fields);
    // The mask comes before the value and sets its decimals: two here, so -1234567.5 has a place
    // for its half, and four in the rate below, so 389.1234 fits whole. The minus sign needs
    // SetNegativeEnable.
    amount->SetMask(QStringLiteral("999.999.999.999,99"));
    amount->SetNegativeEnable(true);
    amount->SetAlignment(Qt::AlignRight);
    amount->SetAsCurrency(money("-1234567.5"));
    layout->addRow(QStringLiteral("Összeg :"), amount);

    auto *rate = new TMaskedEdit(fields);
    rate->SetMask(QStringLiteral("999.999.999,9999"));
    rate->SetAlignment(Qt::AlignRight);
    rate->SetAsCurrency(money("389.1234"));
    layout->addRow(QStringLiteral("Árfolyam :"), rate);

    auto *account = new TMaskedEdit(fields);
    account->SetMask(QStringLiteral("99999999"));
    // Set as text, not as an amount: an account number is a code, and its mask has neither
    // separators nor decimals.
    account->SetAsString(QStringLiteral("3811"));
    layout->addRow(QStringLiteral("Főkönyvi szám :"), account);

    auto *date = new TDateEdit(fields);
    date->SetAsDate(QDate(2004, 5, 6));
    layout->addRow(QStringLiteral("Dátum :"), date);
    auto *emptyDate = new TDateEdit(fields);
    // This row shows how the control presents 1 January 1980, the date the label calls empty; it
    // is a valid QDate, not a null one.
    emptyDate->SetAsDate(QDate(1980, 1, 1));
    layout->addRow(QStringLiteral("Üres dátum :"), emptyDate);

    auto *direction = new TVariantEdit(fields);
    direction->SetBooleanText(0, QStringLiteral("Ki"));
    direction->SetBooleanText(1, QStringLiteral("Be"));
    direction->SetAsBoolean(true);
    layout->addRow(QStringLiteral("Irány :"), direction);
    auto *count = new TVariantEdit(fields);
    count->SetThousandSeparator(true);
    count->SetAsInteger(1234567);
    layout->addRow(QStringLiteral("Darab :"), count);

    auto *month = new TTolvarKeyMaskedEdit(fields);
    month->SetOperationalModes(tkmeomEmptyWithDelete);
    month->setText(QStringLiteral("12"));
    month->setMaxLength(2);
    layout->addRow(QStringLiteral("Hónap :"), month);

    auto *grid = new TVariantGrid(&form);
    // Five columns by four rows: row 0 holds the captions, rows 1 to 3 the data, and every list
    // below has five values to match.
    grid->ResizeCells(5, 4);
    grid->SetDecimals(2);
    grid->SetThousandSeparators(true);
    grid->SetRow(0, QVariantList{QStringLiteral("#"), QStringLiteral("Deviza"), QStringLiteral("Árfolyam"),
                                 QStringLiteral("Dátum"), QStringLiteral("Aktív")});
    // MoneyVariant wraps the amount so that it can stand in a QVariantList. The rates carry four
    // decimals while the grid is set to two, and row 3 has a plain negative double, so both kinds
    // of number can be compared.
    grid->SetRow(1, QVariantList{QStringLiteral("1"), QStringLiteral("EUR"), MoneyVariant(money("389.1234")), QDate(2004, 5, 6), true});
    grid->SetRow(2, QVariantList{QStringLiteral("2"), QStringLiteral("USD"), MoneyVariant(money("1234567.8912")), QDate(2004, 5, 7), false});
    grid->SetRow(3, QVariantList{QStringLiteral("3"), QStringLiteral("CHF"), -0.25, QDate(2004, 5, 8), true});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->SetCurrentCell(2, 2);

    auto *main = new QVBoxLayout(&form);
    main->addWidget(fields);
    main->addWidget(grid, 1);

    // Declared after the form, so the key handler and the colorizer last through exec() and are
    // destroyed before the fields they are attached to. Only the group box is passed to attachAll,
    // which leaves the grid's arrow keys to the grid.
    TBiDirKeys keys;
    keys.starSetsToday = true;
    keys.attachAll(fields);
    TEditColorizer colours;
    // True marks a required field, which has its own background while it lacks the focus; false
    // gives the ordinary window colour.
    colours.attach(amount, true);
    colours.attach(rate, false);
    colours.attach(account, true);
    colours.attach(date, true);
    colours.attach(emptyDate, false);
    colours.attach(direction, false);
    colours.attach(count, false);
    colours.attach(month, false);

    form.resize(560, 520);
    form.show();
    form.activateWindow();
    // Starts in an optional field, so the focus colour is seen at once beside the required colour
    // of the amount above it.
    rate->setFocus();
    return app.exec();
}
