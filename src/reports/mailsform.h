#pragma once
// The letters dialog: the template of the letter run and the partners it goes to, chosen from
// the partners of the analytics (balance confirmation and dunning letters, or late-interest
// letters for the partners with a late item). "Szerkeszt [F4]" opens the template in the
// editor; "Listázás [PgDn]" marks the chosen partners in the table's row selection.
#include "reports/letters.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace reports {

class TMailsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMailsForm(QWidget *parent = nullptr);

    // Kind 0: balance confirmation and dunning letters; kind 1: late-interest letters. Lists the
    // templates of the kind in `folder` (the data root's "Levelek" when empty).
    void SetLetterKind(int kind, const QString &folder = QString());
    // Lists the partners of the source's table a letter of the kind may go to.
    void LoadPartnerList(const TLetterSource &source);
    // The chosen template's full path; empty without a template.
    QString GetTemplateFile() const;
    // The table rows of the chosen partners, in table order.
    QVector<int> SelectedRows() const;

    QListWidget *LBoxPartners;
    QComboBox *CBoxRTFs;
    QPushButton *AllButton, *NoneButton, *InvertButton, *EditButton, *ListButton, *ExitButton;

private:
    void edit();
    void list();

    int m_kind = LetterBalance;
    QString m_folder;
    QVector<int> m_rows;
    TTolvarMemoryDataTable *m_table = nullptr;
};

} // namespace reports
