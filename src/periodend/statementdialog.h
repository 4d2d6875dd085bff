#pragma once
// The statement form choice ("Mérleg nyomtatvány kiválasztása": the forms of a year among the
// definition files) and the statement dialog ("Mérleg és eredménykimutatás paraméterezés"):
// the statement parameters, the definition's rows with their editor, and the actions that
// print the statement, write its submission file, or hand the parameters back to a caller.
// What is checked and listed lives in statementdialoglogic.h.
#include "periodend/statementcollection.h"
#include "periodend/statementdialoglogic.h"
#include "reports/balancemonthfields.h"
#include "reports/listfilterdialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TDateEdit;
class TParametersPopupMenuClass;
class TMaskedEdit;

namespace periodend {

class TMerlegNyomtatvanyFM : public QDialog {
public:
    // Offers the company's years, `Year` first chosen.
    TMerlegNyomtatvanyFM(const QList<int> &Years, int Year, QWidget *parent = nullptr);

    QComboBox *EvCB;
    QListWidget *NyomtatvanyLB;
    QPushButton *BTN_Select, *BTN_Exit;

    // Lists the forms of the chosen year.
    void ListForms();
    // The chosen form, or null when none is selected.
    const TStatementFormEntry *Chosen() const;
    // The folder the definition files are read from (the data root's "Listak" unless set).
    QString Folder;

private:
    QVector<TStatementFormEntry> m_forms;
};

class TMerlegSzuresFM : public reports::TListFilterDialog {
public:
    explicit TMerlegSzuresFM(QWidget *parent = nullptr);
    ~TMerlegSzuresFM() override;

    // Loads the definition file and shows the parameters of the year; false (message 7014
    // shown) when the file gives no rows of the form. `Preset`, when given, may change the
    // parameters before they are shown; without it the default saved parameter group is
    // loaded. The default saved definition group is always loaded.
    bool Setup(int FormCode, const QString &FileName, int Year,
               const std::function<void(TStatementParameters &)> &Preset = {});

    // With these set the dialog makes the statement itself and stays open; without them
    // "Listázás [PgDn]" closes it with OK and the caller reads Parameters and Definition.
    std::function<void(TMerlegSzuresFM &)> OnList;
    std::function<void(TMerlegSzuresFM &, const QString &fileName)> OnSubmit;
    std::function<void(TMerlegSzuresFM &)> OnExport;

    // The controls read into the record (after the check).
    TStatementParameters Parameters;
    TBevallasDefinicio Definition;
    bool DefinitionChanged = false;

    TMaskedEdit *EvszamEdit, *Honap1Edit, *Honap2Edit;
    QLineEdit *DevizanemEdit, *DevizanevEdit, *KoltsegviseloEdit, *KoltsegviseloSzovegEdit;
    TDateEdit *TDatum1Edit, *TDatum2Edit, *BDatum1Edit, *BDatum2Edit;
    QComboBox *NyelvCB;
    QCheckBox *NyitoCB, *ZaroCB, *ReszletesCB, *SzuroadatokCB;
    QTabWidget *Lapok;
    QTreeWidget *SorokLV;
    QPushButton *BTN_Row, *BTN_Submit, *BTN_Export;
    // F9 on the parameters page: the saved parameter groups; on the definition page: the saved
    // definition groups (the only place an edited definition is kept).
    QPushButton *ParameterekSB, *DefiniciokSB;
    TParametersPopupMenuClass *ParameterMenu() const { return m_paramMenu.get(); }
    TParametersPopupMenuClass *DefinitionMenu() const { return m_defMenu.get(); }

    // The controls as a record, and a record into the controls.
    TStatementParameters FillParameters() const;
    void ShowParameters(const TStatementParameters &p);
    // Rebuilds the row list in the chosen language, the line at `keep` selected.
    void ShowRows();
    // Opens the row editor on the selected row.
    void EditSelectedRow();
    // Checks and reads the controls; false (the check's message shown) when they fail.
    bool ReadParameters();
    // The submission file chosen through the save dialog; empty when cancelled.
    QString ChooseSubmissionFile();
    // Esc: a definition edited since it was last saved as a group asks first.
    void reject() override;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void yearLeft();
    // The controls as a saved parameter group holds them.
    TStatementParameterGroup parameterGroup() const;
    void loadParameterGroup();
    void saveDefinitionGroup();
    void loadDefinitionGroup();

    QString m_fileName;
    int m_formCode = 0;
    std::unique_ptr<reports::TBalanceMonthFields> m_months;
    int m_enteredYear = 0;
    std::unique_ptr<TParametersPopupMenuClass> m_paramMenu, m_defMenu;
};

// The statement from the menu: the form chosen for one of the company's years, the dialog
// shown with it; the dialog prints the statement (the input rows asked first) and writes its
// submission file until it is left.
void RunStatementWithDialog(QWidget *parent);
// The same from another run (the year-end closing): the form choice opens on `Year` and
// `Preset` may set the parameters before they are shown. True when a statement was printed or
// its submission file written.
bool RunStatementWithDialog(QWidget *parent, int Year, const std::function<void(TStatementParameters &)> &Preset);

}  // namespace periodend
