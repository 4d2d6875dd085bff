#pragma once
// "ÁFA sorok konvertálása": the VAT lines performed from a date on converted to the numbering
// after the EU accession (F2), those performed up to a date converted back (F3), the list of
// converted vouchers (F4), and the two company settings the proposed date depends on, the
// community tax number and the VAT filing frequency (PgDn saves them). The conversion itself
// lives in euconvert.h; each run's report opens in a window beside the form.
#include "data/cegadatok.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TDateEdit;

namespace periodend {

class TTextResultWindow;

class TEUConvertForm : public QDialog {
    Q_OBJECT
public:
    explicit TEUConvertForm(QWidget *parent = nullptr);

    // Shows the company's frequency and community tax number and proposes the conversion date.
    void SetCompanyData(const TCegAdatRecord &company);

    // The three actions; each returns the report window it opened (owned by the form), or null.
    TTextResultWindow *Convert(bool back);
    TTextResultWindow *ListConverted();
    // The tax number and frequency into the company's data file; message 8110.
    bool SaveCompanyData();

    TDateEdit *FromDate = nullptr, *ToDate = nullptr;
    QLineEdit *EuTaxNumber = nullptr;
    QRadioButton *Frequency[4] = {};
    QPushButton *ConvertBtn = nullptr, *BackBtn = nullptr, *ListBtn = nullptr, *SaveBtn = nullptr, *ExitBtn = nullptr;

private:
    int frequency() const;
    void proposeDate();
    TTextResultWindow *resultWindow(const QString &caption, const QStringList &lines);
    TCegAdatRecord m_company;
};

// The menu's launcher: the form for the open company; afterwards the open company's data is
// read again.
void ShowEuConvert(QWidget *parent);

} // namespace periodend
