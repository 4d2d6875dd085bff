/*
 * Supplies the building blocks of the special VAT forms: fields and rows in framed groups, key
 * bindings, pickers, and the messages and preview around a run. The builders hand widgets back
 * through reference parameters or a small struct, and the later helpers take those same pointers
 * to recognise a field or fill it. A form builds its groups first, binds the keys next, and
 * commits the period before each run.
 */
#include "periodend/vatapportionmentformparts.h"

#include "periodend/vatapportionmentposting.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/naplo.h"
#include "printing/listprinter.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace periodend {

QLineEdit *SpecialVatField(QWidget *parent, const char *name, int length, const char *allowed)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    // The validator is a child of the edit and is deleted with it.
    if (allowed)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(allowed)), e));
    return e;
}

QGroupBox *SpecialVatGroup(QWidget *parent, const char *title, QGridLayout *&grid)
{
    // Titles hold letters such as "ő" that Latin-1 lacks, so they are read as UTF-8, unlike the
    // plain object names.
    auto *box = new QGroupBox(QString::fromUtf8(title), parent);
    grid = new QGridLayout(box);
    // The fields keep their own widths; what the box has over is left empty on the right.
    grid->setColumnStretch(3, 1);
    return box;
}

QLabel *SpecialVatRow(QGridLayout *grid, const QString &label, QWidget *field, QWidget *extra)
{
    // Qt counts one row even in an empty grid, so the first field lands in row 1 and row 0 stays
    // empty. Later calls append below, which makes the call order the order on the form.
    const int r = grid->rowCount();
    auto *l = new QLabel(label);
    l->setBuddy(field);
    grid->addWidget(l, r, 0);
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        // As wide as the text it takes (a date, an account's digits), not the whole box.
        const int chars = qMin(edit->maxLength(), 50) + 2;
        // An 8-character field gets the width of 10 zeros plus 12 pixels; a 255-character one is
        // capped at 50 and gets 52 zeros. A larger minimum width set beforehand wins, so the
        // maximum never falls below it.
        const int wide = edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12;
        edit->setMaximumWidth(qMax(wide, edit->minimumWidth()));
    }
    grid->addWidget(field, r, 1);
    if (extra) grid->addWidget(extra, r, 2);
    return l;
}

QGroupBox *SpecialVatPeriod(QWidget *parent, TDateEdit *&from, TDateEdit *&to)
{
    QGridLayout *grid = nullptr;
    QGroupBox *box = SpecialVatGroup(parent, "-=[  Időszak  ]=-", grid);
    const int current = QDate::currentDate().year();
    from = new TDateEdit(box);
    from->setObjectName(QStringLiteral("DatumTolView"));
    to = new TDateEdit(box);
    to->setObjectName(QStringLiteral("DatumIgView"));
    for (TDateEdit *d : {from, to}) {
        d->SetDefaultYear(current);
        d->OnDateInvalid = [] { ShowMessageNo(9101); };
    }
    from->SetAsDate(QDate(current, 1, 1));
    to->SetAsDate(QDate(current, 12, 31));
    SpecialVatRow(grid, QStringLiteral("Kezdő dátum:"), from);
    SpecialVatRow(grid, QStringLiteral("Záró dátum:"), to);
    return box;
}

TSpecialVatPostingFields SpecialVatPostingFields(QWidget *parent, QGridLayout *grid)
{
    TSpecialVatPostingFields f;
    f.Journal = SpecialVatField(parent, "NaploJelView", 3);
    KeepUpperCase(f.Journal);
    f.JournalName = new QLabel(parent);
    f.JournalName->setObjectName(QStringLiteral("NaploNevView"));
    f.Prefix = SpecialVatField(parent, "BizonylatSzamView", 8);
    f.CostBearer = SpecialVatField(parent, "KtsgViseloView", 20);
    SpecialVatRow(grid, QStringLiteral("Naplójel:"), f.Journal, f.JournalName);
    SpecialVatRow(grid, QStringLiteral("Bizonylatszám előtag:"), f.Prefix);
    SpecialVatRow(grid, QStringLiteral("Költségviselő:"), f.CostBearer);
    return f;
}

// The record starts empty, and an empty code after the read means that no journal was found; the
// label is then cleared, so no earlier name lingers.
void ShowSpecialVatJournalName(int year, const TSpecialVatPostingFields &fields)
{
    TNaploRecord journal;
    ReadJournalRecord(year, fields.Journal->text().trimmed().toUpper(), journal);
    fields.JournalName->setText(journal.NAPLOJEL.isEmpty() ? QString() : journal.NAPLONEV);
}

