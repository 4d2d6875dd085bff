#include "reports/printtargetdlg.h"
#include "shell/ui/fieldnavigation.h"

#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

TListaNyomtatFM::TListaNyomtatFM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListaNyomtatFM"));
    setWindowTitle(QStringLiteral("Lista nyomtatása"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The option text keeps the program's own wording.
    KepernyoreRB = new QRadioButton(QStringLiteral("Lista nyomtatása képrenyőre"), this);
    KepernyoreRB->setObjectName(QStringLiteral("KepernyoreRB"));
    NyomtatoraRB = new QRadioButton(QStringLiteral("Lista nyomtatása nyomtatóra"), this);
    NyomtatoraRB->setObjectName(QStringLiteral("NyomtatoraRB"));
    KepernyoreRB->setChecked(true);
    BezarButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BezarButton");
    NyomtatButton = KeyButton(this, QStringLiteral("Nyomtatás [PgDn]"), "NyomtatButton");

    auto *options = new QVBoxLayout;
    options->addWidget(KepernyoreRB);
    options->addWidget(NyomtatoraRB);
    auto *plate = new QHBoxLayout;
    plate->addStretch();
    plate->addWidget(BezarButton);
    plate->addWidget(NyomtatButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addSpacing(8);
    layout->addLayout(plate);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BindStoreAndExitKeys(this, NyomtatButton, [this] { accept(); }, BezarButton);
    RadioGroupKeys(this);
    KepernyoreRB->setFocus();
    CenterOnScreen(this);
}

bool TListaNyomtatFM::ToScreen() const
{
    return KepernyoreRB->isChecked();
}

bool AskPrintTarget(bool &preview, QWidget *parent)
{
    TListaNyomtatFM dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    preview = dialog.ToScreen();
    return true;
}

} // namespace reports
