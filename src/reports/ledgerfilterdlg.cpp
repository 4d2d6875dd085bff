#include "reports/ledgerfilterdlg.h"

#include "reports/filterparts.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "data/storage/database.h"
#include "masterdata/ktsgviselo.h"
#include "platform/dates.h"
#include "printing/reportparamsmenu.h"
#include "reports/reportsql.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

namespace {

QLineEdit *positionField(QWidget *parent, int index)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Munkaszamindex%1Edit").arg(index + 1));
    e->setValidator(new QIntValidator(0, 99, e));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    return e;
}

// Whether a cost bearer of that code is in the register of the open company.
bool costBearerExists(const QString &code)
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return true;
    TSqlText q;
    q.t("SELECT COUNT(*) FROM ").t(Table("Koltsegviselok")).t(" WHERE KTSGVISELO=").v(code);
    return gear->database().scalar(q.sql, q.binds).toInt() > 0;
}

QString number(int v) { return v >= 0 ? QString::number(v) : QString(); }

} // namespace

TNaploSzuresFM::TNaploSzuresFM(int kind, TNaploListaParameter &p, QWidget *parent)
    : TListFilterDialog(kind, parent), m_p(p), m_mode(JournalFilterMode(kind))
{
    setObjectName(QStringLiteral("TNaploSzuresFM"));
    setWindowTitle(JournalFilterCaption(m_mode));
    TNaploListaParameter defaults;
    ResetJournalListParameters(defaults, CurrentYear());
    m_enteredYear = defaults.EV;

    EvszamEdit = yearField("EvszamEdit", defaults.EV);
    HonapEdit1 = textField("HonapEdit1", 2);
    HonapEdit2 = textField("HonapEdit2", 2);
    NaplojelEdit = textField("NaplojelEdit", 3, true);
    NaploNevEdit = nameField("NaploNevEdit");
    Bizszam1Edit = textField("Bizszam1Edit", 30);
    Bizszam2Edit = textField("Bizszam2Edit", 30);
    Koltsegviselo1Edit = textField("Koltsegviselo1Edit", 20, true);
    Koltsegviselo2Edit = textField("Koltsegviselo2Edit", 20, true);
    Szamlaszam1Edit = textField("Szamlaszam1Edit", 8);
    Szamlaszam2Edit = textField("Szamlaszam2Edit", 8);
    for (QLineEdit *e : {Szamlaszam1Edit, Szamlaszam2Edit}) e->setValidator(new QIntValidator(0, 99999999, e));
    SzamlaszamTipusCombo = new QComboBox(this);
    SzamlaszamTipusCombo->setObjectName(QStringLiteral("SzamlaszamTipusCombo"));
    SzamlaszamTipusCombo->addItems({QStringLiteral("Számlatükör számlaszáma szerint"), QStringLiteral("Bizonylat kontírszáma szerint")});
    TDatum1Edit = dateField("TDatum1Edit", defaults.TDATUM1);
    TDatum2Edit = dateField("TDatum2Edit", defaults.TDATUM2);
    RDatum1Edit = dateField("RDatum1Edit", QDate());
    RDatum2Edit = dateField("RDatum2Edit", QDate());
    KDatum1Edit = dateField("KDatum1Edit", QDate());
    KDatum2Edit = dateField("KDatum2Edit", QDate());
    PartnerEdit = textField("PartnerEdit", 60);
    CsakOsszesenekCB = checkBox(this, QStringLiteral("Csak összesenek"), "CsakOsszesenekCB", false);
    UjlapCB = checkBox(this, m_mode == 1 ? QStringLiteral("Naplónként új lap") : QStringLiteral("Számlaszámonként új lap"),
                       "UjlapCB", false);
    static const char *const orders[6] = {"Bizonylatszám", "Eredeti bizonylatszám", "Partner", "Rögzítési dátum",
                                          "Teljesítési dátum", "Bizonylat kelte"};
    QGroupBox *order = orderGroup(orders, 6, OrderRB);

    EgyebekBox = new QGroupBox(QStringLiteral("Egyebek"), this);
    EgyebekBox->setObjectName(QStringLiteral("EgyebekBox"));
    for (int i = 0; i < 4; ++i) MunkaszamIndexEdit[i] = positionField(EgyebekBox, i);
    CsakOsszesentCB = checkBox(EgyebekBox, QStringLiteral("Csak az összesenek jelenjenek meg"), "CsakOsszesentCB", false);
    OsszesenGyujtesCB = checkBox(EgyebekBox, QStringLiteral("Főösszeg a munkaszám"), "OsszesenGyujtesCB", false);
    UresekCB = checkBox(EgyebekBox, QStringLiteral("Költségviselő nélküli tételeket is hozza"), "UresekCB", false);
    auto *eg = new QGridLayout(EgyebekBox);
    auto positions = [&](int row, QWidget *lead, QLineEdit *a, QLineEdit *b) {
        eg->addWidget(lead, row, 0);
        auto *pair = new QHBoxLayout;
        pair->addWidget(a);
        pair->addWidget(new QLabel(QStringLiteral("-"), EgyebekBox));
        pair->addWidget(b);
        pair->addWidget(new QLabel(QStringLiteral("karakterei alapján"), EgyebekBox));
        pair->addStretch(1);
        eg->addLayout(pair, row, 1);
    };
    positions(0, new QLabel(QStringLiteral("Részösszeg a munkaszám"), EgyebekBox), MunkaszamIndexEdit[0], MunkaszamIndexEdit[1]);
    positions(1, OsszesenGyujtesCB, MunkaszamIndexEdit[2], MunkaszamIndexEdit[3]);
    eg->addWidget(CsakOsszesentCB, 2, 0, 1, 2);
    eg->addWidget(UresekCB, 3, 0, 1, 2);
    ParameterekSB = KeyButton(this, QStringLiteral("Paraméterek...  [F9]"), "ParameterekSB");
    BTN_Export = KeyButton(this, QStringLiteral("Export [F11]"), "BTN_Export");
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_Export, [this] {
        const TNaploListaParameter p = FillParameters();
        if (Passes(CheckJournalListParameters(m_mode, p, costBearerExists)) && OnExport) OnExport(p);
    });

    m_months = monthRange(EvszamEdit, HonapEdit1, HonapEdit2, TDatum1Edit, TDatum2Edit);
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    connect(NaplojelEdit, &QLineEdit::editingFinished, this, [this] {
        // A pattern stays as typed; a code no journal has is emptied with its name.
        const QString typed = NaplojelEdit->text().trimmed().toUpper();
        lookUpJournal(yearOf(EvszamEdit), NaplojelEdit, NaploNevEdit, this);
        if (!typed.contains(u'*') && !typed.contains(u'?') && NaplojelEdit->text().trimmed().toUpper() != typed) {
            NaplojelEdit->clear();
            NaploNevEdit->clear();
        }
    });
    m_partner = std::make_unique<TPartnerField>(PartnerEdit);
    connect(OsszesenGyujtesCB, &QCheckBox::toggled, this, [this] { grandTotalRule(); });

    auto *g = new QGridLayout;
    int row = 0;
    yearMonthsRow(g, row++, EvszamEdit, HonapEdit1, HonapEdit2);
    journalRow(g, row++, NaplojelEdit, NaploNevEdit);
    rangeRow(g, row++, label(QStringLiteral("Bizonylatszámok:")), Bizszam1Edit, Bizszam2Edit, this);
    if (m_mode == 2) g->addWidget(CsakOsszesenekCB, row++, 1);
    if (m_mode != 3) g->addWidget(UjlapCB, row++, 1);
    // The analytics asks for its cost bearers before the accounts.
    QLabel *bearers = label(QStringLiteral("Költségviselők [F2]:"));
    QLabel *accounts = label(QStringLiteral("Számlaszámok [F2]:"));
    if (m_mode == 3) {
        rangeRow(g, row++, bearers, Koltsegviselo1Edit, Koltsegviselo2Edit, this);
        rangeRow(g, row++, accounts, Szamlaszam1Edit, Szamlaszam2Edit, this);
    } else {
        rangeRow(g, row++, accounts, Szamlaszam1Edit, Szamlaszam2Edit, this);
        rangeRow(g, row++, bearers, Koltsegviselo1Edit, Koltsegviselo2Edit, this);
    }
    if (m_mode == 2) {
        g->addWidget(label(QStringLiteral("Számlaszám jellege:")), row, 0);
        g->addWidget(SzamlaszamTipusCombo, row++, 1);
    }
    rangeRow(g, row++, label(QStringLiteral("Teljesítés dátuma:")), TDatum1Edit, TDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Rögzítés dátuma:")), RDatum1Edit, RDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Bizonylat kelte dátum:")), KDatum1Edit, KDatum2Edit, this);
    g->addWidget(label(QStringLiteral("Partner [F2]:")), row, 0);
    g->addWidget(PartnerEdit, row++, 1);
    if (m_mode == 3) g->addWidget(EgyebekBox, row++, 0, 1, 2);
    g->addWidget(ParameterekSB, row, 0, 1, 1, Qt::AlignLeft);
    g->addWidget(BTN_Export, row, 1, 1, 1, Qt::AlignLeft);
    g->addWidget(order, 0, 2, row + 1, 1, Qt::AlignTop);
    SzamlaszamTipusCombo->setVisible(m_mode == 2);
    CsakOsszesenekCB->setVisible(m_mode == 2);
    UjlapCB->setVisible(m_mode != 3);
    EgyebekBox->setVisible(m_mode == 3);

    savedGroups(
        ParameterFileName(JournalFilterFileWord(m_mode)), ParameterekSB,
        [this] { WriteJournalListParameters(*m_menu, m_mode, FillParameters()); },
        [this] {
            TNaploListaParameter loaded = FillParameters();
            ReadJournalListParameters(*m_menu, m_mode, loaded);
            ShowParameters(loaded);
            m_months->MonthsLeft(yearOf(EvszamEdit));
        });
    ShowParameters(defaults);
    finishLayout(g);
    m_menu->LoadDefaultGroup();
    EvszamEdit->setFocus();
}

