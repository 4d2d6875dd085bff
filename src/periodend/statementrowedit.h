#pragma once
// The definition-row editor ("Definíciós sor szerkesztése": a row's caption in the chosen
// language, computed or input row, formula and condition, the formula's components with the
// accounts and rows they name, the account and row pickers) and the input panel ("Beviteli
// adatok a nyomtatványhoz") that asks for the amounts of the input rows when a statement is
// made. What they decide lives in statementroweditlogic.h.
#include "periodend/statementroweditlogic.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TMaskedEdit;
class TMemSzamlaTukor;

namespace periodend {

class TBevallasDefinicioEditFM : public QDialog {
public:
    TBevallasDefinicioEditFM(int RowCode, int Year, const TBevallasDefinicioSor &Row, int Language,
                             const TBevallasDefinicio &Definition, QWidget *parent = nullptr);
    ~TBevallasDefinicioEditFM() override;

    // The working copy; the caller takes it when the editor closed with OK.
    TBevallasDefinicioSor Row;

    QLineEdit *KodEdit, *AzonositoEdit, *MegnevezesEdit, *DefinicioEdit, *FeltetelEdit, *TeljesEdit;
    QRadioButton *BevitelRB, *SzamitottRB;
    QCheckBox *FeltetelCB;
    QTreeWidget *OsszetevokLV;
    QPushButton *BTN_Account, *BTN_Row, *BTN_Save, *BTN_Exit;

    // PgDn: checks the row and closes with OK; a failed check says so and focuses its field.
    void Save();
    // F2: the account picker on the operand at the caret, written with `Letter` ('E', 'T', 'K';
    // a null character keeps the operand's own letter).
    void PickAccount(QChar Letter = QChar());
    // F3: the row picker on the row reference at the caret.
    void PickRow();

private:
    void rowKind();
    void refresh();

    int m_language;
    int m_year;
    const TBevallasDefinicio &m_definition;
    std::unique_ptr<TMemSzamlaTukor> m_chart;
    bool m_filling = false;
};

// Opens the editor on a copy of Row; true, with Row replaced, when the user saved.
bool EditDefinitionRow(int RowCode, int Year, TBevallasDefinicioSor &Row, int Language,
                       const TBevallasDefinicio &Definition, QWidget *parent = nullptr);

class TBevallasInputFM : public QDialog {
    Q_OBJECT
public:
    TBevallasInputFM(TBevallasDefinicio &Definition, int Language, QWidget *parent = nullptr);

    // The amount fields, one per input row, and the row index each belongs to.
    QVector<TMaskedEdit *> Amounts;
    QVector<int> RowIndexes;
    QPushButton *BTN_Save, *BTN_Exit;
    QWidget *Plate;

    // The amounts typed into the rows' entered values.
    void Store();

private:
    TBevallasDefinicio &m_definition;
};

// Asks for the amounts of the input rows; true when there are none or the user confirmed
// (the amounts are then the rows' entered values), false when he cancelled.
bool EditInputRows(TBevallasDefinicio &Definition, int Language, QWidget *parent = nullptr);

}  // namespace periodend
