#pragma once
// The ".imp" files the tax authority's form-filling program imports: the VAT return (0465) and
// the EU listings (0460 sales, 0461 acquisitions). A file is five header lines and then one
// "field code=value" line per datum; the field codes come from the field map "AbevAtad.ini"
// of the common data folder, one section per form. Lines are in the Windows Central European
// code page and end with CR LF; a listing page holds 24 lines.
//
// Nothing is written on a guess: a missing field map or form section, a submission folder
// that does not exist, or a listing row whose partner has no EU tax number stops the writer
// with a message and leaves any earlier file as it was.
#include "periodend/eulisting.h"
#include "reports/listparameters.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct TCegAdatRecord;
class IniFile;

namespace periodend {

// One row of the VAT return: its row code and its two amounts in whole thousands.
struct TVatReturnRow {
    QString Code;
    qint64 Amount1 = 0, Amount2 = 0;
};

// The field lines of a form in the order they were set; a field code set twice keeps its
// place and takes the later value; a line with an empty code or value is never kept.
class TSubmissionFields {
public:
    void Set(const QString &code, const QString &value);
    int Count() const { return int(m_codes.size()); }
    QStringList Lines() const;

private:
    QStringList m_codes, m_values;
};

// The field-map file of a data root: "Dat000K/AbevAtad.ini".
QString SubmissionMapPath();
// "0465_12345678-2-42.imp", "0460_..." or "0461_...".
QString SubmissionFileName(const QString &formId, const QString &taxNumber);

// The digits of the company's EU tax number after its country code ("HU12345678" and
// "HU 12345678" both give "12345678").
QString CommunityTaxDigits(const QString &euTaxNumber);

struct TSubmissionResult {
    bool Written = false;
    QString FileName;     // the file written
    QString Error;        // why nothing was written
};

// The whole file text of the 0465 return (header lines included, each line without its end),
// or an error when the map lacks the form's section.
bool VatReturnSubmissionLines(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &params,
                              const TCegAdatRecord &company, const IniFile &map, QStringList &lines, QString *error);
// The same for a 0460 or 0461 listing whose year has the return rows `set`.
bool EuListingSubmissionLines(const QVector<TEuReturnRow> &rows, int which, const TEuRowSet &set,
                              const TAFAListaParameter &params, const TCegAdatRecord &company, const IniFile &map,
                              QStringList &lines, QString *error);

// A submission file checked and built, not yet written.
struct TSubmissionDraft {
    QString Folder, FileName;
    QStringList Lines;
};
// Whether the user asked for the submission file (the folder may still be missing).
bool SubmissionAsked(const TAFAListaParameter &params);
// Every check the writer makes (a folder that exists, the field map and its form section, the
// form identifier, the company's tax number) and the file's text, before anything is closed;
// false with `error`, nothing written.
bool PrepareVatReturnSubmission(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &params,
                                const TCegAdatRecord &company, TSubmissionDraft &draft, QString *error,
                                const QString &mapPath = QString());
// Writes a prepared file (atomically, replacing an older one).
TSubmissionResult WriteSubmissionDraft(const TSubmissionDraft &draft);

// Writes the file into params.ATADASUTVONAL (atomically, replacing an older one), the field
// map read from `mapPath` (SubmissionMapPath() when empty).
TSubmissionResult WriteVatReturnSubmission(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &params,
                                           const TCegAdatRecord &company, const QString &mapPath = QString());
TSubmissionResult WriteEuListingSubmission(const QVector<TEuReturnRow> &rows, int which, const TEuRowSet &set,
                                           const TAFAListaParameter &params, const TCegAdatRecord &company,
                                           const QString &mapPath = QString());

} // namespace periodend
