/*
 * Fills a list with the given printer names and hands back a row index, not a name, so the caller
 * must keep its own list in the same order.
 */
#include "shell/ui/printerchoicedialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PrinterChoiceDialog::PrinterChoiceDialog(const QStringList &printers, int current,
                                         QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("PrinterChoiceDialog"));
    setWindowTitle(QStringLiteral("Nyomtató választása"));
    m_list->addItems(printers);
    // With three printers, a current of 3 or -1 falls back to row 0; an empty list gets no current
    // row.
    if (current >= 0 && current < printers.size()) m_list->setCurrentRow(current);
    else if (!printers.isEmpty()) m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégsem"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    m_list->setFocus();
}

// Cancelling doesn't clear the row, so check the dialog's result before using this.
int PrinterChoiceDialog::chosen() const
{
    return m_list->currentItem() ? m_list->currentRow() : -1;
}