TNaploSzuresFM::~TNaploSzuresFM() = default;

// A new year typed: the performance dates become that whole year.
void TNaploSzuresFM::yearLeft()
{
    const int year = yearOf(EvszamEdit);
    if (wholeYearRange(year, m_enteredYear, TDatum1Edit, TDatum2Edit)) m_months->RememberDates(YearStart(year), YearEnd(year));
}

// Grand totals by the job number and "only the totals" exclude each other; the second
// position pair counts only with grand totals.
void TNaploSzuresFM::grandTotalRule()
{
    if (CsakOsszesentCB->isChecked() && OsszesenGyujtesCB->isChecked()) OsszesenGyujtesCB->setChecked(false);
    MunkaszamIndexEdit[2]->setEnabled(OsszesenGyujtesCB->isChecked());
    MunkaszamIndexEdit[3]->setEnabled(OsszesenGyujtesCB->isChecked());
}

bool TNaploSzuresFM::Pick(QWidget *field)
{
    if (field == NaplojelEdit) {
        if (pickJournalAndYear(ListKind(), EvszamEdit, NaplojelEdit, NaploNevEdit, this)) yearLeft();
        return true;
    }
    if (field == Szamlaszam1Edit || field == Szamlaszam2Edit) return pickAccount(yearOf(EvszamEdit), field, this);
    if (field == Koltsegviselo1Edit || field == Koltsegviselo2Edit) {
        auto *edit = static_cast<QLineEdit *>(field);
        const QString chosen = SelectCostBearer(edit->text().trimmed(), this);
        if (!chosen.isEmpty()) edit->setText(chosen);
        edit->selectAll();
        return true;
    }
    if (field == PartnerEdit) {
        m_partner->Pick(this);
        return true;
    }
    if (field == SzamlaszamTipusCombo) {
        SzamlaszamTipusCombo->showPopup();
        return true;
    }
    return false;
}

