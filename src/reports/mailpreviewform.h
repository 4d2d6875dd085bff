#pragma once
// The letter preview ("Levelek - előkép"): the letters of a run one by one, each editable
// before it is printed; edits stay with their letter while the user moves between letters.
// Printing sends each letter as a print job of its own (a failed one is said and the others
// go on); "PDF mentés" writes one PDF per partner into a chosen folder.
#include "reports/letters.h"
#include "printing/documentprinter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace reports {

class TMailPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TMailPreviewForm(QWidget *parent = nullptr);
    ~TMailPreviewForm() override;

    // Stored; nothing reads it.
    void SetOptionFlag(bool flag) { m_optionFlag = flag; }
    // Builds the letters of the table's selected rows from the template and shows letter 1.
    // False (with the message shown) when the template is refused. Partners that got no letter
    // are named in one message.
    bool Setup(const TLetterSource &source, const QString &templateFile);

    int LetterCount() const { return int(m_letters.size()); }
    int CurrentLetter() const { return m_current; }   // 1-based; 0 without letters
    const QVector<TLetter> &Letters() const { return m_letters; }
    QStringList Failures() const { return m_failures; }
    void ShowLetter(int number);
    // Every letter (or the current one only) as page documents, one print job each; false when
    // any failed.
    bool PrintLetters();
    // One PDF per letter in `folder`; the failures are said.
    QStringList SaveLetterPdfs(const QString &folder);
    // Sends one letter's print job: PrintDocument unless the caller prints elsewhere.
    std::function<TPrintOutcome(TDocumentPages &)> PrintJob;

    QTextEdit *REditText;
    QLabel *EditMails;
    QPushButton *PriorButton, *NextButton, *PrintButton, *PdfButton, *ExitButton;
    QCheckBox *CurrentOnlyCB;

private:
    QVector<TLetter> m_letters;
    QStringList m_failures;
    int m_current = 0;
    bool m_optionFlag = false;
    bool m_printing = false;
};

} // namespace reports
