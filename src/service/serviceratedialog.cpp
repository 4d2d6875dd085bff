/*
 * Asks for the year, the journal and the repair choice of the exchange-rate check on
 * foreign-currency vouchers. Leaving the journal field and pressing F2 in it both go through
 * SelectJournal, whose record fills the fields. The input reaches m_params only in the store
 * action, just before accept(), so leaving the dialog any other way does not change them.
 */
#include "service/serviceratedialog.h"

#include "data/records/masterrecords.h"
#include "masterdata/naplo.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TArFolyamEllForm::TArFolyamEllForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Devizás bizonylatok árfolyam ellenőrzése"));
    m_year = new QLineEdit(QString::number(QDate::currentDate().year()), this);
    m_year->setObjectName(QStringLiteral("EditEvszam"));
    m_year->setInputMask(QStringLiteral("9999"));
    m_year->setStyleSheet(QStringLiteral("background: #ffffe1"));
    m_journal = new QLineEdit(this);
    m_journal->setObjectName(QStringLiteral("EditNaplojel"));
    m_journal->setMaxLength(3);
    KeepUpperCase(m_journal);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditNaploNev"));
    m_name->setReadOnly(true);
    // The name comes from the journal lookup alone, so the field is skipped when tabbing.
    m_name->setFocusPolicy(Qt::NoFocus);
    m_repair = new QCheckBox(QStringLiteral("Javítás árfolyam alapján"), this);
    m_repair->setObjectName(QStringLiteral("CBoxJavitas"));
    auto *journalRow = new QHBoxLayout;
    journalRow->addWidget(m_journal);
    journalRow->addWidget(m_name, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Év:"), m_year);
    form->addRow(QStringLiteral("Naplójel [F2]:"), journalRow);
    form->addRow(QString(), m_repair);
    QPushButton *ok = KeyButton(this, QStringLiteral("Tovább [PgDn]"), "ActOK");
    QPushButton *exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ActExit");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    BindStoreAndExitKeys(this, ok, [this] {
        // An emptied year field is stored as 0, because toInt() gives 0 for empty text.
        m_params.Year = m_year->text().trimmed().toInt();
        m_params.Journal = m_journal->text().trimmed().left(3);
        m_params.Repair = m_repair->isChecked();
        accept();
    }, exit);
    (new TBiDirKeys(this))->attachAll(this);
    // Key and focus events go to the field, not to the dialog, hence the filter on it. Qt calls
    // the filter installed last first, so this one sees F2 before any earlier filter on the field.
    m_journal->installEventFilter(this);
    // The title is longer than the fields are wide: the window takes its width from the title.
    FitTitleBar(this, windowTitle());
    CenterOnScreen(this);
}

// Without a year or a journal there is nothing to look up, and only the shown name is cleared.
// Otherwise both fields take over the record's values, so an empty record blanks the typed journal
// too.
void TArFolyamEllForm::JournalExit()
{
    if (m_year->text().trimmed().isEmpty() || m_journal->text().trimmed().isEmpty()) {
        m_name->clear();
        return;
    }
    TNaploRecord rec;
    SelectJournal(true, m_year->text().trimmed().toInt(), m_journal->text().trimmed(), rec, this);
    m_name->setText(rec.NAPLONEV);
    m_journal->setText(rec.NAPLOJEL);
}

bool TArFolyamEllForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_journal && event->type() == QEvent::FocusOut) JournalExit();
    if (watched == m_journal && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        TNaploRecord rec;
        SelectJournal(false, m_year->text().trimmed().toInt(), m_journal->text().trimmed(), rec, this);
        // Unlike in JournalExit, an empty record leaves the typed values alone. A filled one also
        // sets the year, keeping year and journal from the same record.
        if (!rec.NAPLOJEL.isEmpty()) {
            m_journal->setText(rec.NAPLOJEL);
            m_name->setText(rec.NAPLONEV);
            m_year->setText(QString::number(rec.EV));
            m_journal->selectAll();
        }
        // F2 is consumed even when nothing was chosen; FocusOut is passed on.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