TNaploListaParameter TNaploSzuresFM::FillParameters() const
{
    TNaploListaParameter p;
    p.EV = EvszamEdit->GetAsInteger();
    p.NAPLOJEL = NaplojelEdit->text().trimmed().left(3);
    p.NAPLONEV = NaploNevEdit->text().trimmed().left(48);
    p.BIZSZAM1 = Bizszam1Edit->text().trimmed().left(30);
    p.BIZSZAM2 = Bizszam2Edit->text().trimmed().left(30);
    p.TDATUM1 = DateValue(TDatum1Edit);
    p.TDATUM2 = DateValue(TDatum2Edit);
    p.RDATUM1 = DateValue(RDatum1Edit);
    p.RDATUM2 = DateValue(RDatum2Edit);
    p.KDATUM1 = DateValue(KDatum1Edit);
    p.KDATUM2 = DateValue(KDatum2Edit);
    p.KARTONSZAMLASZAMTIPUS = m_mode == 2 ? SzamlaszamTipusCombo->currentIndex() : 0;
    p.CSAKOSSZESENEK = m_mode == 2 && CsakOsszesenekCB->isChecked();
    p.UJLAP = m_mode != 3 && UjlapCB->isChecked();
    m_partner->Read(p);
    p.MUNKASZAM1 = Koltsegviselo1Edit->text().trimmed();
    p.MUNKASZAM2 = Koltsegviselo2Edit->text().trimmed();
    p.SZAMLASZAM1 = NumberOrNone(Szamlaszam1Edit->text());
    p.SZAMLASZAM2 = NumberOrNone(Szamlaszam2Edit->text());
    for (int i = 0; i < 6; ++i)
        if (OrderRB[i]->isChecked()) p.RENDEZETTSEG = i;
    const int defaults[4] = {1, 20, 1, 20};
    int *positions[4] = {&p.MUNKASZAMINDEX1, &p.MUNKASZAMINDEX2, &p.MUNKASZAMINDEX3, &p.MUNKASZAMINDEX4};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = MunkaszamIndexEdit[i]->text().trimmed().toInt(&ok);
        *positions[i] = ok ? v : (MunkaszamIndexEdit[i]->text().trimmed().isEmpty() ? defaults[i] : 0);
    }
    p.URESEKETIS = m_mode == 3 && UresekCB->isChecked();
    p.OSSZESENKELL = m_mode == 3 && OsszesenGyujtesCB->isChecked();
    p.CSAKOSSZESENT = m_mode == 3 && CsakOsszesentCB->isChecked();
    p.NYITONAPLO = m_months->Opening;
    p.ZARONAPLO = m_months->Closing;
    p.HONAP1 = MonthValue(HonapEdit1->text(), 0);
    p.HONAP2 = MonthValue(HonapEdit2->text(), 13);
    return p;
}

