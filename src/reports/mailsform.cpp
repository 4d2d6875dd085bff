#include "reports/mailsform.h"

#include "printing/memtable.h"
#include "printing/rtfeditor.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

TMailsForm::TMailsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailsForm"));
    resize(520, 460);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Válasszon a partnerek közül:"), this));
    auto *partners = new QHBoxLayout;
    LBoxPartners = new QListWidget(this);
    LBoxPartners->setObjectName(QStringLiteral("LBoxPartners"));
    LBoxPartners->setSelectionMode(QAbstractItemView::MultiSelection);
    partners->addWidget(LBoxPartners, 1);
    auto *choice = new QVBoxLayout;
    AllButton = new QPushButton(QStringLiteral("Összes partner"), this);
    NoneButton = new QPushButton(QStringLiteral("Egyik sem"), this);
    InvertButton = new QPushButton(QStringLiteral("Megfordítás"), this);
    for (QPushButton *b : {AllButton, NoneButton, InvertButton}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        choice->addWidget(b);
    }
    choice->addStretch(1);
    partners->addLayout(choice);
    layout->addLayout(partners, 1);
    layout->addWidget(new QLabel(QStringLiteral("Válasszon levélsablont:"), this));
    CBoxRTFs = new QComboBox(this);
    CBoxRTFs->setObjectName(QStringLiteral("CBoxRTFs"));
    layout->addWidget(CBoxRTFs);
    auto *plate = new QHBoxLayout;
    EditButton = KeyButton(this, QStringLiteral("Szerkeszt [F4]"), "EditButton");
    ListButton = KeyButton(this, QStringLiteral("Listázás [PgDn]"), "ListButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");
    plate->addWidget(EditButton);
    plate->addStretch(1);
    plate->addWidget(ListButton);
    plate->addWidget(ExitButton);
    layout->addLayout(plate);

    connect(AllButton, &QPushButton::clicked, this, [this] { LBoxPartners->selectAll(); });
    connect(NoneButton, &QPushButton::clicked, this, [this] { LBoxPartners->clearSelection(); });
    connect(InvertButton, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < LBoxPartners->count(); ++i)
            LBoxPartners->item(i)->setSelected(!LBoxPartners->item(i)->isSelected());
    });
    BindFormKey(this, QKeySequence(Qt::Key_F4), EditButton, [this] { edit(); });
    BindStoreAndExitKeys(this, ListButton, [this] { list(); }, ExitButton);
    SetLetterKind(LetterBalance);
}

void TMailsForm::SetLetterKind(int kind, const QString &folder)
{
    m_kind = kind;
    m_folder = folder.isEmpty() ? LetterTemplatesFolder() : folder;
    setWindowTitle(kind == LetterLateInterest ? QStringLiteral("Késedelmi kamat")
                                              : QStringLiteral("Egyenlegközlő | felszólító levelek készítése"));
    CBoxRTFs->clear();
    CBoxRTFs->addItems(LetterTemplateNames(m_folder, kind));
    if (CBoxRTFs->count() > 0) CBoxRTFs->setCurrentIndex(0);
}

void TMailsForm::LoadPartnerList(const TLetterSource &source)
{
    m_table = source.table;
    LBoxPartners->clear();
    m_rows = LetterPartnerRows(source);
    for (int row : m_rows) {
        source.table->SetRecNo(row);
        TTolvarMemoryFieldData *name = source.table->FieldDataByName(QStringLiteral("PARTNERNEV"));
        LBoxPartners->addItem(name ? name->GetAsString() : QString());
    }
}

QString TMailsForm::GetTemplateFile() const
{
    if (CBoxRTFs->currentIndex() < 0) return QString();
    return LetterTemplatePath(m_folder, CBoxRTFs->currentText());
}

QVector<int> TMailsForm::SelectedRows() const
{
    QVector<int> rows;
    for (int i = 0; i < LBoxPartners->count() && i < m_rows.size(); ++i)
        if (LBoxPartners->item(i)->isSelected()) rows << m_rows[i];
    return rows;
}

void TMailsForm::edit()
{
    const QString path = GetTemplateFile();
    if (path.isEmpty()) {
        ShowMessageNo(6010);
        return;
    }
    EditTextFile(path, true, this);
}

void TMailsForm::list()
{
    if (GetTemplateFile().isEmpty()) {
        ShowMessageNo(6010);
        return;
    }
    const QVector<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        ShowMessageNo(7008);
        return;
    }
    if (m_table) {
        m_table->SetRowSelection(true);
        for (int r = 0; r < m_table->RowCount(); ++r) m_table->SetRowSelected(r, false);
        for (int r : rows) m_table->SetRowSelected(r, true);
    }
    accept();
}

} // namespace reports
