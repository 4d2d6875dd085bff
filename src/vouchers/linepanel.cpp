/*
 * Helpers for building and running the rows of a posting panel: layout, named fields, key checks,
 * focus steps and pickers. They keep no state of their own and work on the widgets the panel
 * passes in, with rows counted from 1. Pickers change fields only when something was chosen. Where
 * a helper moves the focus itself, it raises the caller's quiet flag around the move so that the
 * caller's focus handlers can ignore it.
 */
#include "vouchers/linepanel.h"

#include "controls/lineeditbase.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/partnerform.h"
#include "masterdata/szamlatukor.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/itemlineslogic.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vouchers {

namespace {

// The row number takes the place of the hash sign: "Osszeg#View" with 2 gives "Osszeg2View".
QString itemName(const char *base, int n) { return QString::fromLatin1(base).replace(u'#', QString::number(n)); }

} // namespace

void AddPanelLines(QWidget *panel, QVBoxLayout *into, int rows,
                   const std::function<QList<LineColumn>(int row, int screenLine)> &columnsOf)
{
    const QFontMetrics metrics = panel->fontMetrics();
    const int unit = metrics.horizontalAdvance(u'0');
    // Row 0 stands for the headings. For the other rows columnsOf must return the same columns in
    // the same order, because titles are matched by index and each line works out its widths
    // itself.
    const QList<LineColumn> headers[2] = {columnsOf(0, 1), columnsOf(0, 2)};
    auto lineOf = [&](const QList<LineColumn> &columns, bool header, int screenLine) {
        auto *line = new QHBoxLayout;
        line->setSpacing(3);
        for (int i = 0; i < columns.size(); ++i) {
            const LineColumn &c = columns[i];
            const QList<LineColumn> &titles = headers[screenLine - 1];
            // A message about a field names it by its column's title ("Összeg", not the label
            // that happens to stand before it on the line).
            if (!header && c.field && c.field->accessibleName().isEmpty() && i < titles.size())
                c.field->setAccessibleName(FieldTitle(titles[i].header));
            // The wider of digits and heading decides, plus 10 pixels. If a zero is 7 pixels wide,
            // 8 digits under a 45-pixel heading give max(56, 45) + 10 = 66.
            const int width = qMax(c.digits * unit, metrics.horizontalAdvance(c.header)) + 10;
            if (header) {
                auto *label = new QLabel(c.header, panel);
                label->setFixedWidth(width);
                label->setFrameShape(QFrame::Panel);
                label->setFrameShadow(QFrame::Raised);
                // The property lets other code find the currency headings among the panel's labels
                // without a list of pointers.
                if (c.currency) label->setProperty("currencyHeader", true);
                line->addWidget(label);
            } else if (c.field) {
                c.field->setFixedWidth(width);
                line->addWidget(c.field);
            } else {
                // A column without a field still takes up its width, which keeps later fields near
                // their headings.
                line->addSpacing(width);
            }
        }
        // The stretch takes the spare width on the right, so the columns stay together at the
        // left.
        line->addStretch();
        into->addLayout(line);
    };
    lineOf(headers[0], true, 1);
    lineOf(headers[1], true, 2);
    for (int row = 1; row <= rows; ++row) {
        if (row > 1) {
            auto *bar = new QFrame(panel);
            bar->setFrameShape(QFrame::HLine);
            bar->setFrameShadow(QFrame::Sunken);
            into->addWidget(bar);
        }
        lineOf(columnsOf(row, 1), false, 1);
        lineOf(columnsOf(row, 2), false, 2);
    }
}

// Cuts the key hint off a heading: "Partner neve  [F2]" becomes "Partner neve". Without a bracket
// only the white space is tidied.
QString FieldTitle(const QString &header)
{
    QString t = header;
    if (const int key = int(t.indexOf(u'[')); key >= 0) t.truncate(key);
    return t.simplified();
}

QLabel *PanelHeaderLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *AddAccountNameLine(QWidget *panel, QBoxLayout *status)
{
    status->addWidget(new QLabel(QStringLiteral("Főkönyvi számla neve : "), panel));
    auto *name = new QLabel(panel);
    name->setObjectName(QStringLiteral("SzamlaNevView"));
    status->addWidget(name, 1);
    return name;
}