void TNaploSzuresFM::ShowParameters(const TNaploListaParameter &p)
{
    ForgetPassedDates();
    EvszamEdit->SetAsInteger(p.EV);
    m_enteredYear = p.EV;
    NaplojelEdit->setText(p.NAPLOJEL);
    NaploNevEdit->setText(p.NAPLONEV);
    Bizszam1Edit->setText(p.BIZSZAM1);
    Bizszam2Edit->setText(p.BIZSZAM2);
    showDate(TDatum1Edit, p.TDATUM1);
    showDate(TDatum2Edit, p.TDATUM2);
    showDate(RDatum1Edit, p.RDATUM1);
    showDate(RDatum2Edit, p.RDATUM2);
    showDate(KDatum1Edit, p.KDATUM1);
    showDate(KDatum2Edit, p.KDATUM2);
    m_months->RememberDates(DateGiven(p.TDATUM1) ? p.TDATUM1 : QDate(), DateGiven(p.TDATUM2) ? p.TDATUM2 : QDate());
    SzamlaszamTipusCombo->setCurrentIndex(p.KARTONSZAMLASZAMTIPUS == 1 ? 1 : 0);
    CsakOsszesenekCB->setChecked(p.CSAKOSSZESENEK);
    UjlapCB->setChecked(p.UJLAP);
    m_partner->Show(p);
    Koltsegviselo1Edit->setText(p.MUNKASZAM1);
    Koltsegviselo2Edit->setText(p.MUNKASZAM2);
    Szamlaszam1Edit->setText(number(p.SZAMLASZAM1));
    Szamlaszam2Edit->setText(number(p.SZAMLASZAM2));
    OrderRB[p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0]->setChecked(true);
    const int positions[4] = {p.MUNKASZAMINDEX1, p.MUNKASZAMINDEX2, p.MUNKASZAMINDEX3, p.MUNKASZAMINDEX4};
    for (int i = 0; i < 4; ++i) MunkaszamIndexEdit[i]->setText(QString::number(positions[i]));
    UresekCB->setChecked(p.URESEKETIS);
    CsakOsszesentCB->setChecked(p.CSAKOSSZESENT);
    OsszesenGyujtesCB->setChecked(p.OSSZESENKELL);
    grandTotalRule();
    m_months->Opening = p.NYITONAPLO;
    m_months->Closing = p.ZARONAPLO;
    HonapEdit1->setText(number(p.HONAP1));
    HonapEdit2->setText(number(p.HONAP2));
}

bool TNaploSzuresFM::Store()
{
    const TNaploListaParameter p = FillParameters();
    if (!Passes(CheckJournalListParameters(m_mode, p, costBearerExists))) return false;
    m_p = p;
    return true;
}

} // namespace reports
