#pragma once
// The filter dialogs of the customer/supplier analytics (kind 14: list type, year and months,
// account, partner, the four date ranges, order, only open items, the overdue groups with
// their day limits and reference date, the debt ranges) and of the subcontractor analytics
// (kind 19: the same without list type, overdue groups and debt ranges; the account must be a
// subcontractor account of the year or confirmed), with saved parameter groups on F9. The
// "Formátum [F6]" page lays out the list type's columns, with named layouts per list type; F7
// ("Devizás formátumú lista") switches the layout between the forint and the currency
// columns; F11 exports the list. Kind 14 also fills the balance letters (the engine's list
// mode 1): voucher or partner balances only, the letter's own columns, which must fit the
// letter. What is decided lives in analyticsfilterdlglogic.h and analyticsbody.h.
#include "reports/analyticsfilterdlglogic.h"
#include "reports/listfilterdialogs.h"

#include <memory>

class QCheckBox;
class QPushButton;
class TParametersPopupMenuClass;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TDateEdit;
class TMaskedEdit;
class QWidget;

namespace reports {

class TColumnDesignerPages;
class TMonthRangeFields;
class TPartnerField;

class TVSZAnalitikaSzuresFM : public TListFilterDialog {
public:
    TVSZAnalitikaSzuresFM(int kind, TListaData &data, QWidget *parent = nullptr);
    ~TVSZAnalitikaSzuresFM() override;

    TMaskedEdit *EvszamEdit;
    QLineEdit *HonapEdit1, *HonapEdit2, *SzamlaszamEdit, *PartnerEdit;
    TDateEdit *TDatum1Edit, *TDatum2Edit, *EDatum1Edit, *EDatum2Edit, *KiEDatum1Edit, *KiEDatum2Edit, *KDatum1Edit,
        *KDatum2Edit;
    QRadioButton *OrderRB[6];
    // Kind 14 only (null in kind 19).
    QRadioButton *TipusRB[3] = {};
    QCheckBox *CsakKiegyenlitetlenCB = nullptr, *MoratoriumCB = nullptr;
    // The payment-method code filter (empty: none; F2 picks) and the method's text beside it.
    QLineEdit *FizetesmodEdit = nullptr, *FizetesmodSzovegEdit = nullptr;
    QLineEdit *Moratorium1Edit = nullptr, *Moratorium2Edit = nullptr, *Moratorium3Edit = nullptr;
    TDateEdit *MoratoriumDatumEdit = nullptr;
    TMaskedEdit *Osszeg1Edit = nullptr, *Osszeg2Edit = nullptr, *Osszeg3Edit = nullptr, *Osszeg4Edit = nullptr;
    // F9: the saved parameter groups of the list.
    QPushButton *ParameterekSB;
    // F7: down while the list shows the currency columns.
    QPushButton *DevizasSB = nullptr;
    // F11: the list exported (not in the letters).
    QPushButton *BTN_Export = nullptr;
    // The pages: "Paraméterek [F6]", "Móratórium+egyebek [F6]" (kind 14's analytics) and
    // "Formátum [F6]" with the column designer.
    TColumnDesignerPages *Layout() const { return m_layout.get(); }
    bool Letters() const { return m_letters; }

    TVSZAnalitikaParameter FillParameters() const;
    void ShowParameters(const TVSZAnalitikaParameter &p);

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void openItemsRule();
    void showMethodText();
    int listType() const;
    void currencyLayout(bool down);
    void typeChanged();
    void formatPageRule();
    bool validate(TVSZAnalitikaParameter &p);
    TListaData listOf(const TVSZAnalitikaParameter &p) const;
    void previewList();
    void exportList();

    TListaData &m_data;
    int m_kind;
    bool m_letters;   // kind 14 making balance letters
    std::unique_ptr<TPartnerField> m_partner;
    std::unique_ptr<TMonthRangeFields> m_months;   // with the opening and closing journals the months set
    std::unique_ptr<TColumnDesignerPages> m_layout;
    int m_shownType = 0;   // the list type whose columns the designer offers
    int m_enteredYear = 0;   // the year the performance range was last made of
};

// Kinds 14 and 19: the dialog filled the record and the layout; false when it was left.
bool RunAnalyticsFilter(int kind, TListaData &data, QWidget *parent);

// Kinds 14 and 19 from the menu: the filter dialog on the open company, then the list into the
// print preview.
void RunAnalyticsList(int kind, QWidget *parent);

// "Késedelmi kamat": the late-interest form over the open company's rate table, then the
// analytics of the customer accounts with its parameters, and the late-interest letters of the
// partners with a late item (the letters dialog and the letter preview).
void RunLateInterest(QWidget *parent);

} // namespace reports
