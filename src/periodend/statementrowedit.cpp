#include "periodend/statementrowedit.h"

#include "periodend/statementdialoglogic.h"
#include "periodend/statementformula.h"

#include "controls/maskededit.h"
#include "data/balances.h"
#include "masterdata/szamlatukor.h"
#include "reports/selectionframe.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace periodend {

namespace {

QLineEdit *edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

void setCaption(TBevallasDefinicioSor &row, int language, const QString &text)
{
    (language == 2 ? row.FELIRAT2 : language == 3 ? row.FELIRAT3 : row.FELIRAT1) = text;
}

void warnColour(QWidget *w, bool wrong)
{
    w->setStyleSheet(wrong ? QStringLiteral("color: red;") : QString());
}

}  // namespace

// ---- Row editor -----------------------------------------------------------------------------

TBevallasDefinicioEditFM::TBevallasDefinicioEditFM(int RowCode, int Year, const TBevallasDefinicioSor &row,
                                                   int Language, const TBevallasDefinicio &Definition, QWidget *parent)
    : QDialog(parent), Row(row), m_language(Language >= 1 && Language <= 3 ? Language : 1), m_year(Year),
      m_definition(Definition), m_chart(std::make_unique<TMemSzamlaTukor>(Year, false))
{
    setObjectName(QStringLiteral("TBevallasDefinicioEditFM"));
    setWindowTitle(QStringLiteral("Definíciós sor szerkesztése"));
    KodEdit = edit(this, "KodEdit", 10);
    KodEdit->setReadOnly(true);
    KodEdit->setFocusPolicy(Qt::NoFocus);
    AzonositoEdit = edit(this, "AzonositoEdit", 10);
    AzonositoEdit->setEnabled(false);
    MegnevezesEdit = edit(this, "MegnevezesEdit", 200);
    BevitelRB = new QRadioButton(QStringLiteral("Beviteli sor (bevallás készítésekor kell megadnia az adatot)"), this);
    BevitelRB->setObjectName(QStringLiteral("BevitelRB"));
    SzamitottRB = new QRadioButton(QStringLiteral("Számított sor"), this);
    SzamitottRB->setObjectName(QStringLiteral("SzamitottRB"));
    DefinicioEdit = edit(this, "DefinicioEdit", 200);
    FeltetelCB = new QCheckBox(QStringLiteral("Feltételes sor, feltétel:"), this);
    FeltetelCB->setObjectName(QStringLiteral("FeltetelCB"));
    FeltetelEdit = edit(this, "FeltetelEdit", 200);
    TeljesEdit = edit(this, "TeljesEdit", 32767);
    TeljesEdit->setReadOnly(true);
    TeljesEdit->setFocusPolicy(Qt::NoFocus);
    OsszetevokLV = new QTreeWidget(this);
    OsszetevokLV->setObjectName(QStringLiteral("OsszetevokLV"));
    OsszetevokLV->setRootIsDecorated(false);
    OsszetevokLV->setHeaderLabels({QStringLiteral("Művelet"), QStringLiteral("Definíció"), QStringLiteral("Leírás")});
    OsszetevokLV->setColumnWidth(0, 60);
    OsszetevokLV->setColumnWidth(1, 100);
    OsszetevokLV->setMinimumSize(520, 160);
    BTN_Account = KeyButton(this, QStringLiteral("Számla [F2]"), "BTN_Account");
    BTN_Row = KeyButton(this, QStringLiteral("Bevallássor [F3]"), "BTN_Row");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    BTN_Save = KeyButton(this, QStringLiteral("Ment [PgDn]"), "BTN_Save");
    auto *accountMenu = new QMenu(BTN_Account);
    accountMenu->addAction(QStringLiteral("Egyenleg számla"), this, [this] { PickAccount(u'E'); });
    accountMenu->addAction(QStringLiteral("Tartozik számla"), this, [this] { PickAccount(u'T'); });
    accountMenu->addAction(QStringLiteral("Követel számla"), this, [this] { PickAccount(u'K'); });
    BTN_Account->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BTN_Account, &QWidget::customContextMenuRequested, this,
            [this, accountMenu](const QPoint &at) { accountMenu->popup(BTN_Account->mapToGlobal(at)); });

    auto *g = new QGridLayout;
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Kód:"), this), r, 0);
    g->addWidget(KodEdit, r++, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Azonosító:"), this), r, 0);
    g->addWidget(AzonositoEdit, r++, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Megnevezés:"), this), r, 0);
    g->addWidget(MegnevezesEdit, r++, 1);
    g->addWidget(BevitelRB, r++, 0, 1, 2);
    g->addWidget(SzamitottRB, r++, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Sor definíciója:"), this), r, 0);
    g->addWidget(DefinicioEdit, r++, 1);
    g->addWidget(FeltetelCB, r, 0);
    g->addWidget(FeltetelEdit, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Teljes definíció:"), this), r, 0);
    g->addWidget(TeljesEdit, r++, 1);
    g->addWidget(OsszetevokLV, r++, 0, 1, 2);
    auto *plate = new QHBoxLayout;
    plate->addWidget(BTN_Account);
    plate->addWidget(BTN_Row);
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    plate->addWidget(BTN_Save);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(g);
    outer->addLayout(plate);

    // Fill the controls without their handlers.
    m_filling = true;
    KodEdit->setText(QString::number(RowCode));
    AzonositoEdit->setText(Row.AZONOSITO);
    MegnevezesEdit->setText(Row.Felirat(m_language));
    MegnevezesEdit->setReadOnly(!((Row.JELLEMZOK & JellemzoIdegenFelirat) && m_language != 1));
    (Row.TIPUS == SorTipusBeviteli ? BevitelRB : SzamitottRB)->setChecked(true);
    DefinicioEdit->setText(Row.DEFINICIO);
    FeltetelCB->setChecked(!Row.FELTETEL.isEmpty());
    FeltetelEdit->setText(Row.FELTETEL);
    rowKind();
    m_filling = false;
    refresh();

    connect(BevitelRB, &QRadioButton::toggled, this, [this] { rowKind(); });
    connect(FeltetelCB, &QCheckBox::toggled, this, [this] { rowKind(); });
    connect(DefinicioEdit, &QLineEdit::textChanged, this, [this](const QString &t) {
        Row.DEFINICIO = t.trimmed();
        refresh();
    });
    connect(FeltetelEdit, &QLineEdit::textChanged, this, [this](const QString &t) {
        Row.FELTETEL = t.trimmed();
        refresh();
    });
    connect(MegnevezesEdit, &QLineEdit::textChanged, this,
            [this](const QString &t) { setCaption(Row, m_language, t.trimmed()); });

    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    BindFormKey(this, QKeySequence(Qt::Key_F2), BTN_Account, [this] { PickAccount(); });
    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_Row, [this] { PickRow(); });
    BindStoreAndExitKeys(this, BTN_Save, [this] { Save(); }, BTN_Exit);
    CenterOnScreen(this);
    (Row.TIPUS == SorTipusBeviteli ? static_cast<QWidget *>(BevitelRB) : DefinicioEdit)->setFocus();
}

TBevallasDefinicioEditFM::~TBevallasDefinicioEditFM() = default;

// The row kind and the condition box decide which fields are open; the captions warn while a
// formula or condition would be refused.
void TBevallasDefinicioEditFM::rowKind()
{
    const bool computed = SzamitottRB->isChecked();
    DefinicioEdit->setEnabled(computed);
    FeltetelCB->setEnabled(computed);
    FeltetelEdit->setEnabled(computed && FeltetelCB->isChecked());
    if (m_filling) return;
    Row.TIPUS = computed ? SorTipusSzamitott : SorTipusBeviteli;
    Row.FELTETEL = FeltetelEdit->isEnabled() ? FeltetelEdit->text().trimmed() : QString();
    refresh();
}

void TBevallasDefinicioEditFM::refresh()
{
    if (m_filling) return;
    warnColour(SzamitottRB, !Row.DEFINICIO.isEmpty() && !IsValidFormula(Row.DEFINICIO));
    warnColour(FeltetelCB, !Row.FELTETEL.isEmpty() && !IsValidCondition(Row.FELTETEL));
    TeljesEdit->setText(StatementRowDefinitionText(Row));
    const int keep = OsszetevokLV->currentIndex().isValid() ? OsszetevokLV->currentIndex().row() : 0;
    OsszetevokLV->clear();
    const auto lines = RowComponentLines(Row.DEFINICIO, m_definition.Sorok, [this](const QString &account) {
        TSzamlaTukorRecord rec;
        m_chart->FindAccount(account, m_year, rec);
        return rec.SZAMLASZAM.trimmed() == account ? rec.SZAMLANEV : QString();
    });
    for (const TRowComponentLine &l : lines)
        new QTreeWidgetItem(OsszetevokLV, {l.Operator, l.Operand, l.Description});
    if (OsszetevokLV->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = OsszetevokLV->topLevelItem(keep < OsszetevokLV->topLevelItemCount() ? keep : 0);
        OsszetevokLV->setCurrentItem(item);
        OsszetevokLV->scrollToItem(item);
    }
}

void TBevallasDefinicioEditFM::Save()
{
    const TRowEditCheck check = CheckDefinitionRowEdit(Row, FeltetelCB->isChecked(), FeltetelEdit->text());
    if (!check.ok()) {
        WarnAndFocus(check.Message, findChild<QWidget *>(check.Field), false);
        return;
    }
    setCaption(Row, m_language, MegnevezesEdit->text().trimmed());
    Row.TIPUS = BevitelRB->isChecked() ? SorTipusBeviteli : SorTipusSzamitott;
    const QString condition = FeltetelEdit->text().trimmed();
    Row.FELTETEL = FeltetelCB->isChecked() && !condition.isEmpty() ? condition : QString();
    accept();
}

void TBevallasDefinicioEditFM::PickAccount(QChar Letter)
{
    if (!DefinicioEdit->isEnabled()) return;
    const QString text = DefinicioEdit->text();
    if (DefinicioEdit->hasSelectedText() && DefinicioEdit->selectedText() == text) DefinicioEdit->end(false);
    TOperandAtCaret at = OperandAtCaret(text, DefinicioEdit->cursorPosition());
    QChar letter = Letter;
    if (letter.isNull()) {
        // The button keeps an account operand's letter; a row reference gets none.
        if (at.Letter == u'E' || at.Letter == u'T' || at.Letter == u'K') letter = at.Letter;
        else at.Operand.clear();
    }
    if (at.Letter == u'$') at.Operand.clear();
    const QString chosen = SelectAccount(m_year, at.Operand, false, this);
    if (chosen.isEmpty() || chosen == at.Operand) return;
    DefinicioEdit->setSelection(at.Start, at.Length);
    DefinicioEdit->insert((letter.isNull() ? QString() : QString(letter)) + chosen);
}

void TBevallasDefinicioEditFM::PickRow()
{
    if (!DefinicioEdit->isEnabled()) return;
    const QString text = DefinicioEdit->text();
    if (DefinicioEdit->hasSelectedText() && DefinicioEdit->selectedText() == text) DefinicioEdit->end(false);
    const int caret = DefinicioEdit->cursorPosition();
    TOperandAtCaret at = caret < text.size() ? OperandAtCaret(text, caret) : TOperandAtCaret{caret, 0, QChar(), {}};
    bool ok = false;
    const int code = at.Operand.trimmed().toInt(&ok);
    QStringList lines;
    QList<int> codes;
    ListRowsForPicker(m_definition.Sorok, lines, &codes, 1, true, true);
    const int index = reports::SelectListItem(QStringLiteral("Bevallássor kiválasztása"), lines,
                                     ok ? int(codes.indexOf(code)) : 0, codes, 30, this);
    if (index < 0 || index >= codes.size()) return;
    DefinicioEdit->setSelection(at.Start, at.Length);
    DefinicioEdit->insert(u'$' + QString::number(codes[index]));
}

bool EditDefinitionRow(int RowCode, int Year, TBevallasDefinicioSor &Row, int Language,
                       const TBevallasDefinicio &Definition, QWidget *parent)
{
    TBevallasDefinicioEditFM editor(RowCode, Year, Row, Language, Definition, parent);
    if (editor.exec() != QDialog::Accepted) return false;
    Row = editor.Row;
    return true;
}

// ---- Input panel ----------------------------------------------------------------------------

TBevallasInputFM::TBevallasInputFM(TBevallasDefinicio &Definition, int Language, QWidget *parent)
    : QDialog(parent), m_definition(Definition)
{
    setObjectName(QStringLiteral("TBevallasInputFM"));
    setWindowTitle(QStringLiteral("Beviteli adatok a nyomtatványhoz"));
    const QString mask = SetupData().DuplaTizedes ? QStringLiteral("999.999.999.999,9999")
                                                  : QStringLiteral("999.999.999.999,99");
    auto *area = new QWidget(this);
    int line = 0;
    for (size_t i = 0; i < Definition.Sorok.size(); ++i) {
        const TBevallasDefinicioSor &row = Definition.Sorok[i];
        if (row.TIPUS != SorTipusBeviteli) continue;
        auto *id = new QLabel(row.AZONOSITO + u'.', area);
        id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        id->setGeometry(8, 5 + 24 * line, 40, 20);
        auto *caption = new QLabel(row.Felirat(Language), area);
        caption->setGeometry(56, 5 + 24 * line, 365, 20);
        if (row.JELLEMZOK & JellemzoFelkover) {
            QFont bold = caption->font();
            bold.setBold(true);
            id->setFont(bold);
            caption->setFont(bold);
        }
        auto *amount = new TMaskedEdit(area);
        amount->setObjectName(QStringLiteral("Osszeg%1").arg(line));
        amount->SetMask(mask);
        amount->SetAsCurrency(row.Beirt);
        amount->Loaded();
        amount->setGeometry(443, 24 * line, 102, 22);
        Amounts.append(amount);
        RowIndexes.append(int(i));
        ++line;
    }
    area->setFixedSize(553, 24 * line + 45);
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    BTN_Save = KeyButton(this, QStringLiteral("Mentés [PgDn]"), "BTN_Save");
    Plate = new QWidget(this);
    auto *plate = new QHBoxLayout(Plate);
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    plate->addWidget(BTN_Save);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(area);
    outer->addWidget(Plate);
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(area);
    BindStoreAndExitKeys(this, BTN_Save, [this] {
        Store();
        accept();
    }, BTN_Exit);
    // The plate's height plus 24 for every line plus the frame of the caption and margins.
    setFixedSize(area->width(), Plate->sizeHint().height() + 24 * line + 69);
    CenterOnScreen(this);
    if (!Amounts.isEmpty()) Amounts.first()->setFocus();
}

void TBevallasInputFM::Store()
{
    for (int i = 0; i < Amounts.size(); ++i) m_definition.Sorok[size_t(RowIndexes[i])].Beirt = Amounts[i]->GetAsCurrency();
}

bool EditInputRows(TBevallasDefinicio &Definition, int Language, QWidget *parent)
{
    bool any = false;
    for (const TBevallasDefinicioSor &row : Definition.Sorok) any = any || row.TIPUS == SorTipusBeviteli;
    if (!any) return true;
    TBevallasInputFM panel(Definition, Language, parent);
    return panel.exec() == QDialog::Accepted;
}

}  // namespace periodend
