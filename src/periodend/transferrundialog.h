#pragma once
// The transfer run dialog: the filter year, months and performance dates whose postings are
// summed, and the journal, number and date of the transfer voucher. PgDn checks the input, asks
// before a non-general journal or a repeated period, and closes with OK; the caller then runs
// PerformTransfer (transferrun.h). F9 lists the transfers already performed with the definition.
#include "periodend/transferrun.h"

#include "data/records/masterrecords.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;

namespace periodend {

class TAtvezetesekParameterForm : public QDialog {
    Q_OBJECT
public:
    explicit TAtvezetesekParameterForm(QWidget *parent = nullptr);

    // Defaults for the chosen definition: the current year, months 1 to 12, journal "V1".
    bool Prepare(const QString &code, const QString &text);
    // The run's values as the fields hold them.
    TTransferParams Params() const;
    // PgDn: the checks and questions; true (and the dialog accepted) when the run may start.
    bool TryAccept();

    QLineEdit *EvszamEdit = nullptr, *HonapEdit1 = nullptr, *HonapEdit2 = nullptr;
    TDateEdit *TDatum1Edit = nullptr, *TDatum2Edit = nullptr, *BizonylatKelteEdit = nullptr;
    QLineEdit *NaplojelEdit = nullptr, *NaploNevEdit = nullptr, *BizonylatszamEdit = nullptr;
    QPushButton *BTN_NextBizSzam = nullptr, *BTN_List = nullptr, *BTN_Exit = nullptr, *BTN_Done = nullptr;
    QCheckBox *NyomtatasCB = nullptr;
    QLabel *AtvezetesLabel = nullptr;

private:
    void yearLeft();
    void monthLeft(QLineEdit *edit);
    void datesLeft();
    void journalLeft();
    void pickJournal();
    void nextNumber();
    int month(QLineEdit *edit, int empty) const;

    QString m_code, m_text;
    int m_lastYear = 0;
    TNaploRecord m_journal;
    bool m_repeatConfirmed = false;   // the user said Yes to 2908 for the period last accepted
    QStringList m_seenRuns;           // the earlier runs that question named
};

// "Bizonylatok | Átvezetések": the definitions list as a chooser, then the run dialog and the
// run of the chosen definition.
void RunTransfers(QWidget *parent);

} // namespace periodend
