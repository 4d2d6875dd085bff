#include "shell/ui/inputqueryform.h"

#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TInputQueryForm::TInputQueryForm(const QString &caption, const QString &prompt,
                                 const QString &value, bool integerMode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_integerMode(integerMode)
{
    setObjectName(QStringLiteral("InputQueryForm"));
    setWindowTitle(caption);
    setModal(true);
    setMinimumWidth(333);

    MessageView = new QLabel(prompt, this);
    MessageView->setTextFormat(Qt::PlainText);
    StringView = new QLineEdit(value, this);
    // In integer mode every character but the digits and "-" is dropped, typed or pasted.
    if (integerMode)
        StringView->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), this));
    StringView->selectAll();
    BTN_OK = new QPushButton(QStringLiteral("OK"), this);
    BTN_Cancel = new QPushButton(QStringLiteral("Mégsem"), this);
    BTN_OK->setDefault(true);
    connect(BTN_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringView, &QLineEdit::returnPressed, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BTN_OK);
    buttons->addWidget(BTN_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MessageView);
    layout->addWidget(StringView);
    layout->addLayout(buttons);

    StringView->setFocus();
}

QString TInputQueryForm::value() const { return StringView->text(); }

void TInputQueryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
}
