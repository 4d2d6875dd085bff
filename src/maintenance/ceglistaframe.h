#pragma once
// The company list of the maintenance wizard: the companies of the product's data folder as
// a check list (backup, restore) or as a single-choice list (company switch).
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class TCegListaFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCegListaFrame(QWidget *parent = nullptr);

    // Lists the companies of `dataFolder`: check list, or single-choice list in switch mode.
    // The first item is current, then the last used company (`lastCompany`) when listed.
    void LoadCompanies(const QString &dataFolder, bool switchMode, int lastCompany = 0);
    // Fills the check list with texts of another source (the companies of a backup), all
    // checked; `folders` may stay empty.
    void SetItems(const QStringList &texts, const QStringList &folders = {});

    int count() const;
    int currentIndex() const;
    QList<int> checkedIndexes() const;
    QWidget *list() const;   // the visible list, for the focus

    // The parallel lists of the loaded companies.
    QStringList CegDirListBox;      // folder names ("Dat001")
    QStringList CegNevekLC;         // names
    QList<int> CegSorszamokIL;      // numbers
    QStringList CegAdoszamokLC;     // tax numbers as stored
    QStringList texts() const;

    QListWidget *CegekListBox = nullptr;
    QListWidget *CegvaltasListBox = nullptr;
    QPushButton *SelectAllButton = nullptr;
    QPushButton *InvertSelectionButton = nullptr;

private:
    void setChecks(bool invert);
    void toggle(QListWidgetItem *item);
    bool m_switchMode = false;
};
