#pragma once
// Reading a written .xlsx back in a test: its parts through unzip, the cells of a sheet (value
// as text: number, text or "=formula", and the index of the cell format) and the number format
// code of a cell format.
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace xlsxread {

inline QString part(const QString &xlsx, const QString &name)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString unescape(QString s)
{
    return s.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

struct Cell {
    QString value;    // number, text or "=formula"
    int style = 0;    // index of the cell format
    QString cached;   // a formula's stored result (empty when none was stored)
};

// The cells of a sheet by address.
inline QMap<QString, Cell> cells(const QString &sheetXml)
{
    QMap<QString, Cell> out;
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)"));
    static const QRegularExpression style(QStringLiteral("s=\"([0-9]+)\""));
    static const QRegularExpression text(QStringLiteral("<t[^>]*>(.*?)</t>"));
    static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
    static const QRegularExpression formula(QStringLiteral("<f>(.*?)</f>"));
    for (auto it = cell.globalMatch(sheetXml); it.hasNext();) {
        const auto m = it.next();
        Cell c;
        c.style = style.match(m.captured(2)).captured(1).toInt();
        const QString body = m.captured(4);
        if (const auto f = formula.match(body); f.hasMatch()) {
            c.value = u'=' + unescape(f.captured(1));
            c.cached = value.match(body).captured(1);
        }
        else if (const auto t = text.match(body); t.hasMatch()) c.value = unescape(t.captured(1));
        else c.value = value.match(body).captured(1);
        out.insert(m.captured(1), c);
    }
    return out;
}

// The number format code of cell format `style` ("@" for text, empty for the general format).
inline QString numberFormat(const QString &stylesXml, int style)
{
    static const QRegularExpression xf(QStringLiteral("<cellXfs[^>]*>(.*?)</cellXfs>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression each(QStringLiteral("<xf [^>]*numFmtId=\"([0-9]+)\""));
    QList<int> ids;
    for (auto it = each.globalMatch(xf.match(stylesXml).captured(1)); it.hasNext();) ids << it.next().captured(1).toInt();
    const int id = ids.value(style);
    if (id == 49) return QStringLiteral("@");
    const QRegularExpression fmt(QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id));
    return unescape(fmt.match(stylesXml).captured(1));
}

// The row of a sheet as "A=..|B=..|..." for the columns given, for comparing whole rows.
inline QString row(const QMap<QString, Cell> &c, int number, const QString &columns)
{
    QStringList out;
    for (const QChar col : columns) out << c.value(col + QString::number(number)).value;
    return out.join(u'|');
}

} // namespace xlsxread
