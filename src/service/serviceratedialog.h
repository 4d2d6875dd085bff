#pragma once
// The parameters of the exchange-rate check: year, journal (F2: the journal list) and whether
// to correct by the stored rates. PgDn continues, Esc leaves.
#include "service/checks.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class TArFolyamEllForm : public QDialog {
    Q_OBJECT
public:
    explicit TArFolyamEllForm(QWidget *parent = nullptr);

    service::TRateCheckParams params() const { return m_params; }
    QLineEdit *yearEdit() const { return m_year; }
    QLineEdit *journalEdit() const { return m_journal; }
    QLineEdit *journalName() const { return m_name; }
    QCheckBox *repairBox() const { return m_repair; }

    // Leaving the journal field: the journal looked up quietly, its code and name shown.
    void JournalExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_year;
    QLineEdit *m_journal;
    QLineEdit *m_name;
    QCheckBox *m_repair;
    service::TRateCheckParams m_params;
};
