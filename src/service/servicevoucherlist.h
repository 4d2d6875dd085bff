#pragma once
// The list of vouchers a check found: one line per voucher (year, journal, number and the
// check's text in tab-separated columns). A double click or the select button opens the
// voucher for modification (rights level 1) and the list stays open; Enter, Space and Esc
// close it.
#include "service/checks.h"

#include <QDialog>

class QListWidget;

class TServiceVoucherList : public QDialog {
    Q_OBJECT
public:
    TServiceVoucherList(const service::TVoucherList &List, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // Opens the selected line's voucher; false when the line names none or it was not opened.
    bool EditListedVoucher();

    // How a voucher is opened for modification (the voucher browser's editor by default).
    static std::function<bool(int, const QString &, const QString &, QWidget *)> &editor();

private:
    QListWidget *m_list;
};

// Shows the list modally (the check runner's handler).
void ShowServiceVoucherList(const service::TVoucherList &List, QWidget *parent);
