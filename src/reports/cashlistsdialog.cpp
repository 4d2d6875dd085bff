#include "reports/cashlistsdialog.h"

#include "reports/cashlists.h"
#include "reports/filterparts.h"
#include "reports/listkinds.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "shell/conversions.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

TPenztarSzuresFM::TPenztarSzuresFM(int kind, TPenztarListaParameter &p, QWidget *parent)
    : TListFilterDialog(kind, parent), m_p(p)
{
    setObjectName(QStringLiteral("TPenztarSzuresFM"));
    setWindowTitle(ListKindInfo(kind).ShortTitle + QStringLiteral(" paraméterezés"));
    const bool list = kind == KindCashList;
    const int year = CurrentYear();
    m_enteredYear = year;
    EvszamEdit = yearField("EvszamEdit", year);
    Szamlaszam1Edit = textField("Szamlaszam1Edit", 8);
    Szamlaszam2Edit = textField("Szamlaszam2Edit", 8);
    NaplojelEdit = textField("NaplojelEdit", 3, true);
    NaploNevEdit = nameField("NaploNevEdit");
    Bizszam1Edit = textField("Bizszam1Edit", 30);
    Bizszam2Edit = textField("Bizszam2Edit", 30);
    EBizszam1Edit = textField("EBizszam1Edit", 30);
    EBizszam2Edit = textField("EBizszam2Edit", 30);
    Datum1Edit = dateField("Datum1Edit", YearStart(year));
    Datum2Edit = dateField("Datum2Edit", YearEnd(year));
    const QString account = DefaultCashAccount(year);
    Szamlaszam1Edit->setText(account);
    Szamlaszam2Edit->setText(account);
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    connect(NaplojelEdit, &QLineEdit::editingFinished, this,
            [this] { lookUpJournal(yearOf(EvszamEdit), NaplojelEdit, NaploNevEdit, this); });

    NegativbaCB = checkBox(this, QStringLiteral("Csak ahol a pénztáregyenleg negatív"), "NegativbaCB", false);
    EgyenlegCB = checkBox(this, QStringLiteral("Tételenkénti egyenleg"), "EgyenlegCB", !list);
    SzovegsorokCB = checkBox(this, QStringLiteral("Szövegsorokkal"), "SzovegsorokCB", false);
    auto *directions = new QGroupBox(QStringLiteral("Bizonylat irányok"), this);
    BevetelCB = checkBox(directions, QStringLiteral("Bevételi"), "BevetelCB", true);
    KiadasCB = checkBox(directions, QStringLiteral("Kiadási"), "KiadasCB", true);
    auto *dl = new QVBoxLayout(directions);
    dl->addWidget(BevetelCB);
    dl->addWidget(KiadasCB);
    auto *amounts = new QGroupBox(QStringLiteral("Megjelenített összeg"), this);
    ForintCB = checkBox(amounts, QStringLiteral("Forint"), "ForintCB", true);
    ValutaCB = checkBox(amounts, QStringLiteral("Valuta"), "ValutaCB", list);
    auto *al = new QVBoxLayout(amounts);
    al->addWidget(ForintCB);
    al->addWidget(ValutaCB);
    // One of each pair stays ticked: a click that would clear both ticks the clicked one again.
    auto keepOne = [this](QCheckBox *clicked, QCheckBox *other) {
        connect(clicked, &QCheckBox::toggled, this, [clicked, other](bool on) {
            if (!on && !other->isChecked()) clicked->setChecked(true);
        });
    };
    keepOne(BevetelCB, KiadasCB);
    keepOne(KiadasCB, BevetelCB);
    keepOne(ForintCB, ValutaCB);
    keepOne(ValutaCB, ForintCB);
    auto *order = new QGroupBox(QStringLiteral("Lista rendezettsége"), this);
    static const std::pair<const char *, const char *> orders[] = {
        {"Dátum + irány", "DatumIranySorrendRB"}, {"Dátum + eredeti bizonylatszám", "DatumEBizszamSorrendRB"},
        {"Dátum + bizonylatszám", "DatumBizszamSorrendRB"}, {"Bizonylatszám", "BizszamSorrendRB"},
        {"Rögzítési sorrend", "KodSorrendRB"}};
    auto *ol = new QVBoxLayout(order);
    for (int i = 0; i < 5; ++i) {
        OrderRB[i] = radio(order, QString::fromUtf8(orders[i].first), orders[i].second);
        ol->addWidget(OrderRB[i]);
    }
    OrderRB[0]->setChecked(true);
    OsszegzesselCB = checkBox(this, QStringLiteral("Mellékletek összegzésével"), "OsszegzesselCB", !list);
    NegativbaCB->setVisible(list);
    directions->setVisible(list);
    OsszegzesselCB->setVisible(!list);
    for (QLineEdit *e : {Bizszam1Edit, Bizszam2Edit, EBizszam1Edit, EBizszam2Edit}) e->setVisible(list);

    auto *g = new QGridLayout;
    int row = 0;
    yearRow(g, row++, EvszamEdit);
    rangeRow(g, row++, label(QStringLiteral("Fők. számlaszám [F2]:")), Szamlaszam1Edit, Szamlaszam2Edit, this);
    journalRow(g, row++, NaplojelEdit, NaploNevEdit);
    if (list) {
        rangeRow(g, row++, label(QStringLiteral("Bizonylatszámok:")), Bizszam1Edit, Bizszam2Edit, this);
        rangeRow(g, row++, label(QStringLiteral("Eredeti bizonylatszám:")), EBizszam1Edit, EBizszam2Edit, this);
    }
    rangeRow(g, row++, label(QStringLiteral("Dátum:")), Datum1Edit, Datum2Edit, this);
    auto *options = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{NegativbaCB, EgyenlegCB, SzovegsorokCB, OsszegzesselCB, directions, amounts, order})
        options->addWidget(w);
    options->addStretch(1);
    g->addLayout(options, 0, 2, row + 1, 1);
    g->setRowStretch(row, 1);
    finishLayout(g);
    EvszamEdit->setFocus();
}

