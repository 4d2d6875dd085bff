#pragma once
// The two small dialogs of the voucher maintenance browser: the search criterion (F12), where
// the field entered last decides which criterion counts, and the posting lines of every voucher
// that refers to one original voucher (F7), so the user sees how an invoice was settled.
#include "vouchers/vouchersearchlogic.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TDateEdit;
class TListModel;
class TPartnerSearchField;
class TMaskedEdit;

// "  [  Bizonylat keresés  ]  ". Kept by the browser for its lifetime, so the values typed last
// are offered again (the partner is cleared at every show).
class TBizKarbantartoKeresoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBizKarbantartoKeresoDlg(int year, QWidget *parent = nullptr);
    ~TBizKarbantartoKeresoDlg() override;

    // The year the pickers use; set by the browser before every show.
    void setYear(int year) { m_year = year; }
    int year() const { return m_year; }
    // The criterion type (0..7) of the field entered last.
    vouchers::VoucherSearchKind searchKind() const { return m_kind; }
    // What the dialog holds, as the browser searches with it.
    vouchers::TVoucherSearchCriteria Criteria() const;

    // PgDn: the texts trimmed (the journal code also upper-cased), OK.
    void Search();

    QLineEdit *PartnerView = nullptr;
    TMaskedEdit *EvView = nullptr;
    QLineEdit *NaplojelView = nullptr;
    QLineEdit *BizonylatSzamView = nullptr;
    QLineEdit *SzamlaSzamView = nullptr;
    QLineEdit *KtsgViseloView = nullptr;
    QLineEdit *TartozikView = nullptr;
    QLineEdit *KovetelView = nullptr;
    TMaskedEdit *OsszegKeresoView = nullptr;
    QRadioButton *AmountButtons[4] = {};   // "ÁFA nettó", "ÁFA bruttó", "Nyitott", "Kiegyenlített"
    TDateEdit *DatumKeresoView = nullptr;
    QRadioButton *DateButtons[4] = {};     // "Bizonylat kelte", "Teljesítés dátum", "Fizetési határidő", "ÁFA dátum"
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKind(vouchers::VoucherSearchKind kind);
    bool fieldKey(QWidget *field, QKeyEvent *e);

    int m_year;
    vouchers::VoucherSearchKind m_kind = vouchers::VoucherSearchKind::Partner;
    std::unique_ptr<TPartnerSearchField> m_partner;
    QList<QPair<QWidget *, vouchers::VoucherSearchKind>> m_controls;   // every control and its criterion
};

// "  [  Kapcsolódó bizonylatok (tételek)  ]".
class TKapcsolodoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TKapcsolodoDlg(QWidget *parent = nullptr);

    // The lines referring to the voucher (year, journal, number); with `show` the dialog runs
    // modally.
    void ShowLinkedLines(int year, const QString &journal, const QString &number, bool show);

    int currentRow() const;
    const TListModel *model() const { return m_model; }

    void ViewCurrent();   // F10
    void Search();        // F12

    QLineEdit *EvView = nullptr;
    QLineEdit *NaplojelView = nullptr;
    QLineEdit *BizonylatszamView = nullptr;
    QLabel *StornoIndicator = nullptr;
    QLabel *LockedIndicator = nullptr;
    QTableView *KapcsolodoGrid = nullptr;
    QPushButton *BTN_View = nullptr;
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Exit = nullptr;

private:
    void rowChanged();

    TListModel *m_model = nullptr;
    QList<vouchers::RelatedLine> m_lines;
    QString m_searchText;
};

// The browser's F7: the dialog on the voucher's key, run and freed.
void ShowLinkedLines(int year, const QString &journal, const QString &number, QWidget *parent = nullptr);
