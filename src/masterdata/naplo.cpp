#include "masterdata/naplo.h"

#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/afatipus.h"
#include "masterdata/devizaform.h"
#include "masterdata/naplologic.h"
#include "masterdata/szamlatukor.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace naplo;

namespace {

constexpr int JournalCodeWidth = 3, JournalNameWidth = 45, JournalPrefixWidth = 6, JournalAccountWidth = 8, JournalTextWidth = 50;

QLineEdit *sizedEdit(QWidget *parent, const QString &name, int chars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(chars);
    const int width = e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * qMin(chars + 1, 40) + 16;
    // Short codes and numbers get an edit of their own size; texts may grow.
    if (chars <= JournalAccountWidth)
        e->setFixedWidth(width);
    else
        e->setMinimumWidth(width);
    return e;
}

QLabel *nameLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QLatin1Char('n')) * 24);
    return l;
}

QString currencyName(const QString &code)
{
    QString name;
    if (!code.trimmed().isEmpty()) GetCurrencyName(code.trimmed().toUpper(), name);
    return name.isEmpty() ? QStringLiteral("*** Ismeretlen ***") : name;
}

} // namespace

// ---- the journal dialog --------------------------------------------------------------------------

TNaplokDlg::TNaplokDlg(TNaploRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Napló adatai  ]"), parent), m_rec(rec)
{
    setObjectName(QStringLiteral("NaplokDlg"));
    // Basic data.
    auto *basic = new QGroupBox(QStringLiteral("-=[  Alapadatok  ]=-"), this);
    auto *bg = new QGridLayout(basic);
    EvView = sizedEdit(basic, QStringLiteral("EvView"), 4);
    AcceptOnly(EvView, QStringLiteral("[0-9]{0,4}"), 4);
    NaploJelView = sizedEdit(basic, QStringLiteral("NaploJelView"), JournalCodeWidth);
    connect(NaploJelView, &QLineEdit::textEdited, NaploJelView, [this](const QString &t) {
        const int at = NaploJelView->cursorPosition();
        NaploJelView->setText(t.toUpper());
        NaploJelView->setCursorPosition(at);
    });
    NaploNevView = sizedEdit(basic, QStringLiteral("NaploNevView"), JournalNameWidth);
    SorszamAutomataView = new QCheckBox(QStringLiteral("Automatikus sorszámozás"), basic);
    SorszamAutomataView->setObjectName(QStringLiteral("SorszamAutomataView"));
    SorszamJelView = sizedEdit(basic, QStringLiteral("SorszamJelView"), JournalPrefixWidth);
    SorszamView = sizedEdit(basic, QStringLiteral("SorszamView"), 6);
    AcceptOnly(SorszamView, QStringLiteral("[0-9]{0,6}"), 6);
    PartnerKellView = new QCheckBox(QStringLiteral("Partner kötelező"), basic);
    PartnerKellView->setObjectName(QStringLiteral("PartnerKellView"));
    auto *rateBox = new QGroupBox(QStringLiteral("[  Deviza forintosítása  ]"), basic);
    auto *rateLayout = new QVBoxLayout(rateBox);
    const QStringList rateCaptions{QStringLiteral("&Vételi / Eladási árfolyamon"), QStringLiteral("&Közép (vagy MNB) árfolyamon"),
                                   QStringLiteral("É&rtékelési árfolyamon")};
    for (int i = 0; i < 3; ++i) {
        DevizaModView[i] = new QRadioButton(rateCaptions[i], rateBox);
        DevizaModView[i]->setObjectName(QStringLiteral("DevizaModView%1").arg(i));
        rateLayout->addWidget(DevizaModView[i]);
    }
    int r = 0;
    bg->addWidget(new QLabel(QStringLiteral("Év :"), basic), r, 0);
    bg->addWidget(EvView, r, 1);
    bg->addWidget(new QLabel(QStringLiteral("Naplójel :"), basic), r, 2);
    bg->addWidget(NaploJelView, r++, 3);
    bg->addWidget(new QLabel(QStringLiteral("Megnevezés :"), basic), r, 0);
    bg->addWidget(NaploNevView, r++, 1, 1, 3);
    bg->addWidget(SorszamAutomataView, r++, 1, 1, 3);
    bg->addWidget(new QLabel(QStringLiteral("Sorszám betűjele :"), basic), r, 0);
    bg->addWidget(SorszamJelView, r, 1);
    bg->addWidget(new QLabel(QStringLiteral("Következő sorszám :"), basic), r, 2);
    bg->addWidget(SorszamView, r++, 3);
    bg->addWidget(PartnerKellView, r++, 1, 1, 3);
    bg->addWidget(rateBox, 0, 4, r, 1);

    // VAT defaults.
    auto *vat = new QGroupBox(QStringLiteral("-=[  ÁFA beállítások  ]=-"), this);
    auto *vg = new QGridLayout(vat);
    AFAAlapSzazalekView = sizedEdit(vat, QStringLiteral("AFAAlapSzazalekView"), 5);
    AcceptOnly(AFAAlapSzazalekView, QStringLiteral("[0-9]{0,2}([,.][0-9]{0,2})?"), 5);
    AFATipusView = sizedEdit(vat, QStringLiteral("AFATipusView"), 3);
    AcceptOnly(AFATipusView, QStringLiteral("[0-9]{0,3}"), 3);
    TipusSzovegView = nameLabel(vat, QStringLiteral("TipusSzovegView"));
    AFAOroklodesView = new QCheckBox(QStringLiteral("Öröklődő ÁFA %"), vat);
    AFAOroklodesView->setObjectName(QStringLiteral("AFAOroklodesView"));
    auto *rows = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        AFASorView[i] = sizedEdit(vat, QStringLiteral("AFASor%1View").arg(i + 1), 2);
        rows->addWidget(AFASorView[i]);
        // A one-character row code is kept with "0" in front.
        connect(AFASorView[i], &QLineEdit::editingFinished, this,
                [edit = AFASorView[i]] { edit->setText(afatipus::ReturnRowCode(edit->text())); });
    }
    rows->addStretch(1);
    connect(AFATipusView, &QLineEdit::editingFinished, this, [this] { evaluateVatType(false); });
    vg->addWidget(new QLabel(QStringLiteral("Alapértelmezett ÁFA % :"), vat), 0, 0);
    vg->addWidget(AFAAlapSzazalekView, 0, 1);
    vg->addWidget(AFAOroklodesView, 0, 2);
    vg->addWidget(new QLabel(QStringLiteral("ÁFA típusa  [F2] :"), vat), 1, 0);
    vg->addWidget(AFATipusView, 1, 1);
    vg->addWidget(TipusSzovegView, 1, 2, 1, 2);
    vg->addWidget(new QLabel(QStringLiteral("ÁFA sorok (bevalláshoz) :"), vat), 2, 0);
    vg->addLayout(rows, 2, 1, 1, 3);
    vg->setColumnStretch(3, 1);

    KontirPages = new QTabWidget(this);
    KontirPages->setObjectName(QStringLiteral("KontirPages"));
    buildPages();
    connect(KontirPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (this->mode() == 0) return;
        const auto &lines = pageLines[size_t(page)];
        if (page == PageBank)
            FocusEdit(DevizaNem1View);
        else if (page == PageCash)
            FocusEdit(DevizaNem2View);
        else if (!lines.isEmpty())
            FocusEdit(lines.first().debit);
        else
            FocusEdit(NaploNevView);
    });

    addField(QString(), basic);
    addField(QString(), vat);
    addField(QString(), KontirPages);
    setKeyFields({EvView, NaploJelView});
    initialize();
}

