#pragma once
// "Késedelmi kamat számítás": the parameters of a late-interest run (year, performance, due
// and settlement date ranges, minimum interest and days, letter date, also unsettled items)
// and the table of dated base rates, edited in place and written back when the user goes on.
// The maths and the rate table live in lateinterestlogic.h.
#include "masterdata/lateinterestlogic.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TBiDirKeys;
class TDateEdit;
class TMaskedEdit;

// The list part of a late-interest run: the year and the three date ranges.
struct TLateInterestRequest {
    int year = 0;
    QDate performance1, performance2, due1, due2, settled1, settled2;
};

class TKesKamatForm : public QDialog {
public:
    // Reads the rate table of `db` (message 9991 when it cannot be read; the form stays usable
    // with an empty list).
    explicit TKesKamatForm(mvdata::CompanyDatabase &db, QWidget *parent = nullptr);

    TMaskedEdit *EditEvszam;
    TDateEdit *EditTeljDatum1, *EditTeljDatum2, *EditDatum1, *EditDatum2, *EditKiegyDatum1, *EditKiegyDatum2;
    TMaskedEdit *EditMinKesKamat, *EditMinKeses;
    TDateEdit *EditKelt;
    QCheckBox *CBoxKintlevosegIs;
    QTreeWidget *LViewKamatok;
    TDateEdit *EditKamatDatum;
    TMaskedEdit *EditKamat;
    QPushButton *BtnUj, *BtnModositas, *BtnTorol, *BtnTovabb, *BtnKilepes;

    const lateinterest::TBaseRateList &Rates() const { return m_rates; }
    TLateInterestRequest GetListParameters() const;
    lateinterest::TLateInterestSettings GetInterestSettings() const;

    // "Új [F2]": the rate of the date edit added (an entry of that date replaced).
    void NewRate();
    // "Módosítás [F4]": the selected entry replaced by the date and rate of the edits.
    void ModifyRate();
    // "Töröl [F8]": the selected entry removed.
    void DeleteRate();
    // "Tovább [PgDn]": nothing while the list is empty; otherwise the table is rewritten from
    // the list (one transaction) and the form closes with OK.
    void GoOn();

private:
    void showRates(int select = -1);
    void rowChosen();
    bool rateDateTaken();

    mvdata::CompanyDatabase &m_db;
    lateinterest::TBaseRateList m_rates;
    TBiDirKeys *m_keys = nullptr;
};
