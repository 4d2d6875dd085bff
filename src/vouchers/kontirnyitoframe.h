#pragma once
// The posting panel ("-=[  Tételsorok  ]=-") of the opening general and closing vouchers: four
// blocks of two screen lines each, a window scrolling over the dialog's posting buffer. A block
// is one posting line: amount, rate and currency, debit and credit account, cost bearer, text,
// partner and the pending mark; there is no direction and no referenced voucher. What it
// decides (a block stored into its line with the currency conversion, scrolling, inserts, the
// line check) is TKontirNyitoLogic's; the panel reaches its dialog through the host and never
// writes the database.
#include "vouchers/kontirframe.h"
#include "vouchers/openinglogic.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class TMaskedEdit;

class TFrame_Kontir_NyitoV : public QGroupBox {
    Q_OBJECT
public:
    // The buffer is the dialog's (padded to four lines here); mode 0 view, 1 edit, 2 new. The
    // host gives the voucher's year, journal and date, PgUp's previous panel and PgDn's store.
    TFrame_Kontir_NyitoV(TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode, QWidget *parent = nullptr);

    vouchers::TKontirNyitoLogic &Logic() { return m_logic; }

    // Masks, the blocks shown, read-only fields in view mode, the rate and currency fields
    // hidden without the foreign-trade variant.
    void Initialize();
    void EnterFrame();
    void StoreBlocks();
    void ShowBlocks();
    void SetCurrencyView(bool value);
    bool CurrencyView() const { return m_logic.CurrencyView(); }
    // The line check before a store, over the lines as the blocks were last stored; true when a
    // line is faulty (its field then has the focus).
    bool CheckLines(bool silent);
    // F6 of the dialog: an economic event's template lines from the current line on.
    void ApplyEconomicEvent();

    // The controls of one block.
    struct Block {
        TMaskedEdit *Osszeg = nullptr;
        QLineEdit *Tartozik = nullptr;
        QLineEdit *Kovetel = nullptr;
        QLineEdit *Ktsgv = nullptr;
        TMaskedEdit *Arfolyam = nullptr;
        QLineEdit *Deviza = nullptr;
        QLineEdit *Szoveg = nullptr;
        QLineEdit *PartnerNev = nullptr;
        QLineEdit *PartnerKod = nullptr;
        TMaskedEdit *PartnerTelep = nullptr;
        QCheckBox *Fuggo = nullptr;
    };
    const Block &block(int n) const { return m_blocks[n - 1]; }
    QLabel *SzamlaNevView = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBlock(int n);
    QList<QWidget *> focusOrder(int n) const;
    int blockOf(QObject *field) const;
    void showBlock(int line, int n);
    void storeBlock(int line, int n);
    void MoveBlock(int delta);
    void focusField(int n, vouchers::ItemField field);
    bool fieldKey(QWidget *field, int n, QKeyEvent *e);
    bool moveFocus(QWidget *field, int n, bool forward);
    void fieldEntered(QWidget *field, int n);
    void fieldLeft(QWidget *field, int n);
    void pickAccount(QLineEdit *field);
    void pickPartner(int n);
    void insertRow(bool clone);
    void deleteRow();
    int year() const;

    TKontirFrameDialogHost *m_host;
    vouchers::TKontirNyitoLogic m_logic;
    std::array<Block, vouchers::TKontirNyitoLogic::Blocks> m_blocks;
    bool m_showing = false;   // blocks being written or the focus moved by the panel: no field handler runs
};