QLineEdit *TNaplokDlg::accountEdit(const QString &name)
{
    QLineEdit *e = sizedEdit(this, name, JournalAccountWidth);
    AcceptOnly(e, QStringLiteral("[0-9]{0,8}"), JournalAccountWidth);
    m_accountFields.insert(e);
    return e;
}

TNaplokDlg::TemplateLine TNaplokDlg::templateLine(int slot, const QString &debitName, const QString &creditName,
                                                  const QString &textName)
{
    TemplateLine line;
    line.slot = slot;
    if (!debitName.isEmpty()) line.debit = accountEdit(debitName);
    if (!creditName.isEmpty()) line.credit = accountEdit(creditName);
    line.text = sizedEdit(this, textName, JournalTextWidth);
    return line;
}

void TNaplokDlg::buildPages()
{
    // A grid of template lines under a heading: label, debit, credit, text.
    auto addLines = [](QGridLayout *g, int &row, const QString &heading, const QList<TemplateLine> &lines) {
        g->addWidget(new QLabel(heading), row++, 0, 1, 4);
        for (const TemplateLine &l : lines) {
            if (l.debit) g->addWidget(l.debit, row, 1);
            if (l.credit) g->addWidget(l.credit, row, 2);
            g->addWidget(l.text, row, 3);
            ++row;
        }
    };
    auto twoKinds = [](QWidget *page, QRadioButton *&first, QRadioButton *&second, const QString &a, const QString &b,
                       QGridLayout *g, int &row) {
        first = new QRadioButton(a, page);
        second = new QRadioButton(b, page);
        auto *group = new QButtonGroup(page);
        group->addButton(first);
        group->addButton(second);
        g->addWidget(first, row, 0, 1, 2);
        g->addWidget(second, row++, 2, 1, 2);
    };
    auto headerRow = [](QGridLayout *g, int &row) {
        g->addWidget(new QLabel(QStringLiteral("Tartozik")), row, 1);
        g->addWidget(new QLabel(QStringLiteral("Követel")), row, 2);
        g->addWidget(new QLabel(QStringLiteral("Szöveg")), row++, 3);
    };
    for (int p = 0; p < PageCount; ++p) {
        auto *page = new QWidget(KontirPages);
        auto *g = new QGridLayout(page);
        int row = 0;
        QList<TemplateLine> &lines = pageLines[size_t(p)];
        switch (KindPage(p)) {
        case PageCustomerSupplier: {
            twoKinds(page, VevoNaploView, SzallitoNaploView, QStringLiteral("&Vevő napló"), QStringLiteral("&Szállító napló"), g, row);
            headerRow(g, row);
            QList<TemplateLine> items;
            for (int i = 1; i <= 5; ++i)
                items << templateLine(i, QStringLiteral("Tetel%1TartozikView").arg(i), QStringLiteral("Tetel%1KovetelView").arg(i),
                                      QStringLiteral("Tetel%1SzovegView").arg(i));
            addLines(g, row, QStringLiteral("Könyvelési tételek : "), items);
            const TemplateLine vatLine = templateLine(0, QStringLiteral("AFATartozikView"), QStringLiteral("AFAKovetelView"),
                                                      QStringLiteral("AFASzovegView"));
            addLines(g, row, QStringLiteral("ÁFA könyvelése : "), {vatLine});
            AFAOsszesitett1View = new QCheckBox(QStringLiteral("Összesített ÁFA"), page);
            AFAOsszesitett1View->setObjectName(QStringLiteral("AFAOsszesitett1View"));
            g->addWidget(AFAOsszesitett1View, row++, 1, 1, 3);
            lines = items << vatLine;
            break;
        }
        case PageBank: {
            DevizaNem1View = sizedEdit(page, QStringLiteral("DevizaNem1View"), 3);
            DevizaNev1View = nameLabel(page, QStringLiteral("DevizaNev1View"));
            g->addWidget(new QLabel(QStringLiteral("Devizanem  [F2] :")), row, 0);
            g->addWidget(DevizaNem1View, row, 1);
            g->addWidget(DevizaNev1View, row++, 2, 1, 2);
            headerRow(g, row);
            const TemplateLine charge = templateLine(1, {}, QStringLiteral("TerhelesKovetelView"), QStringLiteral("TerhelesSzovegView"));
            const TemplateLine credit = templateLine(2, QStringLiteral("JovairasTartozikView"), {}, QStringLiteral("JovairasSzovegView"));
            addLines(g, row, QStringLiteral("Terhelés ( - ) :"), {charge});
            addLines(g, row, QStringLiteral("Jóváírás ( + ) :"), {credit});
            lines = {charge, credit};
            break;
        }
        case PageCash: {
            DevizaNem2View = sizedEdit(page, QStringLiteral("DevizaNem2View"), 3);
            DevizaNev2View = nameLabel(page, QStringLiteral("DevizaNev2View"));
            g->addWidget(new QLabel(QStringLiteral("Devizanem  [F2] :")), row, 0);
            g->addWidget(DevizaNem2View, row, 1);
            g->addWidget(DevizaNev2View, row++, 2, 1, 2);
            headerRow(g, row);
            const QList<TemplateLine> expense{
                templateLine(1, QStringLiteral("KiadasTartozik1View"), QStringLiteral("KiadasKovetel1View"), QStringLiteral("KiadasSzoveg1View")),
                templateLine(2, QStringLiteral("KiadasTartozik2View"), QStringLiteral("KiadasKovetel2View"), QStringLiteral("KiadasSzoveg2View")),
                templateLine(3, QStringLiteral("KiadasAFATartozikView"), QStringLiteral("KiadasAFAKovetelView"), QStringLiteral("KiadasAFASzovegView"))};
            const QList<TemplateLine> income{
                templateLine(4, QStringLiteral("BevetelTartozik1View"), QStringLiteral("BevetelKovetel1View"), QStringLiteral("BevetelSzoveg1View")),
                templateLine(5, QStringLiteral("BevetelTartozik2View"), QStringLiteral("BevetelKovetel2View"), QStringLiteral("BevetelSzoveg2View")),
                templateLine(0, QStringLiteral("BevetelAFATartozikView"), QStringLiteral("BevetelAFAKovetelView"), QStringLiteral("BevetelAFASzovegView"))};
            addLines(g, row, QStringLiteral("Kiadás ( - ) :"), expense);
            addLines(g, row, QStringLiteral("Bevétel ( + ) :"), income);
            AFAOsszesitett2View = new QCheckBox(QStringLiteral("Összesített ÁFA"), page);
            AFAOsszesitett2View->setObjectName(QStringLiteral("AFAOsszesitett2View"));
            g->addWidget(AFAOsszesitett2View, row++, 1, 1, 3);
            lines = expense + income;
            break;
        }
        case PageGeneral:
            twoKinds(page, VegyesNaploView, KompenzaloNaploView, QStringLiteral("&Vegyes napló"), QStringLiteral("&Kompenzáló napló"), g, row);
            break;
        case PageOpening:
            twoKinds(page, VegyesNyitoView, TetelesNyitoView, QStringLiteral("&Vegyes nyitó napló"),
                     QStringLiteral("&Tételes vevő / szállító nyitó napló"), g, row);
            break;
        default:
            break;
        }
        g->setRowStretch(row, 1);
        g->setColumnStretch(3, 1);
        KontirPages->addTab(page, PageCaption(KindPage(p)));
    }
    for (QLineEdit *e : {DevizaNem1View, DevizaNem2View})
        connect(e, &QLineEdit::editingFinished, this, [this] { ShowCurrencyNames(); });
}

