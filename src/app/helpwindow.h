#pragma once
// The user guide's window ("  [  Mirovan súgó  ]  "): the contents (or the pages a search
// found) on the left, the page on the right in a text browser whose links lead on, and a
// back step. F1 opens it anywhere in the program at the page of the form in front.
#include "app/helpcontents.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    // The guide of `folder` (help::GuideFolder), opened at `page`.
    THelpWindow(const QString &folder, const QString &page, QWidget *parent = nullptr);

    // Shows a page of the guide (a file name, optionally with "#anchor").
    void showPage(const QString &page);
    // The file shown now ("szamla.html"), without anchor.
    QString currentPage() const;
    // The list shows the pages holding every word of `query`; an empty query lists the contents.
    void search(const QString &query);

    QLineEdit *SearchView = nullptr;
    QListWidget *PageList = nullptr;
    QTextBrowser *Browser = nullptr;
    QPushButton *BTN_Back = nullptr;
    QPushButton *BTN_Contents = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(const QList<help::Page> &pages);
    void openListed();
    void markCurrentPage();

    QString m_folder;
};

// Opens the guide modally at `page`.
void ShowHelp(const QString &page, QWidget *parent);

// F1 anywhere in the program: the guide at the page of the window in front (the contents for
// the main window and for a form without a page of its own). Installed on the application by
// the main window for its lifetime; the returned object owns the key.
QObject *InstallHelpKey(QObject *owner);
