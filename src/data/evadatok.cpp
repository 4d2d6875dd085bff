/*
 * Reads the rows of the VAT return from an indented text file into a tree, and answers questions
 * about VAT rates, VAT type codes and regimes by year or date. LoadVatRowTree parses and sorts the
 * file, keeps the row set of one year and regime, and moves the lines that begin with a known key
 * out of the tree into a TAFASorokRec. LoadVatRows does the same into a hidden tree, which the
 * GetVatRow... lookups then search, so it has to run before them. Rates are loaded at the first
 * need and kept, while IsEuVatRegime depends on what SetCompanyVatRules stored last.
 */
#include "data/evadatok.h"
#include "platform/userfile.h"

#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "platform/codepage.h"
#include "shell/appcontext.h"
#include "shell/messages.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

const char *const kRowFileFolder = "Dat000K/";
const char *const kRowFileName = "AFABevallasok.txt";

// Keys in the order they are tested, so "E:" is never taken for "EUPARTNER:" and "FIZ:" never
// for "F:" (a key matches only as the beginning of the text).
const char *const kKeys[] = { "F:", "B:", "K:", "O:", "E:", "AFA_L:", "AFA_M:", "AFA_S:", "FIZ:", "LEV:",
                              "EUPARTNER:", "CSOKKTETEL:", "ATVKOVTETEL:", "AOSSZ:", "TADOMERT:",
                              "DOHALAP:", "DOHAFANELK:", "AFASZAZ:", "SOROKSZAZ:", "EU0460:", "EU0461:",
                              "EU0460K:", "EU0461K:" };

// Maps a key of kKeys to its text field. AFASZAZ: and SOROKSZAZ: are lists and give nullptr here;
// LoadVatRowTree handles them itself and dereferences the result for the others unchecked, so a
// new text key needs a line here as well as in kKeys.
QString *fieldOf(TAFASorokRec &r, const QString &key)
{
    if (key == u"F:") return &r.F;
    if (key == u"B:") return &r.B;
    if (key == u"K:") return &r.K;
    if (key == u"O:") return &r.O;
    if (key == u"E:") return &r.E;
    if (key == u"FIZ:") return &r.FIZ;
    if (key == u"LEV:") return &r.LEV;
    if (key == u"EUPARTNER:") return &r.EUPARTNER;
    if (key == u"AFA_L:") return &r.AFA_L;
    if (key == u"AFA_M:") return &r.AFA_M;
    if (key == u"AFA_S:") return &r.AFA_S;
    if (key == u"CSOKKTETEL:") return &r.CSOKKTETEL;
    if (key == u"ATVKOVTETEL:") return &r.ATVKOVTETEL;
    if (key == u"DOHALAP:") return &r.DOHALAP;
    if (key == u"DOHAFANELK:") return &r.DOHAFANELK;
    if (key == u"AOSSZ:") return &r.AOSSZ;
    if (key == u"TADOMERT:") return &r.TADOMERT;
    if (key == u"EU0460:") return &r.EU0460;
    if (key == u"EU0461:") return &r.EU0461;
    if (key == u"EU0460K:") return &r.EU0460K;
    if (key == u"EU0461K:") return &r.EU0461K;
    return nullptr;
}

// Pieces that are not integers are dropped, not kept as 0: "25|x|5" gives two entries, 25 and 5,
// so later entries move forward.
QList<int> parseIntegerList(const QString &value)
{
    QList<int> out;
    for (const QString &piece : value.split(u'|')) {
        bool ok = false;
        int n = piece.trimmed().toInt(&ok);
        if (ok) out.append(n);
    }
    return out;
}

// Gives exactly `count` entries: missing ones become empty texts and extra ones are cut. With
// count 3, "01|02" gives "01", "02" and "".
QStringList parseTextList(const QString &value, int count)
{
    QStringList pieces = value.split(u'|');
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(i < pieces.size() ? pieces[i] : QString());
    return out;
}