void TNaplokDlg::RecordToControls()
{
    EvView->setText(m_rec.EV ? QString::number(m_rec.EV) : QString());
    NaploJelView->setText(m_rec.NAPLOJEL);
    NaploNevView->setText(m_rec.NAPLONEV);
    SorszamAutomataView->setChecked(m_rec.SORSZ_AUTO);
    SorszamJelView->setText(m_rec.SORSZ_JEL);
    SorszamView->setText(QString::number(m_rec.SORSZAM));
    PartnerKellView->setChecked(m_rec.PART_KELL);
    DevizaModView[size_t(qBound(0, m_rec.DEVIZAMOD, 2))]->setChecked(true);
    AFAAlapSzazalekView->setText(FormatAmount(QString(), true, m_rec.AFA_ALAPSZ));
    AFATipusView->setText(QString::number(m_rec.AFA_TIPUS));
    AFAOroklodesView->setChecked(m_rec.AFA_OROKOL);
    for (int i = 0; i < 4; ++i) AFASorView[size_t(i)]->setText(m_rec.AFA_SOR[size_t(i)]);
    // Every page shows the stored templates; only the kind's page is stored back.
    for (const auto &lines : pageLines)
        for (const TemplateLine &l : lines) {
            const TNaploSablon &s = m_rec.SABLON[size_t(l.slot)];
            if (l.debit) l.debit->setText(s.T);
            if (l.credit) l.credit->setText(s.K);
            l.text->setText(s.TEX);
        }
    AFAOsszesitett1View->setChecked(m_rec.AFAOSSZES);
    AFAOsszesitett2View->setChecked(m_rec.AFAOSSZES);
    DevizaNem1View->setText(m_rec.DEVIZANEM);
    DevizaNem2View->setText(m_rec.DEVIZANEM);
    const KindPage page = PageOfKind(m_rec.KEPTIPUS);
    const bool first = FirstChoiceOfKind(m_rec.KEPTIPUS);
    VevoNaploView->setChecked(page != PageCustomerSupplier || first);
    SzallitoNaploView->setChecked(page == PageCustomerSupplier && !first);
    VegyesNaploView->setChecked(page != PageGeneral || first);
    KompenzaloNaploView->setChecked(page == PageGeneral && !first);
    VegyesNyitoView->setChecked(page != PageOpening || first);
    TetelesNyitoView->setChecked(page == PageOpening && !first);
    KontirPages->setCurrentIndex(page);
    evaluateVatType(false);
    ShowCurrencyNames();
}

