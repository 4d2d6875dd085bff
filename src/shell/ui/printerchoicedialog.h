#pragma once
// Lets the user choose one printer from a list: Enter or a double click chooses, Esc cancels.
#include <QDialog>
#include <QStringList>

class QListWidget;

class PrinterChoiceDialog : public QDialog {
    Q_OBJECT
public:
    PrinterChoiceDialog(const QStringList &printers, int current, QWidget *parent = nullptr);
    // The chosen row, or -1 when nothing is selected.
    int chosen() const;
    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};