void FollowAccountNames(QWidget *panel, QLabel *nameView, const QList<QLineEdit *> &accounts,
                        const std::function<int()> &year)
{
    for (QLineEdit *account : accounts)
        QObject::connect(account, &QLineEdit::textChanged, panel, [nameView, account, year](const QString &text) {
            // Filling a row sets the text of several account fields at once; the focus test keeps
            // those from overwriting the name of the account being edited. The year is asked for
            // at each change, so a changed voucher year takes effect.
            if (account->hasFocus()) nameView->setText(AccountNameText(year(), text));
        });
}

QLineEdit *PanelLineEdit(QWidget *panel, const char *base, int n, int maxLength, bool upper, int tag)
{
    auto *e = new QLineEdit(panel);
    e->setObjectName(itemName(base, n));
    e->setMaxLength(maxLength);
    if (upper) e->setValidator(new TCharCaseValidator(true, e));
    if (tag) e->setProperty("Tag", tag);
    return e;
}

TMaskedEdit *PanelMaskedEdit(QWidget *panel, const char *base, int n, const QString &mask, bool negatives, int tag)
{
    auto *e = new TMaskedEdit(panel);
    e->setObjectName(itemName(base, n));
    e->SetMask(mask);
    e->SetNegativeEnable(negatives);
    e->SetAlignment(Qt::AlignRight);
    if (tag) e->setProperty("Tag", tag);
    return e;
}

QCheckBox *PanelPendingBox(QWidget *panel, int n)
{
    auto *box = new QCheckBox(panel);
    box->setObjectName(itemName("Fuggo#View", n));
    // A click toggles the box without taking the focus from the edit field, so the field does not
    // count as left.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

bool RefusedInAccountField(const QKeyEvent *e)
{
    const QChar c = TypedChar(e);
    // Keys that type no character, such as the arrows, are not refused. A digit gives false, a
    // letter true.
    return !c.isNull() && !(c.isDigit() || c == u'\b');
}

bool FocusNextInOrder(const QList<QWidget *> &order, QWidget *field, bool forward)
{
    // A field missing from the order has index -1: forward then starts at 0, while backward starts
    // at -2 and finds nothing. Read-only fields are not skipped.
    for (qsizetype i = order.indexOf(field) + (forward ? 1 : -1); i >= 0 && i < order.size(); i += forward ? 1 : -1) {
        QWidget *w = order[i];
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void PickLineAccount(QLineEdit *field, QLabel *nameView, int year, QWidget *parent, bool *quiet)
{
    const QString chosen = SelectAccount(year, field->text(), false, parent);
    if (!chosen.isEmpty()) field->setText(chosen);
    if (quiet) {
        *quiet = true;
        FocusEdit(field);
        *quiet = false;
    }
    // Needed even after a cancelled choice: the quiet focus change does not refresh the name, and
    // the text handler works only while the field has the focus.
    nameView->setText(AccountNameText(year, field->text()));
}

void PickLineCostBearer(QLineEdit *field, QWidget *parent)
{
    const QString chosen = SelectCostBearer(field->text().trimmed(), parent);
    if (!chosen.isEmpty()) field->setText(chosen);
}

bool PickLinePartner(TPartnerRecord seed, QLineEdit *code, TMaskedEdit *site, QLineEdit *name, QWidget *parent)
{
    // The seed is a copy, so the caller's record stays as it was. Code and site from the row are
    // what the selection starts from.
    seed.PARTNER = code->text().trimmed();
    seed.TELEPHELY = uint8_t(site->GetAsInteger());
    // On a cancel all three fields keep their contents; otherwise they are set together so that
    // code, site and name belong to one partner.
    if (!SelectPartner(seed, 1, parent)) return false;
    code->setText(seed.PARTNER);
    site->SetAsInteger(seed.TELEPHELY);
    name->setText(seed.NEV);
    return true;
}

bool TakeLinePartnerCode(QLineEdit *code, TMaskedEdit *site, QLineEdit *name, bool &quiet)
{
    const QString typed = code->text().trimmed();
    if (typed.isEmpty()) return true;
    QString found;
    GetPartnerName(typed, site->GetAsInteger(), found);
    // Written even when nothing was found, so the previous partner's name does not stay beside an
    // unknown code.
    name->setText(found);
    if (!found.isEmpty()) return true;
    ShowMessageNo(2006);
    site->SetAsInteger(0);
    // The flag is the caller's own variable, passed by reference, so its handlers see it raised
    // while the focus goes back to the code.
    quiet = true;
    FocusEdit(code);
    quiet = false;
    return false;
}

} // namespace vouchers
