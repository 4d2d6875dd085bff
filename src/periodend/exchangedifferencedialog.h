#pragma once
// The exchange-rate difference dialog: the period (months of the current year or dates), the
// voucher's date, journal and number, the gain and loss accounts, the cost bearer, and whether
// the year-end valuation runs instead of the realised differences. PgDn checks and posts
// (exchangedifference.h); F10 lists this year's earlier difference vouchers; Esc leaves.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;

namespace periodend {

struct TExchangeRequest;

class TArfolyamKulonbozetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TArfolyamKulonbozetDlg(QWidget *parent = nullptr);

    TExchangeRequest Request() const;
    // PgDn: writes the settings, checks, posts; true when a voucher was stored.
    bool Generate();
    // F10: the earlier difference vouchers of the period's year; a chosen one is shown.
    void ShowProcessed();
    // The journal's name, and "Automatikus" in the number edit for a numbering journal.
    void RefreshJournal();

    QLineEdit *HonapTolView = nullptr, *HonapIgView = nullptr;
    TDateEdit *TeljesitesTolView = nullptr, *TeljesitesIgView = nullptr, *BizonylatKeltView = nullptr;
    QLineEdit *NaploJelView = nullptr, *BizonylatszamView = nullptr;
    QLabel *NaploNevView = nullptr;
    QLineEdit *ArfNyeresegSzlaView = nullptr, *ArfVesztesegSzlaView = nullptr, *KoltsegViseloView = nullptr;
    QCheckBox *BizonylatNyomtatasView = nullptr, *EvzaroErtekelesView = nullptr;
    QPushButton *BTN_BizSzamGenerator = nullptr, *BTN_Generate = nullptr, *BTN_Processed = nullptr, *BTN_Exit = nullptr;

private:
    void monthLeft(QLineEdit *edit);
    void datesLeft();
    void numberLeft();
    void nextNumber();
    bool pick(QWidget *field);
    void writeSettings();
    int year() const;
};

// "Bizonylatok | Árfolyamkülönbözet számítás": the dialog of the open company, modal.
void RunExchangeDifferences(QWidget *parent);

} // namespace periodend
