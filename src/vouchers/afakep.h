#pragma once
// TAFAKep: the VAT-lines panel of the entry dialogs ("-=[  ÁFA sorok  ]=-"). Three VAT lines at
// a time of the host's buffer, with type, four return rows, rate, gross, net, VAT and the
// invoice number each line refers to; the totals below. The computations, checks and line
// moves are TAFAKepLogic's (vatlineslogic.h); the panel holds the fields and the keys and reaches
// its dialog through TAFAKepHost.
#include "vouchers/vatlineslogic.h"

#include <QGroupBox>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class TEditColorizer;
class TMaskedEdit;

class TAFAKep : public QGroupBox {
    Q_OBJECT
public:
    // `mode` 0 read-only, 1 edit, 2 new; `inheritVat` the journal's AFA_OROKOL. The buffer stays
    // the host's (padded to three lines here).
    TAFAKep(TAFAKepHost *host, TAFAKepBuffer *buffer, int mode, bool inheritVat, QWidget *parent = nullptr);
    ~TAFAKep() override;

    // Called once by the host after its own fields are filled: masks, read-only state, the
    // lines and the totals.
    void Initialize();
    // Focus to the first type field; a panel that cannot take the focus passes on as PgDn.
    void EnterFrame();
    // The host's forint/currency switch.
    void SetCurrencyView(bool value);
    bool CurrencyView() const { return m_logic.CurrencyView(); }
    // The visible rows into the buffer (the host calls it before it reads the buffer), and back
    // (with the totals row).
    void StoreRows();
    void ShowRows();
    void ShowTotals();
    // The fields into the lines and every currency line to forints, as the voucher is collected
    // for its store: the panel may be left without PgDn (by the mouse), which converts otherwise.
    void CollectRows();
    // Sums of all lines in the current view.
    vouchers::VatAmounts Totals();
    // The totals the store checks compare with the postings (always forints).
    vouchers::VatCheckTotals GetCheckTotals();
    void ApplyVatTypeToEmptyLines(const TAFATipusRecord &type);
    // PgDn: rows stored, lines converted to forints, the host's next panel.
    void PanelNext();
    void PanelPrev();

    vouchers::TAFAKepLogic &Logic() { return m_logic; }
    int Editable() const { return m_logic.Editable(); }

    // Row r (0..2) of the panel.
    std::array<TMaskedEdit *, 3> AFATipus{};
    std::array<QLabel *, 3> TipusSzoveg{};
    std::array<std::array<QLineEdit *, 4>, 3> AFASor{};
    std::array<TMaskedEdit *, 3> AFASzaz{};
    std::array<TMaskedEdit *, 3> BruttoOssz{};
    std::array<TMaskedEdit *, 3> NettoOssz{};
    std::array<TMaskedEdit *, 3> AFAOssz{};
    std::array<QLineEdit *, 3> ESzlaSzam{};
    QLabel *BruttoOsszes = nullptr;
    QLabel *NettoOsszes = nullptr;
    QLabel *AFAOsszes = nullptr;
    QLabel *LockedIndicator = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Column { Type, Row, Rate, Gross, Net, Vat, Number };
    struct Cell {
        int row = -1;       // 0..2
        Column column = Column::Type;
    };
    Cell cellOf(QObject *w) const;
    bool claims(const Cell &cell, const QKeyEvent *e) const;
    bool keyDown(const Cell &cell, QWidget *field, QKeyEvent *e);
    void entered(const Cell &cell);
    void left(const Cell &cell, QWidget *field);
    void typeLeft(int row);
    void pickType(int row);
    void pickReturnRow(int row, int code);
    void moveRow(int delta);
    void insertRow(bool clone);
    void deleteRow();
    void storeRow(int row);
    void showRow(int row);
    QList<QWidget *> rowFields(int row) const;
    TEvAdatok &rules();
    int year() const;
    bool euRegime();

    TAFAKepHost *m_host;
    TAFAKepBuffer *m_buffer;
    vouchers::TAFAKepLogic m_logic;
    std::unique_ptr<TEvAdatok> m_ownRules;
    TEditColorizer *m_colors = nullptr;
    bool m_busy = false;   // a picker or message of an exit handler is open
};
