#include "maintenance/ceglistaframe.h"

#include "maintenance/databackup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TCegListaFrame::TCegListaFrame(QWidget *parent) : QWidget(parent)
{
    CegekListBox = new QListWidget(this);
    CegekListBox->setObjectName(QStringLiteral("CegekListBox"));
    CegvaltasListBox = new QListWidget(this);
    CegvaltasListBox->setObjectName(QStringLiteral("CegvaltasListBox"));
    SelectAllButton = new QPushButton(QStringLiteral("&Mindet kijelöli"), this);
    SelectAllButton->setObjectName(QStringLiteral("SelectAllButton"));
    InvertSelectionButton = new QPushButton(QStringLiteral("Megfor&dítás"), this);
    InvertSelectionButton->setObjectName(QStringLiteral("InvertSelectionButton"));
    // The keys stay in the list; the buttons answer their Alt letters.
    SelectAllButton->setFocusPolicy(Qt::NoFocus);
    InvertSelectionButton->setFocusPolicy(Qt::NoFocus);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SelectAllButton);
    buttons->addWidget(InvertSelectionButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CegekListBox);
    layout->addWidget(CegvaltasListBox);
    layout->addLayout(buttons);

    connect(SelectAllButton, &QPushButton::clicked, this, [this] { setChecks(false); });
    connect(InvertSelectionButton, &QPushButton::clicked, this, [this] { setChecks(true); });
    connect(CegekListBox, &QListWidget::itemDoubleClicked, this, &TCegListaFrame::toggle);
    CegvaltasListBox->hide();
}

void TCegListaFrame::LoadCompanies(const QString &dataFolder, bool switchMode, int lastCompany)
{
    CegDirListBox.clear();
    CegNevekLC.clear();
    CegSorszamokIL.clear();
    CegAdoszamokLC.clear();
    QStringList texts;
    for (const TInstalledCompany &c : ScanInstalledCompanies(dataFolder)) {
        CegNevekLC << c.Name;
        CegAdoszamokLC << c.TaxNumber;
        CegSorszamokIL << c.Number;
        CegDirListBox << c.Folder;
        texts << c.ListText;
    }
    m_switchMode = switchMode;
    CegekListBox->setVisible(!switchMode);
    SelectAllButton->setVisible(!switchMode);
    InvertSelectionButton->setVisible(!switchMode);
    CegvaltasListBox->setVisible(switchMode);
    QListWidget *list = switchMode ? CegvaltasListBox : CegekListBox;
    list->clear();
    for (const QString &t : texts) {
        auto *item = new QListWidgetItem(t, list);
        if (!switchMode) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    if (list->count() == 0) return;
    const int last = CegSorszamokIL.indexOf(lastCompany);
    list->setCurrentRow(last >= 0 ? last : 0);
}

void TCegListaFrame::SetItems(const QStringList &texts, const QStringList &folders)
{
    CegDirListBox = folders;
    m_switchMode = false;
    CegvaltasListBox->hide();
    CegekListBox->show();
    SelectAllButton->show();
    InvertSelectionButton->show();
    CegekListBox->clear();
    for (const QString &t : texts) {
        auto *item = new QListWidgetItem(t, CegekListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every company of a backup starts checked: restoring all of them is the usual case.
        item->setCheckState(Qt::Checked);
    }
    if (CegekListBox->count() > 0) CegekListBox->setCurrentRow(0);
}

int TCegListaFrame::count() const { return (m_switchMode ? CegvaltasListBox : CegekListBox)->count(); }

int TCegListaFrame::currentIndex() const { return (m_switchMode ? CegvaltasListBox : CegekListBox)->currentRow(); }

QList<int> TCegListaFrame::checkedIndexes() const
{
    QList<int> rows;
    for (int i = 0; i < CegekListBox->count(); ++i)
        if (CegekListBox->item(i)->checkState() == Qt::Checked) rows << i;
    return rows;
}

QWidget *TCegListaFrame::list() const { return m_switchMode ? CegvaltasListBox : CegekListBox; }

QStringList TCegListaFrame::texts() const
{
    QStringList t;
    const QListWidget *l = m_switchMode ? CegvaltasListBox : CegekListBox;
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
}

void TCegListaFrame::setChecks(bool invert)
{
    for (int i = 0; i < CegekListBox->count(); ++i) {
        QListWidgetItem *item = CegekListBox->item(i);
        item->setCheckState(invert && item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TCegListaFrame::toggle(QListWidgetItem *item)
{
    if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
