/*
 * Gives derived dialogs a content area above two buttons, and lets storing pass a check before the
 * controls are copied and the dialog closes.
 */
#include "app/settingsdialog.h"

#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSettingsDialog::TSettingsDialog(QWidget *parent) : QDialog(parent)
{
    auto *outer = new QVBoxLayout(this);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content);
    BTN_Store = KeyButton(this, QStringLiteral("Mentés  [PgDn]"), "BTN_Store");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Store);
    buttons->addWidget(BTN_Exit);
    outer->addLayout(buttons);

    BindStoreAndExitKeys(this, BTN_Store, [this] { AC_StoreExecute(); }, BTN_Exit);

    m_keys = new TBiDirKeys(this);
}

// LoadControls is pure virtual here, so the base constructor cannot call it. Fields created after
// this call are not picked up by attachAll.
void TSettingsDialog::finishSetup()
{
    m_keys->attachAll(this);
    LoadControls();
}

void TSettingsDialog::AC_StoreExecute()
{
    if (!MayStoreControls()) return;
    StoreControls();
    accept();
}
