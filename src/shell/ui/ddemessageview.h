#pragma once
// The conversation log of the macro server: one read-only list of lines. A double click
// clears it; closing it only minimises it, so the log lives until the program ends. The main
// window keeps one instance, created at the first event, in an MDI sub-window.
#include <QWidget>

class QPlainTextEdit;

class TDDEMessageView : public QWidget {
    Q_OBJECT
public:
    explicit TDDEMessageView(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    QStringList lines() const;

    QPlainTextEdit *MessageLines = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
