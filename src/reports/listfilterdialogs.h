#pragma once
// The filter dialogs of the register, partner, voucher, reconciliation and VAT-type lists.
// Each fills the parameter record of its kind in the engine's TListaData when the user
// confirms (PgDn) and leaves it as it was on Esc. Keys: Enter and Down next field, Up previous,
// F2 the picker of a code field, PgDn list, Esc leave. What is checked and stored is decided in
// listfilterlogic.h.
#include "reports/listfilterlogic.h"

#include <QDialog>
#include <QPointer>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBiDirKeys;
class TDateEdit;
class TMaskedEdit;
class TParametersPopupMenuClass;

namespace reports {

class TMonthRangeFields;

// The field that has the focus is left for `button` (PgDn and F11 in a field are a click on
// the dialog's button): its exit handler runs, as on Tab, so the name shown beside a typed
// code is the one the record takes. When the dialog stays open the focus goes back to the
// field, unless something else (a refused check) has taken it meanwhile.
class TFieldLeft {
public:
    TFieldLeft(QWidget *dialog, QWidget *button);
    ~TFieldLeft();
    TFieldLeft(const TFieldLeft &) = delete;
    TFieldLeft &operator=(const TFieldLeft &) = delete;
    bool Keep = false;   // the dialog closes: the focus stays where it is

private:
    QWidget *m_dialog, *m_button;
    QPointer<QWidget> m_was;
};

// What every filter dialog shares: the button plate ("Kilépés [Esc]", "Listázás [PgDn]"), the
// field keys, the F2 dispatch and refusing a check with its message and the focus on its field.
class TListFilterDialog : public QDialog {
    Q_OBJECT
public:
    TListFilterDialog(int kind, QWidget *parent);
    ~TListFilterDialog() override;

    int ListKind() const { return m_kind; }
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_List = nullptr;
    // F9: the saved parameter groups of the list (null in a dialog without them).
    TParametersPopupMenuClass *ParameterMenu() const { return m_menu.get(); }

    // PgDn: typed dates are taken, the checks run, the record is filled and the dialog closes
    // with OK; a refused check leaves it open.
    void Confirm();

protected:
    // Lays out the body above the button plate and binds the keys.
    void finishLayout(QGridLayout *body);
    // The checks and the record; false keeps the dialog open (the check said why).
    virtual bool Store() = 0;
    // F2 in `field`; true when the field has a picker.
    virtual bool Pick(QWidget *field) { Q_UNUSED(field); return false; }
    // Shows the check's message and focuses its field; true when the check passed.
    bool Passes(const TFilterCheck &check);
    // Brings the page holding `field` to the front, so that a message about it shows it.
    void ShowPageOf(QWidget *field);

    TMaskedEdit *yearField(const char *name, int year);
    QLineEdit *textField(const char *name, int maxLength, bool upper = false);
    QLineEdit *nameField(const char *name);   // read-only, skipped by the keys
    TDateEdit *dateField(const char *name, const QDate &value);
    QLabel *label(const QString &text);
    // The "Rendezettség" group: a radio button per caption, named OrderRB1, OrderRB2...
    QGroupBox *orderGroup(const char *const captions[], int count, QRadioButton **buttons);
    // "Év:" with the year field in grid row `row`.
    void yearRow(QGridLayout *g, int row, TMaskedEdit *year);
    // "Naplójel [F2]:" with the journal code and its name beside it, in grid row `row`.
    void journalRow(QGridLayout *g, int row, QLineEdit *code, QLineEdit *name);
    // "Év:" with the year field and "Hónap:" with the two month fields, in grid row `row`.
    void yearMonthsRow(QGridLayout *g, int row, TMaskedEdit *year, QLineEdit *month1, QLineEdit *month2);
    // The month fields and the performance dates they drive (see TMonthRangeFields), taking
    // their year from `year` when a month field is left.
    std::unique_ptr<TMonthRangeFields> monthRange(TMaskedEdit *year, QLineEdit *month1, QLineEdit *month2,
                                                  TDateEdit *date1, TDateEdit *date2);
    // Saved parameter groups in `file` on F9 and `button`: `save` puts the dialog's values into
    // the group being saved, `load` shows the group just loaded.
    void savedGroups(const QString &file, QPushButton *button, std::function<void()> save, std::function<void()> load);
    // A date into its field; a date not given shows empty.
    static void showDate(TDateEdit *field, const QDate &date);
    int yearOf(TMaskedEdit *edit) const;
    // The dates typed and not yet left taken into their fields; false, with the error said
    // and the field focused, when one cannot be read. Listing, preview and export run it first.
    bool TakeTypedDates();
    // A date field's value, invalid when it is empty.
    QDate DateValue(const TDateEdit *field) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The date an empty `field` offers when it is entered (the field's own January 1 otherwise).
    void proposeDate(TDateEdit *field, std::function<QDate()> proposal);
    // Dates put in by the dialog (a loaded group) count as given.
    void ForgetPassedDates() { m_untouched.clear(); }

    TBiDirKeys *m_keys = nullptr;
    std::unique_ptr<TParametersPopupMenuClass> m_menu;

private:
    int m_kind;
    QSet<TDateEdit *> m_untouched;   // empty date fields entered and not typed into
    QHash<TDateEdit *, std::function<QDate()>> m_proposals;
};

// Kind 1: the chart of accounts.
class TSzamlatukorSzuresFM : public TListFilterDialog {
public:
    TSzamlatukorSzuresFM(TSzamlatukorParameter &p, QWidget *parent = nullptr);
    TMaskedEdit *EvszamEdit;
    QLineEdit *Szamlaszam1Edit, *Szamlaszam2Edit;
    QCheckBox *SzamlaosztalyCB, *Megnevezes1CB, *Megnevezes2CB, *Megnevezes3CB;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    TSzamlatukorParameter &m_p;
};

// Kinds 2, 3 and 5: economic events, cost bearers and currencies.
class TKoltsegviseloSzuresFM : public TListFilterDialog {
public:
    TKoltsegviseloSzuresFM(int kind, TListaData &data, QWidget *parent = nullptr);
    QLineEdit *GKod1Edit = nullptr, *GKod2Edit = nullptr, *KoltsegviseloEdit = nullptr, *SzovegEdit = nullptr;
    QLineEdit *DevizanemEdit = nullptr, *DevizanevEdit = nullptr;
    TDateEdit *DateEdit1 = nullptr, *DateEdit2 = nullptr;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void showCurrencyName();
    TListaData &m_data;
};

// Kind 4: the partner list, with saved parameter groups ("ParamPartner.ini").
class TPartnerSzuresFM : public TListFilterDialog {
public:
    TPartnerSzuresFM(TPartnerParameter &p, QWidget *parent = nullptr);
    QLineEdit *PartnerkodEdit, *PartnernevEdit, *JellegEdit, *JellegSzovegEdit, *FizetesIdoEdit, *FizetesmodEdit,
        *FizetesmodSzovegEdit;
    QCheckBox *TobbTelephelyCB;
    QRadioButton *PartnerkodSorrendRB, *NevSorrendRB;
    QPushButton *ParameterekSB;

