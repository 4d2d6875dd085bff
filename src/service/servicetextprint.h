#pragma once
// The pages of a result window's text in the page-description language: 57 lines a page from
// height 400, a page of blank lines only dropped, each page with the window's caption, its
// number, the company's name and tax number and the date line of the lists.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace service {

struct TSimpleTextPageInfo {
    QString caption;
    QString companyName;
    QString taxNumber;      // 11 digits, printed as 12345678-9-01
    int datumozo = 0;       // 0 today, 1 no date line, other the fixed list date
    QDate listaDatum;
    QDate today;
};

QList<QStringList> SimpleTextPages(const QStringList &Lines, const TSimpleTextPageInfo &Info);

} // namespace service
