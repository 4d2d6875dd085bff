#pragma once
// The register of performed transfers: one row per stored transfer voucher (reversed ones left
// out), of one definition or of all. F2 opens the row's voucher in the voucher browser, F5
// reads the list again, Esc leaves.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace periodend {

class TAtvezetesekListaForm : public QDialog {
public:
    explicit TAtvezetesekListaForm(QWidget *parent = nullptr);

    // Lists the transfers of the code (every code when empty).
    bool Prepare(const QString &code, const QString &text);
    bool Reload();
    // F2: the voucher of the current row in the voucher browser; the list is read again after.
    void OpenVoucher();

    QLabel *AtvezetesLabel = nullptr;
    QTableWidget *AtvezetesekGrid = nullptr;
    QPushButton *BTN_Bizonylat = nullptr, *BTN_Exit = nullptr;

private:
    QString m_code;
};

// The window, modal.
void ShowPerformedTransfers(const QString &code, const QString &text, QWidget *parent = nullptr);

} // namespace periodend
