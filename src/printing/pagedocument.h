#pragma once

// Page documents: the pages a list run produces, each a script of drawing commands
// in the page-description language (units of 0.1 mm).

#include <QString>
#include <QStringList>
#include <QList>


class TDocumentPages
{
public:
    int pageCount() const { return int(m_pages.size()); }

private:
    QList<QStringList> m_pages;
};