void TNaplokDlg::ControlsToRecord()
{
    m_rec.EV = int16_t(qBound(1980, EvView->text().toInt(), 2199));
    m_rec.NAPLOJEL = FieldText(NaploJelView, JournalCodeWidth).toUpper();
    m_rec.NAPLONEV = FieldText(NaploNevView, JournalNameWidth);
    const KindPage page = KindPage(KontirPages->currentIndex());
    const bool first = page == PageCustomerSupplier ? VevoNaploView->isChecked()
                       : page == PageGeneral        ? !KompenzaloNaploView->isChecked()
                       : page == PageOpening        ? VegyesNyitoView->isChecked()
                                                    : true;
    m_rec.KEPTIPUS = uint8_t(KindOfPage(page, first));
    m_rec.DEVIZANEM = CurrencyOfKind(m_rec.KEPTIPUS, DevizaNem1View->text().toUpper(), DevizaNem2View->text().toUpper());
    m_rec.SORSZ_AUTO = SorszamAutomataView->isChecked();
    m_rec.SORSZ_JEL = FieldText(SorszamJelView, JournalPrefixWidth);
    m_rec.SORSZAM = SorszamView->text().toInt();
    m_rec.PART_KELL = PartnerKellView->isChecked();
    for (int i = 0; i < 3; ++i)
        if (DevizaModView[size_t(i)]->isChecked()) m_rec.DEVIZAMOD = i;
    m_rec.AFA_ALAPSZ = TextToCurrency(AFAAlapSzazalekView->text());
    m_rec.AFA_TIPUS = int16_t(AFATipusView->text().toInt());
    m_rec.AFA_OROKOL = AFAOroklodesView->isChecked();
    for (int i = 0; i < 4; ++i) m_rec.AFA_SOR[size_t(i)] = afatipus::ReturnRowCode(AFASorView[size_t(i)]->text());
    // Only the kind's own page is stored; the kinds without templates keep the stored ones.
    for (const TemplateLine &l : pageLines[size_t(page)]) {
        TNaploSablon &s = m_rec.SABLON[size_t(l.slot)];
        if (l.debit) s.T = FieldText(l.debit, JournalAccountWidth);
        if (l.credit) s.K = FieldText(l.credit, JournalAccountWidth);
        s.TEX = FieldText(l.text, JournalTextWidth);
    }
    if (page == PageCustomerSupplier) m_rec.AFAOSSZES = AFAOsszesitett1View->isChecked();
    if (page == PageCash) m_rec.AFAOSSZES = AFAOsszesitett2View->isChecked();
}

