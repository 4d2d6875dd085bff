/*
 * Shows the saved groups as a popup menu and turns a click into a save, load, modify or delete.
 * Popup rereads the file and opens the menu; an item's handler runs a modal dialog, and only an
 * accepted one passes its answers to SaveAsNew or RunGroupAction of the base class.
 * reportWriteFailure then tells the user from the base's outcome fields why a write did not
 * happen. The dialogs hold no group data and write nothing themselves. RefreshGroups rebuilds the
 * menu's items from MenuEntries.
 */
#include "printing/reportparamsmenu.h"

#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// "Mégse [Esc]" and "OK [Enter]" under a dialog's controls.
void addButtons(QDialog *dialog, QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Mégse [Esc]"), dialog);
    auto *ok = new QPushButton(QStringLiteral("OK [Enter]"), dialog);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    // Both signals go to virtual slots, so OK reaches TParametersSaveDialog::accept and its name
    // check although QDialog::accept is named here.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}
} // namespace

TParametersSaveDialog::TParametersSaveDialog(const QString &GroupWord, bool NoDefault, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(GroupWord + QStringLiteral(" mentése"));
    resize(267, 116);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Megnevezés:"), this));
    m_name = new QLineEdit(this);
    m_name->setMaxLength(TParametersGroupMenu::MaxNameLength);
    layout->addWidget(m_name);
    m_default = new QCheckBox(QStringLiteral("&Alapértelmezett"), this);
    m_default->setEnabled(!NoDefault);
    layout->addWidget(m_default);
    addButtons(this, layout);
    auto *keys = new TBiDirKeys(this);
    keys->attach(m_default);
}

QString TParametersSaveDialog::Name() const { return m_name->text(); }

// The modal loop ends only through QDialog::accept, so returning before it keeps the dialog open
// with the typed text. "A=B" is stopped here; an empty name has no refusal text, closes the dialog
// and then saves nothing in SaveAsNew.
void TParametersSaveDialog::accept()
{
    const QString refusal = TParametersINIClass::GroupNameRefusal(Name());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal, windowTitle());
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}
bool TParametersSaveDialog::AsDefault() const { return m_default->isEnabled() && m_default->isChecked(); }

TParametersGroupDialog::TParametersGroupDialog(const QString &GroupWord, bool IsDefault, bool NoDefault,
                                               bool ModifyOnly, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(GroupWord);
    resize(205, 149);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QVBoxLayout(frame);
    // The common parent makes the three buttons exclude each other; one moved out of the frame
    // could stay checked beside another.
    m_load = new QRadioButton(QStringLiteral("&Betöltés"), frame);
    m_modify = new QRadioButton(QStringLiteral("&Mentés (módosítás)"), frame);
    m_delete = new QRadioButton(QStringLiteral("&Törlés"), frame);
    inner->addWidget(m_load);
    inner->addWidget(m_modify);
    inner->addWidget(m_delete);
    layout->addWidget(frame);
    m_default = new QCheckBox(QStringLiteral("&Alapértelmezett"), this);
    // Starts from the group's present mark, because a load or modify with the box unticked removes
    // it: pressing OK without touching the box must leave the default as it was.
    m_default->setChecked(IsDefault && !NoDefault);
    m_default->setEnabled(!NoDefault);
    layout->addWidget(m_default);
    addButtons(this, layout);
    // ModifyOnly bars loading but not deletion. The initial check moves to modify, since Action()
    // reads the checked button even when it is disabled.
    m_load->setEnabled(!ModifyOnly);
    (ModifyOnly ? m_modify : m_load)->setChecked(true);
    RadioGroupKeys(this);
}

TParametersGroupMenu::GroupAction TParametersGroupDialog::Action() const
{
    if (m_delete->isChecked()) return TParametersGroupMenu::ActionDelete;
    if (m_modify->isChecked()) return TParametersGroupMenu::ActionModify;
    return TParametersGroupMenu::ActionLoad;
}

bool TParametersGroupDialog::AsDefault() const { return m_default->isEnabled() && m_default->isChecked(); }

