#include "periodend/eulistingparamsform.h"

#include "periodend/eulistingrun.h"
#include "periodend/submissionfile.h"

#include "controls/dateedit.h"
#include "data/cegadatok.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace periodend {

namespace {

QRadioButton *radio(QWidget *parent, QLayout *layout, const QString &text, const char *name)
{
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

QGroupBox *group(QWidget *parent, const QString &title, QVBoxLayout *&layout)
{
    auto *box = new QGroupBox(title, parent);
    layout = new QVBoxLayout(box);
    return box;
}

} // namespace

void AddSubmissionRows(QWidget *dialog, QGridLayout *body, int row, const QString &fileName, QCheckBox *&transfer,
                       QLineEdit *&folder)
{
    transfer = new QCheckBox(QStringLiteral("Átadás az ABEV 2004 programnak - [%1]").arg(fileName), dialog);
    transfer->setObjectName(QStringLiteral("AtadasCB"));
    folder = new QLineEdit(dialog);
    folder->setObjectName(QStringLiteral("UtvonalEdit"));
    // The folder of the last transfer; without one the transfer starts switched off.
    folder->setText(EuSubmissionFolder());
    transfer->setChecked(!folder->text().isEmpty());
    folder->setEnabled(transfer->isChecked());
    QObject::connect(transfer, &QCheckBox::toggled, folder, &QWidget::setEnabled);
    body->addWidget(transfer, row, 0, 1, 2);
    body->addWidget(new QLabel(QStringLiteral("Átadó állomány mappája:"), dialog), row + 1, 0);
    body->addWidget(folder, row + 1, 1);
}

TAFAKimutatForm::TAFAKimutatForm(int kind, TAFAListaParameter &p, int vatFrequency, bool hasEuTaxNumber,
                                 const QString &taxNumber, const QDate &today, QWidget *parent)
    : TListFilterDialog(kind, parent), m_p(p), m_frequency(vatFrequency), m_hasEuTaxNumber(hasEuTaxNumber)
{
    setWindowTitle(reports::ListKindInfo(kind).Title);
    BTN_List->setText(QStringLiteral("Tovább [PgDn]"));
    const auto [from, to] = EuListingDefaultPeriod(today);
    DatumTol = dateField("DatumTol", from);
    DatumIg = dateField("DatumIg", to);

    auto *body = new QGridLayout;
    body->addWidget(label(QStringLiteral("Időszak:")), 0, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(DatumTol);
    dates->addWidget(new QLabel(QStringLiteral("-"), this));
    dates->addWidget(DatumIg);
    dates->addStretch(1);
    body->addLayout(dates, 0, 1);

    QVBoxLayout *kindBox = nullptr, *orderBox = nullptr, *typeBox = nullptr;
    QGroupBox *kindGroup = group(this, QStringLiteral("Dátum típusa"), kindBox);
    TeljesitesRB = radio(kindGroup, kindBox, QStringLiteral("Teljesítés dátum"), "TeljesitesRB");
    AfaDatumRB = radio(kindGroup, kindBox, QStringLiteral("Áfadátum"), "AfaDatumRB");
    TeljesitesRB->setChecked(true);
    QGroupBox *orderGroup = group(this, QStringLiteral("Sorrend"), orderBox);
    BizonylatszamRB = radio(orderGroup, orderBox, QStringLiteral("Bizonylatszám"), "BizonylatszamRB");
    AfaDatumSorrendRB = radio(orderGroup, orderBox, QStringLiteral("ÁFA dátum"), "AfaDatumSorrendRB");
    TeljesitesSorrendRB = radio(orderGroup, orderBox, QStringLiteral("Teljesítés"), "TeljesitesSorrendRB");
    BizonylatszamRB->setChecked(true);
    QGroupBox *typeGroup = group(this, QStringLiteral("Bevallás típusa"), typeBox);
    TajekoztatoRB = radio(typeGroup, typeBox, QStringLiteral("Tájékoztató"), "TajekoztatoRB");
    VeglegesRB = radio(typeGroup, typeBox, QStringLiteral("Végleges (áfa zárás)"), "VeglegesRB");
    TajekoztatoRB->setChecked(true);
    auto *groups = new QHBoxLayout;
    groups->addWidget(kindGroup);
    groups->addWidget(orderGroup);
    groups->addWidget(typeGroup);
    body->addLayout(groups, 1, 0, 1, 2);

    const QString form = kind == reports::KindEuPurchases ? QStringLiteral("0461") : QStringLiteral("0460");
    AddSubmissionRows(this, body, 2, SubmissionFileName(form, taxNumber), AtadasCB, UtvonalEdit);
    MegjegyzesCB = new QCheckBox(QStringLiteral("Megjegyzéssel"), this);
    MegjegyzesCB->setObjectName(QStringLiteral("MegjegyzesCB"));
    body->addWidget(MegjegyzesCB, 4, 0, 1, 2);
    finishLayout(body);
    setMinimumWidth(520);
}

bool TAFAKimutatForm::Store()
{
    const QDate from = DateValue(DatumTol), to = DateValue(DatumIg);
    if (!Passes(CheckEuListingPeriod(from, to))) return false;
    TEuListingChoices c;
    c.From = from;
    c.To = to;
    c.DateKind = AfaDatumRB->isChecked() ? 1 : 0;
    c.Order = AfaDatumSorrendRB->isChecked() ? 1 : TeljesitesSorrendRB->isChecked() ? 2 : 0;
    c.ReturnType = VeglegesRB->isChecked() ? 1 : 0;
    c.Transfer = AtadasCB->isChecked();
    c.Folder = UtvonalEdit->text();
    c.Remarks = MegjegyzesCB->isChecked();
    m_p = EuListingParameters(c, m_frequency, m_hasEuTaxNumber);
    if (c.Transfer && !c.Folder.trimmed().isEmpty()) SetEuSubmissionFolder(c.Folder);
    return true;
}

void RunEuListingWithDialog(int kind, QWidget *parent)
{
    if (!reports::ListCompanyOpen()) return;
    const TCegAdatRecord &company = CompanyData();
    TListaData data;
    reports::PrepareListData(data, kind, company);
    TAFAKimutatForm form(kind, data.AFALista, company.AFAGyakorisag, !company.EUAdoSzam.trimmed().isEmpty(),
                         company.AdoSzam, QDate::currentDate(), parent);
    if (form.exec() != QDialog::Accepted) return;
    RunEuListing(data, parent);
}

} // namespace periodend