    // The controls as a record, and a record into the controls.
    TPartnerParameter FillParameters() const;
    void ShowParameters(const TPartnerParameter &p);

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void showTypeText();
    void showMethodText();
    TPartnerParameter &m_p;
};

// Kinds 6 and 7: accounting and bank vouchers.
class TBizonylatSzuresFM : public TListFilterDialog {
public:
    TBizonylatSzuresFM(int kind, TListaData &data, QWidget *parent = nullptr);
    TMaskedEdit *EvszamEdit;
    QLineEdit *NaplojelEdit, *NaploNevEdit, *Bizszam1Edit, *Bizszam2Edit, *EBizszam1Edit, *EBizszam2Edit;
    TDateEdit *Datum1Edit, *Datum2Edit;
    QRadioButton *DatumRB, *BizonylatszamRB, *EBizonylatszamRB;
    QCheckBox *UjlapCB, *FuggokCB, *TetelsorokCB, *FekvoCB, *EgyenlegElteresCB;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void yearLeft();
    void journalLeft();
    TBizonylatSzuroFej &head() const;
    TListaData &m_data;
    int m_enteredYear = 0;
};

// Kind 12: the voucher register for reconciliation, with saved parameter groups
// ("ParamEgyeztetBizonylatok.ini").
class TEgyeztetBizonylatSzuresFM : public TListFilterDialog {
public:
    TEgyeztetBizonylatSzuresFM(TEgyeztetBizonylatParameter &p, QWidget *parent = nullptr);
    TMaskedEdit *EvszamEdit;
    QLineEdit *NaplojelEdit, *NaploNevEdit, *Bizszam1Edit, *Bizszam2Edit;
    TDateEdit *TDatum1Edit, *TDatum2Edit, *RDatum1Edit, *RDatum2Edit, *MDatum1Edit, *MDatum2Edit;
    QCheckBox *KeziBizonylatokCB, *AutomataBizonylatokCB, *FuggokCB, *StornoCB, *TetelSumCB;
    QRadioButton *OrderRB[7];
    QPushButton *ParameterekSB;

    TEgyeztetBizonylatParameter FillParameters() const;
    void ShowParameters(const TEgyeztetBizonylatParameter &p);

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    TEgyeztetBizonylatParameter &m_p;
};

// Kinds 20 and 21: VAT types and the VAT-return rows (the latter without the type range).
class TAFATipusokSzuresForm : public TListFilterDialog {
public:
    TAFATipusokSzuresForm(int kind, TAFATipusParameter &p, QWidget *parent = nullptr);
    TMaskedEdit *EvszamEdit;
    QComboBox *AFATipus2004Combo;
    QLineEdit *Tipus1Edit = nullptr, *Tipus2Edit = nullptr;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void typeLeft(QLineEdit *edit);
    TAFATipusParameter &m_p;
};

// Shows the filter dialog of `kind` over `data`'s record; true when the user confirmed.
// Kinds without a dialog here are confirmed as they stand.
bool RunListFilter(int kind, TListaData &data, QWidget *parent);

} // namespace reports
