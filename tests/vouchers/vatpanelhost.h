#pragma once
// The VAT-lines panel in a dialog stand-in: the panel and one field after it that PgDn moves to.
#include "controls/maskededit.h"
#include "voucherfixture.h"
#include "vouchers/afakep.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vatpanelhost {

inline Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// A dialog stand-in: the panel and one field after it that PgDn moves to.
struct Host : QWidget, TAFAKepHost {
    int year = 2006;
    QDate date = QDate(2006, 9, 1);
    QString number;
    TDevizaRecord rate;
    TNaploRecord journal;
    TAFAKepBuffer buffer;
    TAFAKep *panel = nullptr;
    QLineEdit *after = nullptr;
    int nextPanel = 0;

    Host() { rate.MENNYISEG = 1; }
    void build(int mode, bool inheritVat = false)
    {
        auto *layout = new QVBoxLayout(this);
        panel = new TAFAKep(this, &buffer, mode, inheritVat, this);
        after = new QLineEdit(this);
        after->setObjectName(QStringLiteral("After"));
        layout->addWidget(panel);
        layout->addWidget(after);
        panel->Initialize();
    }
    int VoucherYear() const override { return year; }
    QDate VatDate() const override { return date; }
    QString InvoiceNumber() const override { return number; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    TNaploRecord JournalRecord() const override { return journal; }
    void FocusNextPanel() override
    {
        ++nextPanel;
        after->setFocus();
    }
};

inline TBizonylatAFARecord line(const char *rate, const QString &code = QString(), int type = 0)
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.AFA_SZAZ = m(rate);
    l.AFABEVSOR[0] = code;
    l.AFATIPUS = int16_t(type);
    return l;
}

} // namespace vatpanelhost
