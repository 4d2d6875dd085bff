#include "printing/pagescript.h"

#include "printing/textfinder.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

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
    {"IMAGE", TPageCommand::Image},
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

namespace {

// The REPLACE lines of a page read so far, applied to each later line as it is reached.
//
// Each line is rewritten by the REPLACE lines before it in their order, each seeing what the
// earlier ones made of the line; a FIRST one is spent on the first line that holds its text
// then. That is the same as running each REPLACE over the rest of the page in turn, but the
// lines are walked once: the search texts a line holds are found in one walk over it
// (TTextFinder), and only the REPLACE lines of those texts are looked at. After a change the
// line is walked again for the REPLACE lines after the one that changed it. So a page costs
// its length (times the log of its REPLACE lines) plus a walk of a line for each change a
// REPLACE line really makes in it; a REPLACE line that puts its text back unchanged costs
// nothing more.
class ReplaceLines {
public:
    void add(const QString &search, const QString &replacement, bool all);
    void rewrite(QString &line);
    bool isEmpty() const { return m_commands.empty(); }

private:
    struct Command {
        int text;   // number of the search text in m_finder
        QString replacement;
        bool all;
        bool same;  // the replacement is the search text itself
    };
    // The REPLACE lines of one search text, in page order.
    struct TextUse {
        // Those that may change a line or are spent on one (every one but ALL with the same
        // text), with `alive` leading past the spent FIRST ones: alive[k] == k while the k-th
        // is unspent, otherwise a position further on (followed to its end, shortened on the
        // way).
        std::vector<int> commands;
        std::vector<int> alive;
        // ALL lines that put the search text back as it was: they change only a line over
        // ReplacedLineLimit characters, which they cut.
        std::vector<int> sameAll;
    };
    // The first unspent REPLACE line of `use` after the command `after`; -1 when none.
    int nextCommand(TextUse &use, int after);

    std::vector<Command> m_commands;
    std::vector<TextUse> m_uses;   // per search text
    QHash<QString, int> m_textNumbers;
    TTextFinder m_finder;
    // Kept from line to line: the texts a walk found and the REPLACE lines that hold them.
    std::vector<int> m_found;
    using Candidate = std::pair<int, int>;   // command, search text
    std::vector<Candidate> m_queue;
};

void ReplaceLines::add(const QString &search, const QString &replacement, bool all)
{
    auto it = m_textNumbers.constFind(search);
    if (it == m_textNumbers.constEnd()) {
        it = m_textNumbers.insert(search, m_finder.add(search));
        m_uses.emplace_back();
    }
    const int number = int(m_commands.size());
    const bool same = replacement == search;
    m_commands.push_back({it.value(), replacement, all, same});
    TextUse &use = m_uses[size_t(it.value())];
    if (same && all) {
        use.sameAll.push_back(number);
        return;
    }
    use.alive.push_back(int(use.commands.size()));
    use.commands.push_back(number);
}

int ReplaceLines::nextCommand(TextUse &use, int after)
{
    const auto from = std::upper_bound(use.commands.begin(), use.commands.end(), after);
    int k = int(from - use.commands.begin());
    const int end = int(use.commands.size());
    int at = k;
    while (at < end && use.alive[size_t(at)] != at) at = use.alive[size_t(at)];
    while (k < at) {   // shorten the way for the next look
        const int next = use.alive[size_t(k)];
        use.alive[size_t(k)] = at;
        k = next;
    }
    return at < end ? use.commands[size_t(at)] : -1;
}

void ReplaceLines::rewrite(QString &line)
{
    // The REPLACE lines whose text the line holds, earliest first.
    std::vector<Candidate> &queue = m_queue;
    const auto later = std::greater<Candidate>();
    int after = -1;
    bool walk = true;
    for (;;) {
        if (walk) {
            walk = false;
            m_found.clear();
            m_finder.find(line, m_found);
            queue.clear();
            for (const int text : m_found) {
                TextUse &use = m_uses[size_t(text)];
                const int next = nextCommand(use, after);
                if (next >= 0) queue.emplace_back(next, text);
                if (line.size() > ReplacedLineLimit) {
                    const auto same = std::upper_bound(use.sameAll.begin(), use.sameAll.end(), after);
                    if (same != use.sameAll.end()) queue.emplace_back(*same, text);
                }
            }
            std::make_heap(queue.begin(), queue.end(), later);
        }
        if (queue.empty()) return;
        std::pop_heap(queue.begin(), queue.end(), later);
        const auto [number, text] = queue.back();
        queue.pop_back();
        after = number;
        Command &command = m_commands[size_t(number)];
        TextUse &use = m_uses[size_t(text)];
        if (!command.all) {   // spent on this line
            const auto at = std::lower_bound(use.commands.begin(), use.commands.end(), number) - use.commands.begin();
            use.alive[size_t(at)] = int(at) + 1;
        }
        if (!command.same || line.size() > ReplacedLineLimit) {
            replaceWithin(line, m_finder.text(text), command.replacement, ReplacedLineLimit);
            walk = true;
            continue;
        }
        // Putting the text back changes nothing: the line still holds the same texts, and this
        // text's next REPLACE line is the next to look at.
        const int next = nextCommand(use, after);
        if (next >= 0) {
            queue.emplace_back(next, text);
            std::push_heap(queue.begin(), queue.end(), later);
        }
    }
}

} // namespace

QStringList ApplyReplaceCommands(const QStringList &page)
{
    QStringList work = page;
    ReplaceLines replaces;
    for (int i = 0; i < work.size(); ++i) {
        // Each line as the REPLACE lines before it leave it (a REPLACE line included).
        if (!replaces.isEmpty()) replaces.rewrite(work[i]);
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
        if (!search.isEmpty())
            replaces.add(search, line.args.mid(second + 1), all);
    }
    return work;
}
