#pragma once
// The result window of the service functions: lines of text shown read-only, saved as a text
// file (F11) or printed through the print preview (F2). It frees itself when closed; while it
// saves or prints it cannot be closed.
#include "service/checks.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TSimpleTextChild : public QWidget, public service::TCheckReport {
    Q_OBJECT
public:
    explicit TSimpleTextChild(const QString &Caption, QWidget *parent = nullptr);

    QPlainTextEdit *GetTextArea() const { return m_text; }
    QStringList lines() const;
    void clearText();
    // A line appended at the end (the checks write through this while they run).
    void addLine(const QString &line) override;

    // Saves the lines as a text file chosen through the interaction seam; message 9007 with the
    // file name when it cannot be written.
    void Export();
    // The lines in the print preview (nothing when every line is blank).
    void Print();

    QPushButton *exitButton() const { return m_exit; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_text;
    QPushButton *m_exit;
    QStringList m_lines;   // the lines as written, in order
    bool m_busy = false;
};
