#pragma once
// The program information window: program file, open company and its table sizes, database
// engine, list template and statement definition versions, installed modules and utilities.
#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QTabWidget;
class TVariantGrid;

class TProgramInfoFM : public QDialog {
    Q_OBJECT
public:
    explicit TProgramInfoFM(QWidget *parent = nullptr);

    // Fills every page; false (after the error box) when something failed.
    bool FillAll();
    // Shows the chosen module's data.
    void ShowModule(int entry);

    QTabWidget *InfoPages = nullptr;
    QComboBox *ModulComboBox = nullptr;
    TVariantGrid *ListakVariantGrid = nullptr;

    // The value shown beside a label ("Verziószám:", "Partnerek száma:", ...) on any page.
    QString valueOf(const QString &label) const;

private:
    void attachNavigation();
    QLineEdit *addField(QFormLayout *form, const QString &label);
    void fillProgramPage();
    void fillDatabasePage();
    void fillListsPage();
    void fillModulesPage();

    QFormLayout *m_programForm = nullptr;
    QFormLayout *m_databaseForm = nullptr;
    QFormLayout *m_modulesForm = nullptr;
};

// The menu's launcher: shows the window when it could be filled.
void ShowProgramInformation(QWidget *parent);
