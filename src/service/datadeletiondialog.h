#pragma once
// The data-deletion dialog of the service: the mode (nothing, the checked groups taken over
// from the template, the whole books, or the economic events deleted for good) and the
// groups. F8 runs the chosen mode (see datadeletion.h) and closes the dialog; Esc leaves.
#include "service/datadeletion.h"

#include <QDialog>

class QListWidget;
class QRadioButton;
class TDGear;

class TExclusiveAdatTorlesDlg : public QDialog {
    Q_OBJECT
public:
    TExclusiveAdatTorlesDlg(TDGear &Gear, QWidget *parent = nullptr);

    service::TDeletionRequest request() const;
    // F8: runs the chosen mode, shows how it ended and closes the dialog.
    void Delete();

    QRadioButton *modeButton(service::TDeletionMode mode) const;
    QListWidget *companyList() const { return m_company; }
    QListWidget *commonList() const { return m_common; }
    QListWidget *permanentList() const { return m_permanent; }
    const service::TDeletionResult &result() const { return m_result; }

private:
    TDGear &m_gear;
    QRadioButton *m_none, *m_custom, *m_full, *m_permanentMode;
    QListWidget *m_company, *m_common, *m_permanent;
    service::TDeletionResult m_result;
};
