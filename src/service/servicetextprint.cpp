/*
 * Cuts a list of text lines into pages of drawing commands. SimpleTextPages places the lines and
 * tracks the page being filled; completePage then puts the fonts, heading and date around each
 * page that is kept. No state outlives a call, and an empty list gives no pages.
 */
#include "service/servicetextprint.h"

#include "shell/conversions.h"

namespace service {

namespace {

constexpr int LinesPerPage = 57;

QStringList completePage(QStringList page, int number, const TSimpleTextPageInfo &info)
{
    page.prepend(QStringLiteral("setfont=Times New Roman;9;Normal"));
    const QString tax = info.taxNumber.mid(0, 8) + u'-' + info.taxNumber.mid(8, 1) + u'-' + info.taxNumber.mid(9, 2);
    // The cut at 48 also counts the 18 characters of the command's prefix, so at most 30
    // characters of the company name remain.
    page << QStringLiteral(";SimpleText Lista-nyomtató") << QStringLiteral("setfont=Times New Roman;14;Bold")
         << QStringLiteral("text=1050;  70;Center;") + info.caption << QStringLiteral("setfont=Arial;12;Normal")
         << QStringLiteral("text=1800; 150;Left;%1. oldal").arg(number) << QStringLiteral("setfont=Arial;10;Normal")
         << QStringLiteral("text=40;230;Left;Cégnév:") << (QStringLiteral("text=250;230;Left;") + info.companyName).left(48)
         << QStringLiteral("text=40;270;Left;Adószám:") << QStringLiteral("text=250;270;Left;") + tax
         << QStringLiteral("setfont=Times New Roman;10;Normal");
    if (info.datumozo != 1) {
        const QDate date = info.datumozo != 0 && info.listaDatum.isValid() ? info.listaDatum : info.today;
        page << QStringLiteral("text=1600;2830;Left;Készült:") << QStringLiteral("text=2058;2830;Right;") + DateToDottedText(date);
    }
    return page;
}

} // namespace

QList<QStringList> SimpleTextPages(const QStringList &Lines, const TSimpleTextPageInfo &Info)
{
    QList<QStringList> pages;
    QStringList page;
    int number = 1, counter = 0;
    bool hasText = false;
    for (int i = 0; i < Lines.size(); ++i) {
        page << QStringLiteral("Text=  40;%1;Normal;").arg(400 + 40 * counter) + Lines[i];
        hasText = hasText || !Lines[i].trimmed().isEmpty();
        ++counter;
        // Tested before completePage adds its commands, so the 57 counts text lines only: heights
        // 400 to 400 + 40 * 56 = 2640, above the date line at 2830.
        if (page.size() == LinesPerPage || i == Lines.size() - 1) {
            // The number advances only for a kept page, so a dropped one leaves no gap.
            if (hasText) pages << completePage(page, number++, Info);
            page.clear();
            counter = 0;
            hasText = false;
        }
    }
    return pages;
}

} // namespace service