void TPenztarSzuresFM::yearLeft()
{
    wholeYearRange(yearOf(EvszamEdit), m_enteredYear, Datum1Edit, Datum2Edit);
}

bool TPenztarSzuresFM::Pick(QWidget *field)
{
    if (field == Szamlaszam1Edit || field == Szamlaszam2Edit) return pickAccount(yearOf(EvszamEdit), field, this);
    if (field != NaplojelEdit) return false;
    if (pickJournalAndYear(ListKind(), EvszamEdit, NaplojelEdit, NaploNevEdit, this)) yearLeft();
    return true;
}

bool TPenztarSzuresFM::Store()
{
    const int year = yearOf(EvszamEdit);
    const QDate d1 = DateValue(Datum1Edit), d2 = DateValue(Datum2Edit);
    if (!Passes(CheckYear(year, EvszamEdit->objectName()))) return false;
    int field = -1;
    const QString refused = CheckCashFilter(year, NaplojelEdit->text(), Szamlaszam1Edit->text(), Szamlaszam2Edit->text(), &field);
    QLineEdit *const fields[] = {NaplojelEdit, Szamlaszam1Edit, Szamlaszam2Edit};
    if (!refused.isEmpty() && !Passes({refused, fields[field]->objectName()})) return false;
    if (!Passes(CheckAccountRange(NumberOrNone(Szamlaszam1Edit->text()), NumberOrNone(Szamlaszam2Edit->text()),
                                  Szamlaszam1Edit->objectName()))
        || !Passes(CheckTextRange(Bizszam1Edit->text(), Bizszam2Edit->text(), Bizszam1Edit->objectName()))
        || !Passes(CheckTextRange(EBizszam1Edit->text(), EBizszam2Edit->text(), EBizszam1Edit->objectName()))
        || !Passes(CheckDateRange(d1, d2, Datum1Edit->objectName())))
        return false;
    TPenztarListaParameter p;
    p.EV = year;
    p.BDATUM1 = d1;
    p.BDATUM2 = d2;
    p.SZAMLASZAM1 = NumberOrNone(Szamlaszam1Edit->text());
    p.SZAMLASZAM2 = NumberOrNone(Szamlaszam2Edit->text());
    p.NAPLOJEL = NaplojelEdit->text().trimmed().left(3);
    p.NAPLONEV = NaploNevEdit->text().trimmed().left(48);
    if (ListKind() == KindCashList) {
        p.BIZSZAM1 = Bizszam1Edit->text().trimmed().left(30);
        p.BIZSZAM2 = Bizszam2Edit->text().trimmed().left(30);
        p.EBIZSZAM1 = EBizszam1Edit->text().trimmed().left(30);
        p.EBIZSZAM2 = EBizszam2Edit->text().trimmed().left(30);
        p.NEGATIVEGYENLEG = NegativbaCB->isChecked();
        p.IRANY = (BevetelCB->isChecked() ? 1 : 0) + (KiadasCB->isChecked() ? 2 : 0);
    } else {
        p.MELLEKLETOSSZEGZES = OsszegzesselCB->isChecked();
    }
    p.TETELEGYENLEG = EgyenlegCB->isChecked();
    p.SZOVEGSOROK = SzovegsorokCB->isChecked();
    p.PENZNEM = (ForintCB->isChecked() ? 1 : 0) + (ValutaCB->isChecked() ? 2 : 0);
    for (int i = 0; i < 5; ++i)
        if (OrderRB[i]->isChecked()) p.SORREND = i == 0 ? 0 : i;
    p.FEKVOA4 = false;
    m_p = p;
    return true;
}

} // namespace reports
