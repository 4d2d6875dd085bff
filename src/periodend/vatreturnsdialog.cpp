#include "periodend/vatreturnsdialog.h"

#include "periodend/eulistingparams.h"
#include "periodend/eulistingparamsform.h"
#include "periodend/submissionfile.h"
#include "periodend/vatreturnslauncher.h"
#include "periodend/vatreturnsparams.h"
#include "reports/filterparts.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "controls/dateedit.h"
#include "data/cegadatok.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace periodend {

namespace {

QGroupBox *choiceGroup(QWidget *parent, const QString &title, const QList<std::pair<QString, QRadioButton **>> &buttons)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    for (const auto &[text, button] : buttons) {
        *button = new QRadioButton(text, box);
        layout->addWidget(*button);
    }
    (*buttons.first().second)->setChecked(true);
    return box;
}

QCheckBox *check(QWidget *parent, const QString &text, const char *name, bool on)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

} // namespace

TVatListParamsForm::TVatListParamsForm(TAFAListaParameter &p, int vatFrequency, bool hasEuTaxNumber,
                                       const QString &taxNumber, const QDate &today, QWidget *parent)
    : TListFilterDialog(reports::KindVatList, parent), m_p(p), m_frequency(vatFrequency), m_hasEuTaxNumber(hasEuTaxNumber)
{
    setWindowTitle(QStringLiteral("ÁFA kimutatás"));
    BTN_List->setText(QStringLiteral("Tovább [PgDn]"));
    const auto [from, to] = VatListDefaultPeriod(today, vatFrequency);
    DatumTol = dateField("DatumTol", from);
    DatumIg = dateField("DatumIg", to);
    BenyujtDat = dateField("BenyujtDat", today);
    SzgyTol = dateField("SzgyTol", QDate(from.year(), 1, 1));
    SzgyIg = dateField("SzgyIg", today);

    auto *body = new QGridLayout;
    auto pair = [this](TDateEdit *a, TDateEdit *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(new QLabel(QStringLiteral("-"), this));
        row->addWidget(b);
        row->addStretch(1);
        return row;
    };
    body->addWidget(label(QStringLiteral("Időszak:")), 0, 0);
    body->addLayout(pair(DatumTol, DatumIg), 0, 1);
    body->addWidget(label(QStringLiteral("Benyújtás dátuma:")), 1, 0);
    body->addWidget(BenyujtDat, 1, 1, Qt::AlignLeft);
    SzgyujtCB = check(this, QStringLiteral("Kifizetetlen számlák gyűjtése"), "SzgyujtCB", true);
    body->addWidget(SzgyujtCB, 2, 0);
    body->addLayout(pair(SzgyTol, SzgyIg), 2, 1);
    connect(SzgyujtCB, &QCheckBox::toggled, SzgyTol, &QWidget::setEnabled);
    connect(SzgyujtCB, &QCheckBox::toggled, SzgyIg, &QWidget::setEnabled);

    auto *groups = new QHBoxLayout;
    groups->addWidget(choiceGroup(this, QStringLiteral("Dátum típusa"),
                                  {{QStringLiteral("Teljesítés dátum"), &TeljesitesRB}, {QStringLiteral("Áfadátum"), &AfaDatumRB}}));
    groups->addWidget(choiceGroup(this, QStringLiteral("Bevallás"),
                                  {{QStringLiteral("Normál"), &NormalRB}, {QStringLiteral("Önrevíziós"), &OnrevizioRB}}));
    groups->addWidget(choiceGroup(this, QStringLiteral("Bevallás típusa"),
                                  {{QStringLiteral("Tájékoztató"), &TajekoztatoRB},
                                   {QStringLiteral("Végleges (áfa zárás)"), &VeglegesRB}}));
    groups->addWidget(choiceGroup(this, QStringLiteral("Sorrend"),
                                  {{QStringLiteral("Bizonylatszám"), &BizonylatszamRB},
                                   {QStringLiteral("Áfadátum"), &AfaDatumSorrendRB},
                                   {QStringLiteral("Teljesítés kelte"), &TeljesitesSorrendRB}}));
    body->addLayout(groups, 3, 0, 1, 2);

    AddSubmissionRows(this, body, 4, SubmissionFileName(QStringLiteral("0465"), taxNumber), AtadasCB, UtvonalEdit);
    PartnerCB = check(this, QStringLiteral("Partner nevével"), "PartnerCB", false);
    MegjegyzesCB = check(this, QStringLiteral("Megjegyzéssel"), "MegjegyzesCB", false);
    body->addWidget(PartnerCB, 6, 0);
    body->addWidget(MegjegyzesCB, 6, 1);
    body->addWidget(label(QStringLiteral("Napló [F2]:")), 7, 0);
    NaploJel = textField("NaploJel", 3, true);
    NaploNev = nameField("NaploNev");
    auto *journal = new QHBoxLayout;
    journal->addWidget(NaploJel);
    journal->addWidget(NaploNev, 1);
    body->addLayout(journal, 7, 1);
    finishLayout(body);
    setMinimumWidth(640);
}

bool TVatListParamsForm::Pick(QWidget *field)
{
    if (field != NaploJel) return false;
    const QDate from = DateValue(DatumTol);
    reports::pickJournal(ListKind(), from.isValid() ? from.year() : QDate::currentDate().year(), NaploJel, NaploNev, this);
    return true;
}

bool TVatListParamsForm::Store()
{
    const QDate from = DateValue(DatumTol), to = DateValue(DatumIg);
    if (!Passes(CheckVatListPeriod(from, to, m_frequency, m_hasEuTaxNumber))) return false;
    if (!Passes(CheckFinalVatListJournal(VeglegesRB->isChecked() ? 1 : 0, NaploJel->text()))) return false;
    TVatListChoices c;
    c.From = from;
    c.To = to;
    c.DateKind = AfaDatumRB->isChecked() ? 1 : 0;
    c.Submitted = DateValue(BenyujtDat).isValid() ? DateValue(BenyujtDat) : QDate::currentDate();
    c.CollectUnpaid = SzgyujtCB->isChecked();
    c.UnpaidFrom = DateValue(SzgyTol);
    c.ReturnKind = OnrevizioRB->isChecked() ? 1 : 0;
    c.ReturnType = VeglegesRB->isChecked() ? 1 : 0;
    c.Order = AfaDatumSorrendRB->isChecked() ? 1 : TeljesitesSorrendRB->isChecked() ? 2 : 0;
    c.Transfer = AtadasCB->isChecked();
    c.Folder = UtvonalEdit->text();
    c.PartnerName = PartnerCB->isChecked();
    c.Remarks = MegjegyzesCB->isChecked();
    c.Journal = NaploJel->text();
    c.JournalName = NaploNev->text();
    m_p = VatListParameters(c, m_frequency, m_hasEuTaxNumber);
    if (c.Transfer && !c.Folder.trimmed().isEmpty()) SetEuSubmissionFolder(c.Folder);
    return true;
}

void RunVatListWithDialog(QWidget *parent)
{
    if (!reports::ListCompanyOpen()) return;
    const TCegAdatRecord &company = CompanyData();
    TListaData data;
    reports::PrepareListData(data, reports::KindVatList, company);
    TVatListParamsForm form(data.AFALista, company.AFAGyakorisag, !company.EUAdoSzam.trimmed().isEmpty(), company.AdoSzam,
                            QDate::currentDate(), parent);
    if (form.exec() != QDialog::Accepted) return;
    RunVatList(data, parent);
}

} // namespace periodend