int positionIn(const std::vector<std::unique_ptr<VatRowNode>> &list, const VatRowNode *node)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node) return int(i);
    return -1;
}

// A top-level node has no parent to hold its siblings, so the tree is needed to reach the list of
// roots. Gives nullptr for the last node of a list.
VatRowNode *nextSiblingOf(VatRowNode *node, const VatRowTree &tree)
{
    const auto &list = node->parent ? node->parent->children : tree.roots();
    const int i = positionIn(list, node);
    return i >= 0 && i + 1 < int(list.size()) ? list[i + 1].get() : nullptr;
}

} // namespace

// The text before the first dot, or the whole text when there is none: "45. abc" gives "45".
// Nothing is trimmed, so a space before the dot stays in the key.
QString VatRowNode::key() const
{
    int dot = text.indexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

void VatRowTree::clear()
{
    m_roots.clear();
    // Both point into the nodes just destroyed, so they have to be reset together with them.
    selected = cursor = nullptr;
}

// Each leading tab or space counts as one level. A line may be at most one level deeper than the
// line before it: after a line of level 1, level 2 makes a child and level 3 is refused. On
// failure the nodes read up to then stay in the tree.
bool VatRowTree::parse(const QStringList &lines, QString *error)
{
    clear();
    // The last node of each level on the way from the top to the previous node.
    std::vector<VatRowNode *> path;
    for (const QString &line : lines) {
        int level = 0;
        while (level < line.size() && (line[level] == u'\t' || line[level] == u' ')) ++level;
        auto node = std::make_unique<VatRowNode>();
        node->text = line.mid(level);
        if (path.empty()) {
            level = 0;  // the first line is a top-level node whatever its indentation
        } else if (level > int(path.size())) {
            if (error) *error = QStringLiteral("Invalid level (%1) for item \"%2\"").arg(level).arg(node->text);
            return false;
        }
        // Cuts the path back to the ancestors of the new node, so its last entry is the parent.
        // After a node of level 2 the path holds three nodes; a line of level 1 leaves one, the
        // root.
        path.resize(size_t(level));
        // Taken before the move below, which leaves `node` empty; the path needs the pointer
        // afterwards.
        VatRowNode *raw = node.get();
        node->parent = level > 0 ? path.back() : nullptr;
        if (node->parent) node->parent->children.push_back(std::move(node));
        else m_roots.push_back(std::move(node));
        path.push_back(raw);
    }
    return true;
}

// Sorts the siblings of every level by Hungarian collation; siblings that compare equal keep their
// order in the file. Only the owning pointers move, so parent, selected and cursor remain valid.
void VatRowTree::sortAll()
{
    QCollator coll{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    // A lambda cannot name itself, so it receives itself as `self` to go down into the children.
    auto sortList = [&](auto &self, std::vector<std::unique_ptr<VatRowNode>> &list) -> void {
        std::stable_sort(list.begin(), list.end(),
                         [&](const auto &a, const auto &b) { return coll.compare(a->text, b->text) < 0; });
        for (auto &n : list) self(self, n->children);
    };
    sortList(sortList, m_roots);
}

// Goes to the first child, else to the next sibling of the node or of its nearest ancestor that
// has one. Gives nullptr after the last node of the tree.
VatRowNode *VatRowTree::nextPreOrder(VatRowNode *node, const VatRowTree &tree)
{
    if (!node) return nullptr;
    if (!node->children.empty()) return node->children.front().get();
    for (VatRowNode *n = node; n; n = n->parent)
        if (VatRowNode *s = nextSiblingOf(n, tree)) return s;
    return nullptr;
}

// Destroys the node with its whole subtree and returns the node at which a pre-order walk
// continues. The node must belong to this tree, because its position in the list is used
// unchecked. The successor is found first, while the node's parent and siblings can still be
// reached through it.
VatRowNode *VatRowTree::removeNode(VatRowNode *node)
{
    // The node that takes its place in pre-order is the one after its subtree.
    VatRowNode *after = nullptr;
    for (VatRowNode *n = node; n && !after; n = n->parent) after = nextSiblingOf(n, *this);
    if (selected == node) selected = nullptr;
    if (cursor == node) cursor = nullptr;
    auto &list = node->parent ? node->parent->children : m_roots;
    list.erase(list.begin() + positionIn(list, node));
    return after;
}

TEvAdatok::TEvAdatok() = default;
TEvAdatok::~TEvAdatok() = default;

QString TEvAdatok::RowFilePath() const
{
    return DataRootPath() + QLatin1String(kRowFileFolder) + QLatin1String(kRowFileName);
}

// Year 0 loads the whole file unfiltered: the key lines stay in the tree, RowRec stays empty and
// SelectKey is ignored. Otherwise only the roots of the chosen row set remain, and none remain
// when no set fits.
void TEvAdatok::LoadVatRowTree(VatRowTree *Tree, int Year, const QString &SelectKey, bool EuRows, TAFASorokRec &RowRec)
{
    // Emptied before any early return, so a failed load does not leave the values of an earlier
    // year with the caller.
    RowRec = TAFASorokRec();
    if (!Tree) return;
    Tree->clear();
    const QString detail = QStringLiteral("(") + QLatin1String(kRowFileFolder) + QLatin1String(kRowFileName) + u')';
    QByteArray bytes;
    // A file of the data root: a link in its place is not read through (another user of the
    // root could make it lead to rows of his own).
    mv::UserFileOptions noLink;
    noLink.refuseLinks = true;
    const mv::UserFileResult read = mv::readUserFile(RowFilePath(), &bytes, noLink);
    if (!read.ok) {
        ShowMessageNo(read.found == mv::EntryKind::Missing ? 9006 : 9007,
                      read.found == mv::EntryKind::Missing ? detail : QStringLiteral("(%1)").arg(read.error));
        return;
    }
    const QString content = mv::decodeDetected(bytes);
    // "\r\n" stands first among the alternatives so that it counts as one break; taken as two, it
    // would put an empty line, and so an empty root, after each row.
    QStringList lines = content.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QString error;
    const bool parsed = Tree->parse(lines, &error);
    // Also runs after a failed parse: the caller then gets message 9007 and the sorted nodes read
    // before the bad line, with no filtering by year.
    Tree->sortAll();
    if (!parsed) {
        ShowMessageNo(9007, detail);
        return;
    }
    if (Tree->isEmpty() || Year == 0) return;

    const QString yearText = QString::number(Year).rightJustified(4, u'0');
    // keepRowSet holds this by reference, so setting it to true in the fallback below also changes
    // which roots the later filter keeps.
    bool wantEu = EuRows;
    auto keepRowSet = [&](const QString &text, const QString &y) {
        const bool eu = text.contains(QStringLiteral("Uniós"));
        return text.trimmed().startsWith(y) && eu == wantEu;
    };
    // Years after those the file covers follow the latest earlier row set of the same regime.
    QString wanted = yearText;
    bool any = std::any_of(Tree->roots().begin(), Tree->roots().end(),
                           [&](const auto &n) { return keepRowSet(n->text, yearText); });
    if (!any && Year > 2004) {
        // Every year after 2004 is under the EU rules.
        wantEu = true;
        // The latest year from 2004 up to Year with an EU row set wins. With EU sets for 2004 and
        // 2006, the year 2010 takes 2006 and the year 2005 takes 2004. When none is found,
        // `wanted` stays the asked year and the filter empties the tree.
        int best = 0;
        for (const auto &n : Tree->roots()) {
            const int y = n->text.trimmed().left(4).toInt();
            if (y >= 2004 && y <= Year && y > best && n->text.contains(QStringLiteral("Uniós"))) best = y;
        }
        if (best) wanted = QString::number(best);
    }
    // removeNode shifts the list, so the scan starts again at the first root after each removal;
    // roots already accepted are simply accepted again.
    for (size_t i = 0; i < Tree->roots().size();) {
        if (keepRowSet(Tree->roots()[i]->text, wanted)) { ++i; continue; }
        Tree->removeNode(Tree->roots()[i].get());
        i = 0;
    }

    // Key lines are data, not rows, so each is taken out of the tree once read. removeNode returns
    // the node after the whole subtree, so lines indented under a key line disappear unread. When
    // a key occurs twice, the later value in tree order replaces the earlier one.
    for (VatRowNode *n = Tree->first(); n;) {
        const char *matched = nullptr;
        for (const char *k : kKeys)
            if (n->text.startsWith(QLatin1String(k))) { matched = k; break; }
        if (!matched) { n = VatRowTree::nextPreOrder(n, *Tree); continue; }
        const QString key = QLatin1String(matched);
        const QString value = n->text.mid(key.size()).left(255);
        // The length of SOROKSZAZ follows the number of rates already read, so AFASZAZ: has to
        // come first. Between siblings sortAll sees to that. With "AFASZAZ:25|15|5",
        // "SOROKSZAZ:01|02" gives three entries, the last one empty.
        if (key == u"AFASZAZ:") RowRec.AFASZAZ = parseIntegerList(value);
        else if (key == u"SOROKSZAZ:") RowRec.SOROKSZAZ = parseTextList(value, RowRec.AFASZAZ.size());
        else *fieldOf(RowRec, key) = value;
        n = Tree->removeNode(n);
    }

    // Done after the key lines are gone, so the selection cannot point at a removed node. Only the
    // first two characters of a row are compared, so a longer SelectKey finds nothing.
    if (!SelectKey.isEmpty())
        for (VatRowNode *n = Tree->first(); n; n = VatRowTree::nextPreOrder(n, *Tree))
            if (n->text.left(2) == SelectKey) { Tree->selected = n; break; }
}

void TEvAdatok::LoadVatRows(int Year, bool EuRows, TAFASorokRec &RowRec)
{
    if (!m_hidden) m_hidden = std::make_unique<VatRowTree>();
    else m_hidden->clear();
    LoadVatRowTree(m_hidden.get(), Year, QString(), EuRows, RowRec);
}

void TEvAdatok::FreeVatRows() { m_hidden.reset(); }

// The year argument is ignored: the answer comes from the rows of the last LoadVatRows. Text
// becomes "!none!" when nothing is loaded or no row has exactly this key.
void TEvAdatok::GetVatRowText(int, const QString &Key, QString &Text) const
{
    Text = QStringLiteral("!none!");
    if (!m_hidden) return;
    for (VatRowNode *n = m_hidden->first(); n; n = VatRowTree::nextPreOrder(n, *m_hidden))
        if (n->key() == Key) { Text = n->text; return; }
}

// The search ends at the first row with this key; if that is a top-level row, Text stays "!none!",
// just as when the key is not found.
void TEvAdatok::GetVatRowParentText(int, const QString &Key, QString &Text) const
{
    Text = QStringLiteral("!none!");
    if (!m_hidden) return;
    for (VatRowNode *n = m_hidden->first(); n; n = VatRowTree::nextPreOrder(n, *m_hidden))
        if (n->key() == Key) {
            if (n->parent) Text = n->parent->text;
            return;
        }
}

// Starts at the first child of the first root, passing over the root itself, which carries the
// name of the row set. Sets the cursor from which NextVatRow goes on, so it has to be called
// first.
bool TEvAdatok::FirstVatRow(VatRowTree *Tree, QString &Text)
{
    if (!Tree || Tree->isEmpty()) return false;
    Tree->cursor = Tree->first();
    if (Tree->cursor->children.empty()) return false;
    Tree->cursor = Tree->cursor->children.front().get();
    Text = Tree->cursor->text;
    return true;
}

// When there is no further row, the cursor and Text stay as they were and the result is false.
bool TEvAdatok::NextVatRow(VatRowTree *Tree, QString &Text)
{
    if (!Tree || !Tree->cursor) return false;
    VatRowNode *c = Tree->cursor;
    VatRowNode *next = nullptr;
    if (!c->children.empty()) next = c->children.front().get();
    else if (VatRowNode *s = nextSiblingOf(c, *Tree)) next = s;
    else if (c->parent) next = nextSiblingOf(c->parent, *Tree);  // climbs one level only
    if (!next) return false;
    Tree->cursor = next;
    Text = next->text;
    return true;
}

// Each line of the file is "date;high;middle;low" with an ISO date. Empty lines, lines starting
// with "#", lines of fewer than four fields and lines with an invalid date are skipped. One usable
// line is enough to replace the whole built-in table, so the file must also list the earlier
// periods: dates before its first one get a default Money().
void TEvAdatok::LoadRateTable()
{
    m_rates.clear();
    QByteArray bytes;
    // Read as the row file is: a link in its place is not read through.
    mv::UserFileOptions noLink;
    noLink.refuseLinks = true;
    const mv::UserFileResult read =
        mv::readUserFile(DataRootPath() + QLatin1String(kRowFileFolder) + QStringLiteral("AFAKulcsok.txt"), &bytes, noLink);
    // A missing table leaves the built-in rates; anything else in its place is said.
    if (!read.ok && read.found != mv::EntryKind::Missing) ShowMessageNo(9007, QStringLiteral("(%1)").arg(read.error));
    if (read.ok) {
        const QStringList lines = mv::decodeDetected(bytes).split(u'\n');
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const QStringList p = line.split(u';');
            if (p.size() < 4) continue;
            RatePeriod r{QDate::fromString(p[0].trimmed(), Qt::ISODate), p[1].toInt(), p[2].toInt(), p[3].toInt()};
            if (r.from.isValid()) m_rates.append(r);
        }
    }
    if (m_rates.isEmpty()) {
        // Hungarian rates from 2004 on (the 2003 rules are fixed by year). From 2006-09-01 to
        // 2009-06-30 there was no middle rate: what it had covered carried the high rate.
        m_rates = { {QDate(2004, 1, 1), 25, 15, 5}, {QDate(2006, 1, 1), 20, 15, 5}, {QDate(2006, 9, 1), 20, 20, 5},
                    {QDate(2009, 7, 1), 25, 18, 5}, {QDate(2012, 1, 1), 27, 18, 5} };
    }
    // GetVatRateOn takes the last period that begins on or before the date, which is right only in
    // ascending order; the lines of the file may come in any order.
    std::sort(m_rates.begin(), m_rates.end(), [](const RatePeriod &a, const RatePeriod &b) { return a.from < b.from; });
    // Set even when the file could not be read, so the lookups that follow use the built-in rates
    // without reading the file and showing the message again.
    m_ratesLoaded = true;
}

void TEvAdatok::ensureRates() const
{
    if (!m_ratesLoaded) const_cast<TEvAdatok *>(this)->LoadRateTable();
}

// Class L gives the high rate, M the middle one and any other letter the low one, in either case.
// With the built-in table, M on 2009-03-15 falls in the period from 2006-09-01 and gives 20. An
// invalid date has year 0 and so gets a default Money().
Money TEvAdatok::GetVatRateOn(const QDate &Date, QChar RateClass) const
{
    const QChar c = RateClass.toUpper();
    if (Date.year() == 2003) return Money::fromInt(c == u'L' ? 25 : c == u'M' ? 12 : 0);
    if (Date.year() < 2003) return Money();
    ensureRates();
    const RatePeriod *found = nullptr;
    for (const RatePeriod &r : m_rates)
        if (r.from <= Date) found = &r;
    if (!found) return Money();
    return Money::fromInt(c == u'L' ? found->high : c == u'M' ? found->middle : found->low);
}

// A year in which the rates changed is represented by its last day, except 2004, which uses its
// first. With the built-in table, M for 2006 gives 20, although 15 applied until the end of
// August.
Money TEvAdatok::GetVatRate(int Year, QChar RateClass) const
{
    if (Year == 2004) return GetVatRateOn(QDate(2004, 1, 1), RateClass);
    return GetVatRateOn(QDate(Year, 12, 31), RateClass);
}

namespace {
// After 2004 every year follows the rules of 2004 under the EU regime.
enum class Regime { None, Y2003, Y2004, Y2004Eu };
// The `eu` flag decides only for 2004; for any other year the caller's value makes no difference.
Regime regimeOf(int year, bool eu)
{
    if (year == 2003) return Regime::Y2003;
    if (year == 2004) return eu ? Regime::Y2004Eu : Regime::Y2004;
    if (year > 2004) return Regime::Y2004Eu;
    return Regime::None;
}
} // namespace

void TEvAdatok::GetPartialDeductionRow(int Year, QString &Row) const
{
    Row = Year >= 2003 ? QStringLiteral("90") : QString();
}

// 0 means that the year has no such type; findVatType refuses code 0, so ReadApportionVatType then
// gives a cleared record.
int TEvAdatok::ApportionVatTypeCode(int Year, bool EuRegime, bool Second) const
{
    switch (regimeOf(Year, EuRegime)) {
    case Regime::Y2004: return Second ? 231 : 230;
    case Regime::Y2004Eu: return Second ? 631 : 630;
    default: return 0;
    }
}

int TEvAdatok::ShopAverageReadVatTypeCode(int Year, bool EuRegime) const
{
    switch (regimeOf(Year, EuRegime)) {
    case Regime::Y2004: return 108;
    case Regime::Y2004Eu: return 508;
    default: return 0;
    }
}

// Differs from ShopAverageReadVatTypeCode both in its codes (213 and 613 against 108 and 508) and
// in its value for 2003 and earlier, 999 instead of 0, so the two cannot replace each other.
int TEvAdatok::GetShopAverageVatTypeCode(int Year, bool EuRegime) const
{
    switch (regimeOf(Year, EuRegime)) {
    case Regime::Y2004: return 213;
    case Regime::Y2004Eu: return 613;
    default: return 999;
    }
}

// For 2003 and earlier Row becomes "00", not an empty text. For 2005 the result is "45" even with
// EuRegime false.
void TEvAdatok::GetApportionRowCode1(int Year, bool EuRegime, QString &Row) const
{
    switch (regimeOf(Year, EuRegime)) {
    case Regime::Y2004: Row = QStringLiteral("27"); break;
    case Regime::Y2004Eu: Row = QStringLiteral("45"); break;
    default: Row = QStringLiteral("00");
    }
}

void TEvAdatok::GetApportionRowCode2(int Year, bool EuRegime, QString &Row) const
{
    switch (regimeOf(Year, EuRegime)) {
    case Regime::Y2004: Row = QStringLiteral("35"); break;
    case Regime::Y2004Eu: Row = QStringLiteral("53"); break;
    default: Row = QStringLiteral("00");
    }
}

// The codes of the last line serve 2004 outside the EU regime as well as 2003 and earlier, so
// unlike the functions above this one has no value for "none". A foreign sale gives 111 in 2003
// and 512 in 2010.
int TEvAdatok::DefaultVatTypeCode(int Year, bool Sales, bool EuRegime, bool Foreign) const
{
    if (regimeOf(Year, EuRegime) == Regime::Y2004Eu)
        return Sales ? (Foreign ? 512 : 501) : (Foreign ? 605 : 601);
    return Sales ? (Foreign ? 111 : 101) : (Foreign ? 217 : 201);
}

// Uses the company's shared table cursor when it is active, which can move it away from the row
// another user of the cursor stood on; otherwise it runs a query of its own. False for code 0 and
// when no company is open.
bool TEvAdatok::findVatType(int Year, int Code, TAFATipusRecord &Rec) const
{
    TDGear *gear = DGear();
    if (Code == 0 || !gear || !gear->isOpen()) return false;
    if (gear->DB_AFATipus.isActive()) {
        if (!gear->DB_AFATipus.locate(QStringLiteral("EV;AFATIPUS"), {Year, Code})) return false;
        TAFATipusok record(&gear->DB_AFATipus);
        if (!record.Read()) return false;
        Rec = record.rec;
        return true;
    }
    return ReadFirstRow<TAFATipusok>(QStringLiteral("AFATipusok"), QStringLiteral("EV=? AND AFATIPUS=?"), {Year, Code}, Rec);
}

// Says nothing about whether the type was found: for code 0, or with no company open, Rec comes
// back cleared except for the asked year and code. VatTypeExists answers that question.
void TEvAdatok::ReadVatType(int Year, int Code, TAFATipusRecord &Rec) const
{
    TAFATipusok::ClearRecord(Rec);
    Rec.EV = int16_t(Year);
    Rec.AFATIPUS = int16_t(Code);
    findVatType(Year, Code, Rec);
}

bool TEvAdatok::VatTypeExists(int Year, int Code) const
{
    TAFATipusRecord rec;
    return findVatType(Year, Code, rec);
}

void TEvAdatok::ReadApportionVatType(int Year, bool EuRegime, bool Second, TAFATipusRecord &Rec) const
{
    ReadVatType(Year, ApportionVatTypeCode(Year, EuRegime, Second), Rec);
}

void TEvAdatok::ReadShopAverageVatType(int Year, bool EuRegime, TAFATipusRecord &Rec) const
{
    ReadVatType(Year, ShopAverageReadVatTypeCode(Year, EuRegime), Rec);
}

void TEvAdatok::ReadDefaultVatType(int Year, bool Sales, bool EuRegime, bool Foreign, TAFATipusRecord &Rec) const
{
    ReadVatType(Year, DefaultVatTypeCode(Year, Sales, EuRegime, Foreign), Rec);
}

void TEvAdatok::SetCompanyVatRules(const QString &EuTaxNumber, int VatFrequency)
{
    m_euTaxNumber = EuTaxNumber;
    m_vatFrequency = VatFrequency;
}

// A filled EU tax number takes precedence over the frequency. On 2004-04-15 a company with
// frequency 1 is under the EU regime without the number, but not with it, since the number fixes
// the start at 2004-05-01.
bool TEvAdatok::IsEuVatRegime(const QDate &Date) const
{
    if (!m_euTaxNumber.trimmed().isEmpty()) return Date >= QDate(2004, 5, 1);
    switch (m_vatFrequency) {
    case 1: return Date >= QDate(2004, 4, 1);
    case 2: return Date >= QDate(2004, 1, 1);
    default: return Date >= QDate(2004, 5, 1);
    }
}

// The application context's own object is returned as it stands, with whatever rules were set on
// it. Without one, each thread keeps a fallback object, and its company rules are set again at
// every call because the open company may have changed; its loaded rates are kept. A reference
// held from an earlier call on the same thread therefore sees the new rules too.
const TEvAdatok &CompanyYearRules()
{
    if (TEvAdatok *r = appContext().evAdatok) return *r;
    static thread_local std::unique_ptr<TEvAdatok> own;
    if (!own) own = std::make_unique<TEvAdatok>();
    const TCegAdatRecord &c = CompanyData();
    own->SetCompanyVatRules(c.EUAdoSzam, c.AFAGyakorisag);
    return *own;
}
