#pragma once
// The two-line item panels ("-=[  Tételsorok  ]=-") of the bank, compensation and general
// vouchers: four items of two screen lines each, a window scrolling over the dialog's posting
// buffer. Each item is one posting line: direction, referenced original voucher, partner,
// amount with currency and rate, debit and credit account, cost bearer, text, pending flag.
// The panel offers the pickers on F2, the original-voucher quick search with its proposals,
// the currency sub-dialog, economic-event templates, line insert and clear; what it decides
// (storing an item, the line check, the balances) is TKontirItemLogic's. The panel reaches its
// dialog through TKontirFrameDialogHost and never writes the database.
#include "vouchers/itemlineslogic.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class TMaskedEdit;

// What a two-line panel asks of its dialog besides the widget-free host operations.
class TKontirFrameDialogHost : public TKontirFrameHost {
public:
    // F3 of the dialog: switches the currency view (the dialog calls SetCurrencyView), or refuses.
    virtual void SwitchToCurrencyView() {}
    // The bank side and text of a line from the journal's templates.
    virtual void DefaultLineAccounts(int line) { (void)line; }
    // PgUp of the panel.
    virtual void FocusPreviousPanel() {}
    // PgDn of the panel: the dialog's store.
    virtual void StoreVoucher() {}
    // The remaining statement balance or the running balance changed (text as it is shown).
    virtual void BalanceChanged(Money difference, const QString &text) { (void)difference; (void)text; }
};

class TKontirFrame : public QGroupBox {
    Q_OBJECT
public:
    // The buffer is the dialog's (padded to four lines); mode 0 view, 1 edit, 2 new; `currency`
    // the journal's currency (the general panel takes none).
    TKontirFrame(vouchers::ItemFrameKind kind, TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode,
                 const QString &currency, QWidget *parent);

    vouchers::TKontirItemLogic &Logic() { return m_logic; }
    vouchers::ItemFrameKind Kind() const { return m_logic.Kind(); }

    // Masks, rows, read-only fields in view mode, the currency fields hidden without the
    // foreign-trade variant.
    void InitView();
    void StoreRows();
    void ShowRows();
    void SetCurrencyView(bool value);
    bool CurrencyView() const { return m_logic.CurrencyView(); }
    void FocusFirstField();
    // F6 of the dialog: an economic event's template lines from the current line on.
    void ApplyEconomicEvent();
    // The line check before a store; true when a line is faulty (the focus is then on it).
    bool CheckLines(bool silent);
    // The bank's remaining balance or the compensation's running balance, handed to the host.
    void UpdateBalance();
    // Scrolls to buffer line `line` and focuses its field.
    void FocusLine(int line, vouchers::ItemField field);

    // The controls of one item (null where the panel has none).
    struct Item {
        QLineEdit *Irany = nullptr;
        TMaskedEdit *Ev = nullptr;
        QLineEdit *Naplo = nullptr;
        QLineEdit *Bizonylat = nullptr;
        TMaskedEdit *Osszeg = nullptr;
        QLabel *DevizaMod = nullptr;
        QLineEdit *Tartozik = nullptr;
        QLineEdit *Kovetel = nullptr;
        QLineEdit *Ktsgv = nullptr;
        QLineEdit *PartnerNev = nullptr;
        QLineEdit *PartnerKod = nullptr;
        TMaskedEdit *PartnerTelep = nullptr;
        TMaskedEdit *Arfolyam = nullptr;
        QLineEdit *Deviza = nullptr;
        QLineEdit *Szoveg = nullptr;
        QCheckBox *Fuggo = nullptr;
        bool amountTyped = false;
    };
    const Item &item(int row) const { return m_items[row - 1]; }
    QLabel *SzamlaNevView = nullptr;
    QLabel *EgyenlegView = nullptr;   // compensation: the running balance

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildItem(int row);
    QList<QWidget *> focusOrder(int row) const;
    QWidget *firstField(int row) const;
    int year() const;
    int rowOf(QObject *field) const;
    void StoreRow(int line, int row);
    void ShowRow(int line, int row);
    void MoveRow(int delta);
    void refreshPartnerNames();
    bool fieldKey(QWidget *field, int row, QKeyEvent *e);
    bool keyTyped(QWidget *field, QKeyEvent *e);
    void fieldEntered(QWidget *field, int row);
    // The handler of a field being left; false when the field keeps the focus (a wrong entry).
    bool fieldLeft(QWidget *field, int row);
    bool moveFocus(QWidget *field, int row, bool forward);
    // A rate of 0 typed into the item's rate field: refused (true), the field keeps the
    // line's rate or the proposed one and the focus.
    bool zeroRateRefused(int row);
    void openSubView(int row);
    void pickReferencedVoucher(int row);
    void pickLinePartner(int row);
    void showPartnerBalance();
    void showReferencedVoucher();
    void insertRow(bool clone);
    void deleteRow();
    void pickCurrency(int row);
    bool isAccountField(QObject *field) const;
    bool isAmountField(QObject *field) const;
    bool isRateField(QObject *field) const;

    TKontirFrameDialogHost *m_host;
    vouchers::TKontirItemLogic m_logic;
    std::array<Item, 4> m_items;
    bool m_showing = false;   // rows being written: no field handler runs
};

class TFrame_Kontir_Bank : public TKontirFrame {
    Q_OBJECT
public:
    TFrame_Kontir_Bank(TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode, const QString &currency,
                       QWidget *parent = nullptr)
        : TKontirFrame(vouchers::ItemFrameKind::Bank, host, buffer, mode, currency, parent)
    {
    }
};

class TFrame_Kontir_Kompenz : public TKontirFrame {
    Q_OBJECT
public:
    TFrame_Kontir_Kompenz(TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode, const QString &currency,
                          QWidget *parent = nullptr)
        : TKontirFrame(vouchers::ItemFrameKind::Compensation, host, buffer, mode, currency, parent)
    {
    }
};

class TFrame_Kontir_Vegyes : public TKontirFrame {
    Q_OBJECT
public:
    TFrame_Kontir_Vegyes(TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode, QWidget *parent = nullptr)
        : TKontirFrame(vouchers::ItemFrameKind::General, host, buffer, mode, QString(), parent)
    {
    }
};
