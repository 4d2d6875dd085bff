#include "printing/pagescript.h"

namespace {

struct CommandName {
    const char *name;
    TPageCommand command;
};

constexpr CommandName Commands[] = {
    {"SETFONT", TPageCommand::SetFont},
    {"SETFONTSTYLE", TPageCommand::SetFontStyle},
    {"TEXT", TPageCommand::Text},
    {"MTEXT", TPageCommand::MText},
    {"TEXTAFTER", TPageCommand::TextAfter},
    {"REPLACE", TPageCommand::Replace},
    {"LINE", TPageCommand::Line},
    {"MPLINE", TPageCommand::MPLine},
    {"RECT", TPageCommand::Rect},
    {"ELLIPSE", TPageCommand::Ellipse},
    {"PENSTYLE", TPageCommand::PenStyle},
    {"PENCOLOR", TPageCommand::PenColor},
    {"FONTCOLOR", TPageCommand::FontColor},
    {"BRUSHCOLOR", TPageCommand::BrushColor},
    {"PRINTERCONTROL", TPageCommand::PrinterControl},
};

} // namespace

bool IsAsciiText(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

namespace {

// The command of a name; a name of plain ASCII (every page line the program writes) is
// compared in place, as every line of every page is read here.
TPageCommand commandOfName(QStringView name)
{
    name = name.trimmed();
    if (!IsAsciiText(name))
        return PageCommandFromName(name.toString());
    for (const CommandName &c : Commands)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.command;
    return TPageCommand::None;
}

} // namespace

TPageCommand PageCommandFromName(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    for (const CommandName &c : Commands)
        if (upper == QLatin1String(c.name))
            return c.command;
    return TPageCommand::None;
}

TPageLine ParsePageLine(const QString &line)
{
    TPageLine result;
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return result;
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return result;
    result.command = commandOfName(QStringView(text).left(eq));
    if (result.command != TPageCommand::None)
        result.args = text.mid(eq + 1).trimmed();
    return result;
}

TGraphicArgs::TGraphicArgs(const QString &args)
    : m_args(args), m_rest(QStringView(m_args).trimmed())
{
}

namespace {

// A text of plain digits (every coordinate a page line holds) read in place; anything else (a
// sign, other digits, too many digits) the way QString::toInt reads it.
int toInt(QStringView text, bool *ok)
{
    if (text.isEmpty() || text.size() > 9)
        return text.toInt(ok);
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text.toInt(ok);
        value = value * 10 + (c.unicode() - '0');
    }
    *ok = true;
    return value;
}

} // namespace

int TGraphicArgs::number()
{
    const qsizetype cut = m_rest.indexOf(QLatin1Char(';'));
    if (cut < 0)
        return -1;
    bool ok = false;
    const int value = toInt(m_rest.left(cut).trimmed(), &ok);
    m_rest = m_rest.mid(cut + 1).trimmed();
    return ok ? value : -1;
}

QString TGraphicArgs::rest() const
{
    return m_rest.left(MaxScriptArgumentLength).trimmed().toString();
}

QStringView TGraphicArgs::wordView()
{
    const qsizetype cut = m_rest.indexOf(QLatin1Char(';'));
    if (cut < 0)
        return QStringView();
    const QStringView taken = m_rest.left(cut).trimmed();
    m_rest = m_rest.mid(cut + 1).trimmed();
    return taken;
}

int ParseScriptNumber(const QString &text, int def)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

QStringList SplitScriptArgs(const QString &args, int count)
{
    QStringList parts;
    QString rest = args;
    while (parts.size() + 1 < count) {
        const int cut = rest.indexOf(QLatin1Char(';'));
        if (cut < 0)
            break;
        parts << rest.left(cut).trimmed();
        rest = rest.mid(cut + 1);
    }
    parts << rest;
    return parts;
}

int ParseScriptColor(const QString &arg)
{
    QString text = arg.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    text = text.trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = int(text.mid(1).toUInt(&ok, 16));
    else
        value = text.toInt(&ok);
    return ok ? value : 1;
}

unsigned ParseFontStyles(const QString &text)
{
    const QString upper = text.toUpper();
    unsigned styles = 0;
    if (upper.contains(QLatin1String("BOLD")))
        styles |= fsBold;
    if (upper.contains(QLatin1String("ITALIC")))
        styles |= fsItalic;
    if (upper.contains(QLatin1String("UNDERLINE")))
        styles |= fsUnderline;
    if (upper.contains(QLatin1String("STRIKEOUT")))
        styles |= fsStrikeOut;
    return styles;
}

bool HasNormalStyle(const QString &text)
{
    return text.toUpper().contains(QLatin1String("NORMAL"));
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

namespace {

// Every `search` in `line` replaced, the result cut at `limit` characters; what lies beyond
// the limit is never built.
void replaceWithin(QString &line, const QString &search, const QString &replacement, qsizetype limit)
{
    if (ReplacedLength(line, search, replacement.size(), limit) <= limit) {
        line.replace(search, replacement);
        return;
    }
    QString out;
    out.reserve(limit);
    qsizetype from = 0;
    while (out.size() < limit) {
        const qsizetype at = line.indexOf(search, from);
        if (at < 0) {
            out += QStringView(line).mid(from, limit - out.size());
            break;
        }
        out += QStringView(line).mid(from, qMin(at - from, limit - out.size()));
        out += QStringView(replacement).left(limit - out.size());
        from = at + search.size();
    }
    line = out;
}

} // namespace

qsizetype ReplacedLength(const QString &text, const QString &search, qsizetype replacementSize, qsizetype limit)
{
    qsizetype length = text.size();
    if (search.isEmpty())
        return length;
    const qsizetype growth = replacementSize - search.size();
    for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, at + search.size())) {
        length += growth;
        // Growing, the length only passes the limit more; shrinking, it may come back under.
        if (growth > 0 && length > limit)
            return limit + 1;
    }
    return length > limit ? limit + 1 : length;
}

QStringList ApplyReplaceCommands(const QStringList &page)
{
    QStringList work = page;
    for (int i = 0; i < work.size(); ++i) {
        // Only a line whose name starts with R can be a REPLACE: the others are not read.
        const QStringView start = QStringView(work.at(i)).trimmed().left(1);
        if (start.size() == 1 && start[0].unicode() < 0x80 && start[0] != QLatin1Char('R') && start[0] != QLatin1Char('r'))
            continue;
        const TPageLine line = ParsePageLine(work.at(i));
        if (line.command != TPageCommand::Replace)
            continue;
        const int first = line.args.indexOf(QLatin1Char(';'));
        const int second = first < 0 ? -1 : line.args.indexOf(QLatin1Char(';'), first + 1);
        if (second < 0)
            continue;
        const bool all = line.args.left(first).trimmed().toUpper() == QLatin1String("ALL");
        const QString search = line.args.mid(first + 1, second - first - 1).trimmed().toUpper();
        const QString replacement = line.args.mid(second + 1);
        if (search.isEmpty())
            continue;
        for (int j = i + 1; j < work.size(); ++j) {
            if (!work.at(j).contains(search))
                continue;
            replaceWithin(work[j], search, replacement, ReplacedLineLimit);
            if (!all)
                break;
        }
    }
    return work;
}