void TNaplokDlg::ApplyMode()
{
    if (mode() == 2) {
        const int year = EvView->text().toInt();
        if (year < 1980 || year > 2199) EvView->setText(QString::number(QDate::currentDate().year()));
    }
    TRegisterDialog::ApplyMode();
    if (mode() == 1)
        FocusEdit(NaploNevView);
    else if (mode() == 2)
        FocusEdit(EvView);
}

void TNaplokDlg::ShowCurrencyNames()
{
    DevizaNev1View->setText(currencyName(DevizaNem1View->text()));
    DevizaNev2View->setText(currencyName(DevizaNem2View->text()));
}

reg::TFieldCheck TNaplokDlg::CheckRecord()
{
    return CheckJournalRecord(m_rec);
}

QWidget *TNaplokDlg::FieldControl(int field) const
{
    switch (JournalField(field)) {
    case JournalField::Code: return NaploJelView;
    case JournalField::Name: return NaploNevView;
    case JournalField::Prefix: return SorszamJelView;
    case JournalField::Number: return SorszamView;
    default: return nullptr;
    }
}

void TNaplokDlg::applyVatType(const TAFATipusRecord &type)
{
    AFATipusView->setText(QString::number(type.AFATIPUS));
    TipusSzovegView->setText(type.SZOVEG);
    for (int i = 0; i < 4; ++i) AFASorView[size_t(i)]->setText(type.BEVSOR[size_t(i)]);
    AFAAlapSzazalekView->setText(FormatAmount(QString(), true, type.AFASZAZ));
}

