#pragma once
// TGenCalcDlg: the small modal calculator any amount field can open. Three pages: a tape
// calculator, a currency converter and a VAT calculator from net, VAT or gross. "Összeg
// mentése [PgDn]" takes the value of the shown page back, "Kilépés [Esc]" gives the start value.
#include "controls/calculator.h"

#include <QDialog>

class QAction;
class QPushButton;
class QTabWidget;
class TMaskedEdit;
class TVariantGrid;
class TBiDirKeys;

class TGenCalcDlg : public QDialog {
    Q_OBJECT
public:
    TGenCalcDlg(int startPage, Money startValue, QWidget *parent = nullptr);

    // The value of the shown page: the calculator's entry, the converted amount, or on the VAT
    // page the amount entered last (net, VAT or gross).
    Money ResultValue() const;
    int CurrentPage() const;
    void ShowPage(int page);
    int LastTaxField() const { return m_lastTaxField; }
    const CalcTape &Tape() const { return m_tape; }

    // A tape-calculator operation, as its button does.
    void Operation(int code);
    void ConvertToA();
    void ConvertToB();
    void ClearTape();
    void CopyTapeToClipboard();

    TMaskedEdit *Calc_Osszeg = nullptr;
    TVariantGrid *Calc_Szalag = nullptr;
    TMaskedEdit *Deviza_Egyseg = nullptr;
    TMaskedEdit *Deviza_Egysegar = nullptr;
    TMaskedEdit *Deviza_Alap = nullptr;
    TMaskedEdit *Deviza_Valtott = nullptr;
    TMaskedEdit *TAX_Szazalek = nullptr;
    TMaskedEdit *TAX_Netto = nullptr;
    TMaskedEdit *TAX_AfaOsszeg = nullptr;
    TMaskedEdit *TAX_Brutto = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QAction *AC_TapeClear = nullptr;
    QAction *AC_TapeCopy = nullptr;

protected:
    void accept() override;

private:
    QWidget *buildCalculatorPage();
    QWidget *buildConverterPage();
    QWidget *buildVatPage();
    void showTape();
    void taxFieldLeft(int field);
    TaxPageAmounts vatAmounts() const;
    void focusPageField(int page);

    QTabWidget *m_pages = nullptr;
    TBiDirKeys *m_navigation = nullptr;
    CalcTape m_tape;
    int m_lastTaxField = taxNet;
};

// Opens the calculator on `page` (0 calculator, 1 converter, 2 VAT) with the start value; the
// result on "Összeg mentése", else the start value.
Money RunCalculator(int page, Money startValue, QWidget *parent = nullptr);
// The same for any page number: numbers other than 0-2 open the calculator page.
Money ShowCalculator(int page, Money startValue, QWidget *parent = nullptr);
