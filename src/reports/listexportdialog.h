#pragma once
// The list export dialog ("Lista exportálása"): the file type (CSV, XML, HTML, Excel), the
// CSV separator, the rows per block, upper case, the XML section names. After OK the file is
// chosen (in the company's Export folder) and the list exported; the end, the failure or the
// stop (Esc in the progress window: no file written) is told. What is written is decided in listexport.h.
#include "reports/listexport.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class TExportFM : public QDialog {
public:
    TExportFM(int listKind, QWidget *parent = nullptr);

    QRadioButton *CSVRB, *XMLRB, *HTMLRB, *XLSRB;
    QLineEdit *CSVElvalasztoEdit, *TetelCountEdit, *XML1Edit, *XML2Edit;
    QCheckBox *UpCaseCB;
    QPushButton *BTN_Exit, *BTN_OK;

    TExportOptions Options() const;

private:
    int m_kind;
    bool m_fourDecimals = false;   // the user's amount precision, for the workbook
};

// The export of the list `data` describes: the dialog, the file, the export. True when a file
// was written.
// `collected`: a table the caller collected (the statement).
// `writeText`: writes the text types (CSV, XML, HTML) from rows the caller holds (a result
// grid's), with the options chosen and into the file chosen; the workbook is made as always.
using TTextExportWriter = std::function<bool(const TExportOptions &options, const QString &file, QString *error,
                                             const std::function<bool()> &cancelled)>;
bool RunListExport(TListaData &data, QWidget *parent, TTolvarMemoryDataTable *collected = nullptr,
                   const TTextExportWriter &writeText = {});

} // namespace reports
