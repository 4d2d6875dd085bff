#pragma once
// TKontirKep_A: the single-line posting panel ("-=[  Kontírozás  ]=-") of the cash-desk and
// invoice dialogs.
// Five posting lines at a time of the host's buffer, each with amount, debit and credit
// account, text, cost bearer and a referenced voucher (year, journal, number); pickers on F2,
// the currency sub-dialog on F2 in an amount, the posting proposal asked of the host while the
// buffer is empty, and the line check before a store. What decides is TKontirKepLogic's
// (postinglogic.h); the panel reaches its dialog through TKontirKepHost.
#include "vouchers/itemlineslogic.h"
#include "vouchers/postinglogic.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;
class TEditColorizer;
class TMaskedEdit;

class TKontirKep_A : public QGroupBox {
    Q_OBJECT
public:
    // `mode` 0 view, 1 edit, 2 new; the buffer stays the host's (padded to five lines here).
    TKontirKep_A(TKontirKepHost *host, TKontirBuffer *buffer, int mode, QWidget *parent = nullptr)
        : TKontirKep_A(host, buffer, mode, true, parent) {}

    // Shows the lines; in view mode every field is read-only.
    void InitView();
    // The visible rows into the buffer (the host calls it before it reads the buffer), and back.
    void StoreRows();
    void ShowRows();
    void SetCurrencyView(bool value);
    bool CurrencyView() const { return m_logic.CurrencyView(); }
    // The line check before a store: true when a line is faulty (its field then has the focus).
    bool CheckLines(bool silent);
    void FocusFirstAmount();
    // Puts `line` among the visible rows and focuses its field.
    void FocusLine(int line, vouchers::ItemField field);
    // F6 of the host: an economic event's template lines from the current line on.
    void ApplyEconomicEvent();

    vouchers::TKontirKepLogic &Logic() { return m_logic; }

    struct Row {
        TMaskedEdit *Osszeg = nullptr;
        QLineEdit *Tartozik = nullptr;
        QLineEdit *Kovetel = nullptr;
        QLineEdit *Szoveg = nullptr;
        QLineEdit *KtsgViselo = nullptr;
        TMaskedEdit *Ev = nullptr;
        QLineEdit *Naplo = nullptr;
        QLineEdit *EBizSzam = nullptr;
    };
    std::array<Row, 5> Rows;
    QLabel *SzamlaNevView = nullptr;

protected:
    // `asksProposals` false: the host is never asked for a posting proposal.
    TKontirKep_A(TKontirKepHost *host, TKontirBuffer *buffer, int mode, bool asksProposals, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Column { Amount, Debit, Credit, Text, CostBearer, Year, Journal, Number };
    struct Cell {
        int row = -1;   // 0..4
        Column column = Column::Amount;
    };
    Cell cellOf(QObject *w) const;
    QList<QWidget *> rowFields(int row) const;
    bool keyDown(const Cell &cell, QWidget *field, QKeyEvent *e);
    void entered(const Cell &cell, QWidget *field);
    void left(const Cell &cell, QWidget *field);
    void storeRow(int row);
    void showRow(int row);
    void moveRow(int delta);
    void pickAccount(QLineEdit *field);
    void pickReferencedVoucher(int row);
    void openSubView(int row);
    void checkReference(int row);
    void insertRow(bool clone);
    void deleteRow();
    void showReferencedVoucher(int row);
    int year() const;

    TKontirKepHost *m_host;
    vouchers::TKontirKepLogic m_logic;
    // The overpayment warning of a referenced voucher is the item panels' rule over this buffer.
    vouchers::TKontirItemLogic m_references;
    TEditColorizer *m_colors = nullptr;
    std::array<Money, 5> m_shownAmounts{};
    bool m_busy = false;
};

// TKontirKep_N: the same five-row panel for the itemised opening voucher, which proposes no
// postings.
class TKontirKep_N : public TKontirKep_A {
    Q_OBJECT
public:
    TKontirKep_N(TKontirKepHost *host, TKontirBuffer *buffer, int mode, QWidget *parent = nullptr)
        : TKontirKep_A(host, buffer, mode, false, parent) {}
};