void TNaplokDlg::evaluateVatType(bool force)
{
    const int code = AFATipusView->text().toInt();
    const int year = EvView->text().toInt();
    if (code > 0 && code == m_rec.AFA_TIPUS && !force) {
        // The journal's own type: its name only, the journal's rows and rate stay.
        TipusSzovegView->setText(GetVatTypeText(year, code));
        return;
    }
    TAFATipusRecord type;
    if ((code > 0 || force) && SelectVatType(type, year, false, code, force, this))
        applyVatType(type);
    else if (!force)
        TipusSzovegView->clear();
}

bool TNaplokDlg::PickField(QWidget *field)
{
    const int year = EvView->text().toInt();
    if (field == AFATipusView) {
        evaluateVatType(true);
        FocusEdit(AFAOroklodesView);
        return true;
    }
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (edit && m_accountFields.contains(edit)) {
        TSzamlaTukorRecord account;
        TSzamlaTukrok::ClearRecord(account);
        account.EV = int16_t(year);
        if (SelectAccountRecord(account, true, true, this)) {
            edit->setText(account.SZAMLASZAM);
            if (account.CSOMOPONT) ShowMessageNo(1203);
        }
        return true;
    }
    if (field == DevizaNem1View || field == DevizaNem2View) {
        edit->setText(SelectCurrency(edit->text(), this));
        ShowCurrencyNames();
        return true;
    }
    for (QLineEdit *row : AFASorView) {
        if (row != field) continue;
        QString code = row->text().trimmed();
        if (SelectVatReturnRow(year, code, false, this)) row->setText(afatipus::ReturnRowCode(code));
        return true;
    }
    return false;
}

