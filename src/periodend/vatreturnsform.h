#pragma once
// The register of finished VAT lists and EU listings: the rows of one kind, a row printed
// again from its saved copy (Enter) and, for the VAT lists, the closing of a list released
// after the user agrees (F8).
#include "data/records/masterrecords.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace periodend {

class TAFAToltesForm : public QDialog {
    Q_OBJECT
public:
    // Kind 1 the VAT lists, 2 the 0460 and 3 the 0461 listings.
    explicit TAFAToltesForm(int kind, QWidget *parent = nullptr);

    // Reads the register again; false (after the error box) when it cannot be read.
    bool Reload();
    void Reprint();
    void Release();

    int Kind() const { return m_kind; }
    const QList<TKeszAFAListaRecord> &Rows() const { return m_rows; }

    QTableWidget *Grid = nullptr;
    QPushButton *ReprintButton = nullptr;
    QPushButton *ReleaseButton = nullptr;
    QPushButton *ExitButton = nullptr;

    // How a saved row is printed again: the VAT list from its copy, an EU listing from its
    // saved file (full path, list kind 22 or 23). Tests put their own in.
    static std::function<void(const TKeszAFAListaRecord &row, QWidget *parent)> &VatListPrinter();
    static std::function<void(const QString &path, int listKind, QWidget *parent)> &EuListingPrinter();

private:
    int m_kind;
    QList<TKeszAFAListaRecord> m_rows;
};

// The register window of a kind, shown modally.
void ShowFinishedVatLists(int kind, QWidget *parent);

} // namespace periodend