bool PickSpecialVatPosting(QWidget *field, int year, const TSpecialVatPostingFields &fields, QWidget *parent)
{
    if (field == fields.Journal) {
        TNaploRecord journal;
        SelectJournal(false, year, fields.Journal->text().trimmed(), journal, parent);
        // A picker that returns no journal leaves the typed code alone. The name is refreshed
        // either way, since setText does not trigger the editingFinished handler.
        if (!journal.NAPLOJEL.isEmpty()) fields.Journal->setText(journal.NAPLOJEL);
        ShowSpecialVatJournalName(year, fields);
        return true;
    }
    if (field == fields.CostBearer) {
        fields.CostBearer->setText(SelectCostBearer(fields.CostBearer->text().trimmed(), parent));
        return true;
    }
    return false;
}

void BindSpecialVatKeys(QDialog *dialog, TDateEdit *from, TDateEdit *to, QLineEdit *journal,
                        std::function<bool(QWidget *)> pick, const std::function<void()> &periodChanged,
                        const std::function<void()> &journalChanged)
{
    auto *keys = new TBiDirKeys(dialog);
    keys->attachAll(dialog);
    // For other keys the test stops before pick is called and the key counts as not handled; the
    // same holds for F2 on a field without a picker.
    keys->OnKey = [pick = std::move(pick)](QWidget *field, QKeyEvent *e) { return e->key() == Qt::Key_F2 && pick(field); };
    for (TDateEdit *d : {from, to}) QObject::connect(d, &TDateEdit::exited, dialog, periodChanged);
    QObject::connect(journal, &QLineEdit::editingFinished, dialog, journalChanged);
}

// The caller must place the returned plate in its own layout. Both buttons are created on the
// dialog, but adding them to the row makes them children of the plate; the stretch before them
// pushes them to the right.
QWidget *SpecialVatButtons(QDialog *dialog, QPushButton *&compute, QPushButton *&exit, std::function<void()> run)
{
    compute = KeyButton(dialog, QStringLiteral("Számítás  [PgDn]"), "SzamitasButton");
    exit = KeyButton(dialog, QStringLiteral("Kilépés  [Esc]"), "KilepesButton");
    BindStoreAndExitKeys(dialog, compute, std::move(run), exit);
    auto *plate = new QWidget(dialog);
    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(compute);
    row->addWidget(exit);
    return plate;
}

void ShowDerivationPreview(QWidget *parent, const QString &documentName,
                           const std::function<void(TDocumentPages &)> &addPages, const QString &savedListIni)
{
    TListPrinter printer;
    printer.SetGraphicMode(!SetupData().Karakteres);
    printer.Document.SetDocumentName(documentName);
    addPages(printer.Document);
    TPreviewForm preview(parent);
    // The preview works on the printer's own document, so the printer must outlive it; exec blocks
    // until the preview closes, which keeps both locals alive. When preparing fails, no window
    // opens.
    if (preview.PrepareDocument(&printer.Document, savedListIni)) preview.exec();
}

// Stops at the first date that cannot be committed, leaving the second untouched. Null stands for
// a bad date as well as for no open company, so callers simply give up.
TDGear *CommitSpecialVatPeriod(TDateEdit *from, TDateEdit *to)
{
    for (TDateEdit *d : {from, to})
        if (!d->CommitEdit()) return nullptr;
    TDGear *gear = DGear();
    return gear && gear->isOpen() ? gear : nullptr;
}

// Message 0 means there is no catalogue entry and the text itself is the warning; otherwise the
// text goes along with the numbered message.
void ShowSpecialVatRefusal(int message, const QString &text, QWidget *focus)
{
    if (message == 0) {
        WarnAndFocus(text, focus, false);
        return;
    }
    ShowMessageNo(message, text);
    FocusEdit(focus);
}

// Also called for a run that has to be repeated because the books changed, where the result is
// ignored and just the message matters. Message number takes precedence over the detail; with
// neither, the function returns false silently.
bool ShowSpecialVatRunOutcome(const TSpecialVatRunOutcome &run)
{
    if (run.Posted) return true;
    if (run.Message != 0) ShowMessageNo(run.Message, run.Detail);
    // A No to the filed-period question needs no further word.
    else if (!run.Detail.isEmpty()) ShowWarning(run.Detail, QStringLiteral("Figyelmeztetés"));
    return false;
}

} // namespace periodend