bool RunNaplokDlg(TNaploRecord &rec, int mode, QWidget *parent)
{
    TNaplokDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- the list --------------------------------------------------------------------------------------

TNaplokFM::TNaplokFM(bool maintenance, int year, QWidget *parent)
    : TRegisterListForm(DGear()->DB_Naplok, maintenance, parent)
{
    setObjectName(QStringLiteral("NaplokFM"));
    setCaptions(QStringLiteral("  [  Naplók  ]"), QStringLiteral("Új napló  [F3]"), QStringLiteral("Napló keresése"));
    setIndexName(QStringLiteral("EVNAPLO"));
    setColumns({{QStringLiteral("EV"), QStringLiteral("Év"), 5}, {QStringLiteral("NAPLOJEL"), QStringLiteral("Naplójel"), 6},
                {QStringLiteral("NAPLONEV"), QStringLiteral("A napló neve"), 45}});
    setCloneCaption(QStringLiteral("Napló klón  [F5]"));
    showViewButton();
    enableYearFilter(year, QStringLiteral("naplók."));
    // Typing finds a journal by its code (the list holds one year).
    enableFastFind([](QChar c) { return c.isLetterOrNumber(); }, 3);
}

void TNaplokFM::showEvent(QShowEvent *event)
{
    const bool first = !m_codeColumnChosen;
    TRegisterListForm::showEvent(event);
    // Typing and F12 search the codes until the user moves to another column.
    if (first && !isListEmpty()) {
        m_codeColumnChosen = true;
        Grid->setCurrentIndex(model()->index(currentRow(), 1));
    }
}

namespace {

reg::TStoreRun journalRun(TNaplokFM *list, TNaplok &record, const bool &cloning)
{
    reg::TStoreRun run;
    run.table = &list->table();
    run.record = &record;
    run.tag = QStringLiteral("NAPLO");
    run.keys = [&record] { return QStringList{QString::number(record.rec.EV), record.rec.NAPLOJEL}; };
    run.dialog = [list, &record](int mode) { return RunNaplokDlg(record.rec, mode, list); };
    mvdata::CompanyDatabase &db = *list->table().database();
    run.duplicate = [&db, &record] {
        return JournalExists(db, record.rec.EV, record.rec.NAPLOJEL) ? reg::TRefusal{1201, {}} : reg::TRefusal{};
    };
    // The next automatic number must lie above the journal's vouchers (a clone is not tested).
    run.check = [&db, &record, &cloning] {
        return !cloning && !NumberingTestPasses(db, record.rec) ? reg::TRefusal{1209, {}} : reg::TRefusal{};
    };
    run.keyTakenMessage = 1201;
    return run;
}

} // namespace

void TNaplokFM::NewRecord()
{
    TNaplok record(&table());
    const bool cloning = false;
    reg::RunNew(journalRun(this, record, cloning));
    refresh();
}

void TNaplokFM::EditRecord()
{
    if (!standOnCurrent()) return;
    TNaplok record(&table());
    const bool cloning = false;
    reg::RunEdit(journalRun(this, record, cloning));
    refresh();
}

void TNaplokFM::CloneRecord()
{
    if (!standOnCurrent()) return;
    TNaplok record(&table());
    const bool cloning = true;
    // The dialog starts from every field of the current journal.
    reg::RunNew(journalRun(this, record, cloning), 2, QStringLiteral("KLON"), [&record] { record.Read(); });
    refresh();
}

void TNaplokFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TNaplok record(&table());
    const bool cloning = false;
    reg::RunView(journalRun(this, record, cloning));
    Grid->setFocus();
}

void TNaplokFM::DeleteRecord()
{
    if (!standOnCurrent()) return;
    TNaplok record(&table());
    const bool cloning = false;
    reg::TStoreRun run = journalRun(this, record, cloning);
    mvdata::CompanyDatabase &db = *table().database();
    run.protect = [&db, &record] {
        return JournalHasVouchers(db, record.rec.EV, record.rec.NAPLOJEL) ? reg::TRefusal{1208, {}} : reg::TRefusal{};
    };
    reg::TDeleteRun del = shownRowDelete();
    del.confirmMessage = 1202;
    // Asked again under the write lock: a voucher stored meanwhile into the journal is seen.
    del.inUse = run.protect;
    reg::RunDelete(run, del);
    refresh();
}

// ---- picker and launcher ---------------------------------------------------------------------------

void SelectJournal(bool Accept, int Year, const QString &Code, TNaploRecord &Rec, QWidget *parent)
{
    TNaplok::ClearRecord(Rec);
    TDGear *gear = DGear();
    if (!gear || !gear->DB_Naplok.isActive()) return;
    mvdata::Table &t = gear->DB_Naplok;
    TNaplok record(&t);
    if (Year != 0 && !Code.isEmpty() && PositionJournal(t, Year, Code) && record.Read()) Rec = record.rec;
    if (Accept && !Rec.NAPLOJEL.isEmpty()) return;
    TNaplokFM list(false, Year, parent);
    if (RunPicker(list) && record.Read()) Rec = record.rec;
}

void ShowJournals(QWidget *parent)
{
    TNaplokFM form(true, 0, parent);
    form.exec();
}
