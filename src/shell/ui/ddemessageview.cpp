/*
 * Shows log lines in a read-only text box that fills the widget, and turns closing into minimising
 * so that the collected lines are kept.
 */
#include "shell/ui/ddemessageview.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TDDEMessageView::TDDEMessageView(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("  [  DDE Server Message Debug Window  ]  "));
    MessageLines = new QPlainTextEdit(this);
    MessageLines->setReadOnly(true);
    MessageLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events of a text edit arrive at its viewport, so a filter on MessageLines itself would
    // miss the double click.
    MessageLines->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MessageLines);
}

void TDDEMessageView::appendLine(const QString &line) { MessageLines->appendPlainText(line); }

QStringList TDDEMessageView::lines() const
{
    const QString text = MessageLines->toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TDDEMessageView::closeEvent(QCloseEvent *event)
{
    event->ignore();
    // Inside an MDI sub-window the frame is what gets minimised.
    (parentWidget() ? parentWidget() : static_cast<QWidget *>(this))->showMinimized();
}

bool TDDEMessageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MessageLines->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        MessageLines->clear();
        // Consumed, so the text box does not also select a word.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
