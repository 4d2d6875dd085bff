#include "reports/mailpreviewform.h"

#include "platform/interaction.h"
#include "printing/documentprinter.h"
#include "printing/memtable.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace reports {

namespace {
const QString Caption = QStringLiteral("Levelek - előkép");
}

TMailPreviewForm::TMailPreviewForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailPreviewForm"));
    setWindowTitle(Caption);
    resize(820, 720);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    PriorButton = KeyButton(this, QStringLiteral("<< Előző [PgUp]"), "PriorButton");
    EditMails = new QLabel(this);
    EditMails->setObjectName(QStringLiteral("EditMails"));
    EditMails->setMinimumWidth(80);
    EditMails->setAlignment(Qt::AlignCenter);
    NextButton = KeyButton(this, QStringLiteral("Következő [PgDn] >>"), "NextButton");
    CurrentOnlyCB = new QCheckBox(QStringLiteral("Csak az aktuális levél nyomtatása"), this);
    CurrentOnlyCB->setFocusPolicy(Qt::NoFocus);
    top->addWidget(PriorButton);
    top->addWidget(EditMails);
    top->addWidget(NextButton);
    top->addStretch(1);
    top->addWidget(CurrentOnlyCB);
    layout->addLayout(top);
    REditText = new QTextEdit(this);
    REditText->setObjectName(QStringLiteral("REditText"));
    layout->addWidget(REditText, 1);
    auto *plate = new QHBoxLayout;
    PrintButton = KeyButton(this, QStringLiteral("Nyomtatás [F2]"), "PrintButton");
    PdfButton = KeyButton(this, QStringLiteral("PDF mentés [F11]"), "PdfButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");
    plate->addWidget(PrintButton);
    plate->addWidget(PdfButton);
    plate->addStretch(1);
    plate->addWidget(ExitButton);
    layout->addLayout(plate);

    BindFormKey(this, QKeySequence(Qt::Key_PageUp), PriorButton, [this] { ShowLetter(m_current - 1); });
    BindFormKey(this, QKeySequence(Qt::Key_PageDown), NextButton, [this] { ShowLetter(m_current + 1); });
    BindFormKey(this, QKeySequence(Qt::Key_F2), PrintButton, [this] { PrintLetters(); });
    BindFormKey(this, QKeySequence(Qt::Key_F11), PdfButton, [this] {
        mv::FileRequest request;
        request.kind = mv::FileRequest::Folder;
        request.caption = QStringLiteral("Válassza ki a levelek mappáját!");
        const QString folder = mv::interaction().chooseFile(request);
        if (!folder.isEmpty()) SaveLetterPdfs(folder);
    });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), ExitButton, [this] { reject(); });
}

TMailPreviewForm::~TMailPreviewForm()
{
    // The editor shows a letter's own document; it lets go of it before the letters go.
    REditText->setDocument(new QTextDocument(REditText));
}

bool TMailPreviewForm::Setup(const TLetterSource &source, const QString &templateFile)
{
    QVector<int> rows;
    for (int r = 0; source.table && r < source.table->RowCount(); ++r)
        if (source.table->RowSelected(r)) rows << r;
    QVector<TLetter> built;
    QString error;
    if (!BuildLetters(source, templateFile, rows, built, &error)) {
        ShowError(error, Caption);
        return false;
    }
    m_letters.clear();
    m_failures.clear();
    for (const TLetter &l : built) {
        if (l.document) m_letters << l;
        else m_failures << QStringLiteral("%1: %2").arg(l.partner, l.error);
    }
    if (!m_failures.isEmpty())
        ShowWarning(QStringLiteral("Az alábbi partnereknek nem készült levél:\n") + m_failures.join(u'\n'), Caption);
    m_current = 0;
    ShowLetter(1);
    return true;
}

void TMailPreviewForm::ShowLetter(int number)
{
    if (number < 1 || number > m_letters.size()) {
        if (m_letters.isEmpty()) {
            EditMails->setText(QStringLiteral("0 / 0"));
            REditText->setDocument(new QTextDocument(REditText));
        }
        return;
    }
    m_current = number;
    // The editor works on the letter's own document, so edits stay with the letter.
    REditText->setDocument(m_letters[number - 1].document.get());
    EditMails->setText(QStringLiteral("%1 / %2").arg(number).arg(m_letters.size()));
    PriorButton->setEnabled(number > 1);
    NextButton->setEnabled(number < m_letters.size());
}

bool TMailPreviewForm::PrintLetters()
{
    if (m_printing || m_letters.isEmpty()) return false;
    m_printing = true;
    bool allPrinted = true;
    const int first = CurrentOnlyCB->isChecked() ? m_current : 1;
    const int last = CurrentOnlyCB->isChecked() ? m_current : int(m_letters.size());
    if (first < 1 || last < first) {
        m_printing = false;
        return false;
    }
    // Without a printer no letter can go: said once, not at every letter.
    if (!PrintJob) {
        TDocumentPages probe;
        if (!PrinterAvailable(probe)) {
            ShowError(NoPrinterText(), Caption);
            m_printing = false;
            return false;
        }
    }
    // Each letter a job of its own; Esc between two letters or within one sends no further one.
    int stoppedAt = -1;
    const int count = last - first + 1;
    const int stopped = RunLetterSteps(QStringLiteral("Levelek nyomtatása..."), count, [&](int i) {
        const int n = first + i;
        TDocumentPages pages;
        pages.SetDocumentName(QStringLiteral("Mirovan - Levelek..."));
        TProgressStopAsk stop;
        const TPrintOutcome outcome = !AppendLetterPages(pages, {m_letters[n - 1]}, [&stop] { return stop(); })
                                          ? TPrintOutcome::Cancelled
                                          : PrintJob ? PrintJob(pages) : PrintDocument(pages);
        if (outcome == TPrintOutcome::Cancelled) {
            stoppedAt = i;
            return false;
        }
        if (outcome == TPrintOutcome::Failed) {
            allPrinted = false;
            ShowMessageNo(6009, m_letters[n - 1].partner);
        }
        return true;
    });
    if (stopped >= 0) stoppedAt = stopped;
    if (stoppedAt >= 0) {
        allPrinted = false;
        ShowWarning(QStringLiteral("A nyomtatás megszakítva: %1 levél elküldve a nyomtatóra, %2 levél nem (%3 levelétől).")
                        .arg(stoppedAt)
                        .arg(count - stoppedAt)
                        .arg(m_letters[first + stoppedAt - 1].partner),
                    Caption);
    }
    m_printing = false;
    return allPrinted;
}

QStringList TMailPreviewForm::SaveLetterPdfs(const QString &folder)
{
    QStringList failures;
    const QStringList written = WriteLetterPdfs(m_letters, folder, &failures);
    if (!failures.isEmpty())
        ShowWarning(QStringLiteral("Az alábbi levelek nem menthetők:\n") + failures.join(u'\n'), Caption);
    ShowInfo(QStringLiteral("%1 levél elmentve ide: %2").arg(written.size()).arg(folder), Caption);
    return written;
}

} // namespace reports