TParametersPopupMenuClass::TParametersPopupMenuClass(const QString &FileName, const QString &SaveCaption_)
    : TParametersGroupMenu(FileName, SaveCaption_), m_menu(new QMenu)
{
    // Virtual calls made while the base is constructed do not reach this class's override, and
    // m_menu is not set until the base is done, so the items are first made here.
    RefreshGroups();
}

TParametersPopupMenuClass::~TParametersPopupMenuClass()
{
    // The menu has no parent and is owned here. Deleting it also drops the item connections, whose
    // handlers hold this object's pointer.
    delete m_menu;
}

void TParametersPopupMenuClass::RefreshGroups()
{
    // The base goes first: MenuEntries() below reads the list of groups it renews.
    TParametersGroupMenu::RefreshGroups();
    if (!m_menu) return;
    // The menu is rebuilt from inside its own items' handlers: old items go later.
    for (QAction *old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const MenuEntry &e : MenuEntries()) {
        if (e.IsSeparator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *a = m_menu->addAction(e.Caption);
        a->setData(e.Tag);
        if (e.IsDefault) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        // Copied for the handler, which outlives the loop's entry. Groups are then found by
        // caption and not by Tag, so a shifted position cannot pick another group.
        const QString caption = e.Caption;
        const bool isSave = e.Tag == -1;
        QObject::connect(a, &QAction::triggered, m_menu, [this, caption, isSave] {
            if (isSave) RunSaveDialog(m_menu->parentWidget());
            else RunGroupDialog(caption, m_menu->parentWidget());
        });
    }
}

void TParametersPopupMenuClass::Popup(int X, int Y, QWidget *Control)
{
    // QMenu::popup returns at once, so Saved is still false when Popup returns and can turn true
    // only later, from an item's handler.
    Saved = false;
    // The groups as the file holds them now: what the user picks from is what is asked on.
    Reload();
    QPoint at(X, Y);
    // With a control, X and Y are ignored: one 80 wide and 24 high gives its point (40, 24),
    // turned into screen coordinates.
    if (Control) at = Control->mapToGlobal(QPoint(Control->width() / 2, Control->height()));
    m_menu->popup(at);
}

void TParametersPopupMenuClass::RunSaveDialog(QWidget *parent)
{
    TParametersSaveDialog dialog(GroupWord, NoDefault, parent);
    if (dialog.exec() == QDialog::Accepted) {
        SaveAsNew(dialog.Name(), dialog.AsDefault());
        // Called only after an accepted dialog: the outcome fields keep their last values, and a
        // cancel could show an old failure again.
        reportWriteFailure();
    }
}

void TParametersPopupMenuClass::reportWriteFailure()
{
    // Another desk changed, deleted or made the group since the question: nothing was written,
    // and the group is named. The parameters file could not be written (what stands in its
    // place, a lock another program keeps): said, rather than the values seeming saved.
    if (!ChangedMeanwhile().isEmpty()) ShowMessageNo(9005, ChangedMeanwhile());
    else if (!LastWriteOk()) ShowError(LastWriteError(), QStringLiteral("Hiba"));
}

void TParametersPopupMenuClass::RunGroupDialog(const QString &Caption, QWidget *parent)
{
    // The same stripping RunGroupAction does on the raw caption, so the state compared belongs to
    // the group acted on.
    const QString name = QString(Caption).remove(u'&').trimmed();
    // The group as the menu showed it, or as loaded here: a save over it or its deletion is
    // made only while it still stands so.
    const TParameterGroupState seen = SeenState(name);
    TParametersGroupDialog dialog(GroupWord, DefaultGroupName().compare(name, Qt::CaseInsensitive) == 0, NoDefault,
                                  ModifyOnly, parent);
    if (dialog.exec() == QDialog::Accepted) {
        // The state taken before the dialog is passed on; without it RunGroupAction would take
        // SeenState() only now, after the user has answered.
        RunGroupAction(Caption, dialog.Action(), dialog.AsDefault(), &seen);
        reportWriteFailure();
    }
}
