#pragma once
// A read-only window of result lines (the year-end data check, the VAT-code conversion's
// report): the lines in a fixed-pitch text, closed with Esc or its button.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace periodend {

class TTextResultWindow : public QDialog {
public:
    TTextResultWindow(const QString &caption, QWidget *parent = nullptr);

    void addLine(const QString &line);
    void addLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }

    QPlainTextEdit *Text = nullptr;
    QPushButton *ExitBtn = nullptr;

private:
    QStringList m_lines;
};

} // namespace periodend
