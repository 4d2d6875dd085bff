// Every engine call that writes a company's data asks, before it reads or writes anything, the
// one question of the change it makes: a company opened read-only is refused with 9013 naming
// the folder and why, a user whose level does not reach the change with 9905 and the level's
// detail. Each refusal is said once and leaves every file of the data root as it was. A source
// check keeps new writers from forgetting the question.
#include "modaldialog.h"
#include "app/companylist.h"
#include "app/launchers.h"
#include "companyfixture.h"
#include "interposedinteraction.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/storage/leases.h"
#include "data/templates.h"
#include "data/writeoperation.h"
#include "periodend/euconvert.h"
#include "periodend/euconvertform.h"
#include "periodend/exchangedifference.h"
#include "periodend/periodlock.h"
#include "periodend/retailvatdialog.h"
#include "periodend/retailvatrun.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatapportionmentrun.h"
#include "periodend/vatreturns.h"
#include "periodend/yearend.h"
#include "reports/listparameters.h"
#include "reports/vatlistrun.h"
#include "service/datadeletion.h"
#include "service/importlog.h"
#include "service/importrun.h"
#include "service/nativeimport.h"
#include "service/replacement.h"
#include "service/servicedialog.h"
#include "service/servicerepair.h"
#include "service/yearopening.h"
#include "shell/messagecatalogue.h"
#include "shell/rights.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <memory>

namespace {

// The details of 9905 by level, as the users' Part words them.
const QString NeedsLimited = QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )");
const QString NeedsFull = QStringLiteral("( Legalább \"Teljes elérési jog\" szükséges! )");
const QString NeedsAudit = QStringLiteral("( \"Teljes +ellenőrzés jog\" szükséges! )");

// A small exchange file of the program's own layout with a company record: a run that went on
// would rewrite CegAdatok.cfg with the file's company data.
const QByteArray NativeFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ADATCSERE>\r\n"
                              "<CEGADATOK>\r\n<CEGADAT>\r\n  NEV=\"Idegen Kft\"\r\n</CEGADAT>\r\n</CEGADATOK>\r\n"
                              "</ADATCSERE>\r\n";


// A refusal handed back instead of shown (message 0: none).
struct HandedBack {
    int message = 0;
    QString text;
};

// Answers through the fixture's scripted seam; the moment message `at` is asked, the user's
// level is lowered to `level` first (his rights changed while the question stood open).
class LevelLoweredAt final : public InterposedInteraction {
public:
    LevelLoweredAt(int at, int level) : m_at(at), m_level(level) {}
    int showMessage(const mv::MessageRequest &request) override
    {
        if (request.number == m_at) UserRightsLevel() = m_level;
        return InterposedInteraction::showMessage(request);
    }

private:
    int m_at;
    int m_level;
};

// The text with comments and the insides of string and character literals blanked (line
// breaks kept), so braces and names in them count for nothing.
QString codeOnly(const QString &text)
{
    QString out = text;
    const qsizetype n = out.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n') out[k] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        if (out[i] == u'/' && i + 1 < n && out[i + 1] == u'/') {
            qsizetype j = out.indexOf(u'\n', i);
            if (j < 0) j = n;
            blank(i, j);
            i = j;
        } else if (out[i] == u'/' && i + 1 < n && out[i + 1] == u'*') {
            qsizetype j = out.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            blank(i, j);
            i = j;
        } else if (out[i] == u'R' && i + 1 < n && out[i + 1] == u'"') {
            const qsizetype open = out.indexOf(u'(', i + 2);
            const QString end = u')' + out.mid(i + 2, open - i - 2) + u'"';
            qsizetype j = open < 0 ? -1 : out.indexOf(end, open);
            j = j < 0 ? n : j + end.size();
            blank(i + 2, j - 1);
            i = j;
        } else if (out[i] == u'"' || out[i] == u'\'') {
            const QChar quote = out[i];
            qsizetype j = i + 1;
            while (j < n && out[j] != quote) j += out[j] == u'\\' ? 2 : 1;
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Whether the brace at `brace` follows a parameter list: a ")" before it, past blanks and the
// qualifiers a member function may carry.
bool followsParameterList(const QString &code, qsizetype brace)
{
    static const QStringList qualifiers{QStringLiteral("const"), QStringLiteral("override"), QStringLiteral("noexcept"),
                                        QStringLiteral("final"), QStringLiteral("mutable")};
    qsizetype j = brace - 1;
    for (;;) {
        while (j >= 0 && code[j].isSpace()) --j;
        qsizetype w = j;
        while (w >= 0 && (code[w].isLetterOrNumber() || code[w] == u'_')) --w;
        if (w < j && qualifiers.contains(code.mid(w + 1, j - w))) {
            j = w;
            continue;
        }
        return j >= 0 && code[j] == u')';
    }
}

// A function defined in a source file: its name, the line its body opens on, its parameter
// list and its body.
struct SourceFunction {
    QString name;
    int line = 0;
    qsizetype at = 0;   // where the body opens in the file's text
    QString parameters;
    QString body;
};

// The functions of a source file, each whole with the lambdas and blocks inside it: a body is a
// brace that follows a parameter list (and its qualifiers or a constructor's initialisers)
// outside any other body.
QList<SourceFunction> sourceFunctions(const QString &text)
{
    const QString code = codeOnly(text);
    QList<SourceFunction> out;
    int depth = 0, bodyDepth = -1;
    qsizetype bodyStart = -1;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == u'{') {
            if (bodyStart < 0 && followsParameterList(code, i)) {
                bodyStart = i;
                bodyDepth = depth;
            }
            ++depth;
        } else if (code[i] == u'}') {
            --depth;
            if (bodyStart >= 0 && depth == bodyDepth) {
                // The parameter list: back from the last ")" before the body to its "(".
                const QString before = code.left(bodyStart);
                qsizetype close = before.lastIndexOf(u')'), open = close;
                for (int level = 0; open >= 0; --open) {
                    if (before[open] == u')') ++level;
                    else if (before[open] == u'(' && --level == 0) break;
                }
                static const QRegularExpression name(QStringLiteral(R"(([\w:~]+)\s*$)"));
                SourceFunction f;
                f.name = open > 0 ? name.match(before.left(open)).captured(1) : QString();
                f.line = int(text.left(bodyStart).count(u'\n')) + 1;
                f.at = bodyStart;
                f.parameters = open >= 0 ? code.mid(open, close - open + 1) : QString();
                f.body = code.mid(bodyStart, i - bodyStart + 1);
                out << f;
                bodyStart = -1;
            }
        }
    }
    return out;
}

// What the source check below reads of a source tree: each file's text by its path under
// src/ ("periodend/periodlock.cpp"), headers beside sources.
using SourceTree = QMap<QString, QString>;

// Every source file of src/ (its headers and sources) by its path under src/.
SourceTree programSources()
{
    const QString src = QStringLiteral(MV_SOURCE_DIR);
    SourceTree tree;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        tree.insert(QDir(src).relativeFilePath(file), QString::fromUtf8(readTestFile(file)));
    }
    return tree;
}

// The deletes that name their row by its row id alone, outside the storage layer's own files
// (`layers`), as "file:line: function deletes by row id alone" lines: SQL text that deletes
// "WHERE rowid" (in any case, within one text), or remove() with no state called on a table,
// dataset or query of the file (one it declares, a data module's DB_ table, table() of a
// list). A row id alone names nothing: a row deleted on another desk frees its id for the next
// record stored. Functions named in `exempt` ("file function") are let through.
QStringList deletesByRowIdAlone(const SourceTree &files, const QStringList &layers, const QStringList &exempt)
{
    static const QRegularExpression sqlByRowId(QStringLiteral(R"(\bDELETE\s+FROM\b[^"]*\bWHERE\b[^"]*\browid\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression datasetNames(
        QStringLiteral(R"(\b(?:mvdata::)?(?:Table|DataSet|Query)\b\s*[&*]?\s*(\w+)\s*[\(\{;,=)])"));
    QStringList out;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString &rel = it.key();
        if (std::any_of(layers.begin(), layers.end(), [&](const QString &l) { return rel.startsWith(l); })) continue;
        const QString &text = it.value();
        const QString code = codeOnly(text);
        QStringList receivers{QStringLiteral(R"(DB_\w+)"), QStringLiteral(R"(table\(\))")};
        for (auto m = datasetNames.globalMatch(code); m.hasNext();) receivers << QRegularExpression::escape(m.next().captured(1));
        receivers.removeDuplicates();
        const QRegularExpression bareRemove(QStringLiteral(R"(\b(?:%1)\s*(?:\.|->)\s*remove\s*\(\s*\))").arg(receivers.join(u'|')));
        for (const SourceFunction &f : sourceFunctions(text)) {
            if (exempt.contains(rel + u' ' + f.name)) continue;
            // The body as written with its texts, its line comments left out.
            static const QRegularExpression lineComment(QStringLiteral(R"(//[^\n]*)"));
            const QString raw = text.mid(f.at, f.body.size()).remove(lineComment);
            if (sqlByRowId.match(raw).hasMatch() || bareRemove.match(f.body).hasMatch())
                out << QStringLiteral("%1:%2: %3 deletes by row id alone").arg(rel).arg(f.line).arg(f.name);
        }
    }
    return out;
}

// The functions that find a row by its row id alone, outside the storage layer's own files
// (`layers`), as "file:line: function positions by row id alone" lines: a bookmark made of a row
// id (Bookmark{id}), or a move to a bookmark (gotoBookmark) or to a list's row (positionTable)
// whose result is dropped, so what follows reads whatever row the cursor stood on. A row id
// alone names nothing: a row deleted on another desk frees its id for the next record stored,
// and a bookmark carries its row's key so that a move to another record fails. Functions named
// in `exempt` ("file function") are let through.
QStringList positionsByRowIdAlone(const SourceTree &files, const QStringList &layers, const QStringList &exempt)
{
    static const QRegularExpression madeOfRowId(QStringLiteral(R"(\bBookmark\s*(?:\{\s*[^\s}]|\(\s*[^\s)]))"));
    // A call standing as a statement of its own (after ";", a brace, an "if" condition or
    // "else", or cast to void), its receiver a chain of names, members and calls.
    static const QRegularExpression dropped(QStringLiteral(
        R"((?:^|[;{})]|\belse\b)\s*(?:[\w\[\]]+(?:\(\s*\))?\s*(?:\.|->)\s*)*(?:gotoBookmark|positionTable)\s*\()"));
    QStringList out;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString &rel = it.key();
        if (std::any_of(layers.begin(), layers.end(), [&](const QString &l) { return rel.startsWith(l); })) continue;
        for (const SourceFunction &f : sourceFunctions(it.value())) {
            if (exempt.contains(rel + u' ' + f.name)) continue;
            // The body within its braces: its own opening brace starts no statement.
            const QString body = f.body.mid(1);
            if (madeOfRowId.match(body).hasMatch() || dropped.match(body).hasMatch())
                out << QStringLiteral("%1:%2: %3 positions by row id alone").arg(rel).arg(f.line).arg(f.name);
        }
    }
    return out;
}

// The writers of a company's data and folder that do not carry their change, as "file:line:
// function ..." lines. A function writes when it opens a write of the books (a write
// operation, a transaction), or saves, removes, renames or makes a file or folder while it
// names the company's folder, or calls a function that does either without carrying a change
// of its own: a call is followed into another file when the caller includes that file's header
// and the header declares the name. A function carries its change when it asks the question
// in its body (or calls a function of its file that asks), or takes a change as its argument
// and uses it. A writer that carries none is let through only when every function that calls
// it carries one, or is let through in its turn; anything else, an entry nobody asks for
// above all, is named. Files under `layers` are the storage beneath the question: not judged,
// and their functions count as callers that asked.
QStringList writersWithoutTheirChange(const SourceTree &files, const QStringList &layers)
{
    static const QRegularExpression opens(QStringLiteral(
        R"(\bTWriteOperation\s+\w+\s*\(|\bmake_unique\s*<\s*TWriteOperation\s*>\s*\(|\bRunWrite\s*\(|)"
        R"(\bmvdata::Transaction\s+\w+|\bTransaction\s+\w+\s*\()"));
    // A write operation names its change among its arguments: a change of the rights table by
    // name, or the change the function takes (a placeholder such as TDataChange{} names none).
    static const QRegularExpression namedChange(QStringLiteral(R"(\b(?:TDataChange|TRegister)::\w+)"));
    static const QRegularExpression writeOpening(QStringLiteral(R"(^(?:TWriteOperation|make_unique|RunWrite))"));
    // A file or folder saved, removed, renamed, made or given other permissions, by Qt's calls
    // or the folder handle's.
    static const QRegularExpression fileWrite(QStringLiteral(
        R"(\bQSaveFile\b|\bmv::SaveFile\b|\bmv::(openSaveFile|commitSaveFile|renamePath|removePath|removeFolderTree|)"
        R"(makeFolderPath|setPathMode)\s*\(|\bQFile::(remove|rename|setPermissions)\s*\(|)"
        R"(\b(?!painter\b|Painter\b)\w+\s*(\.|->)\s*(save|saveChangedKeys|removeRecursively|mkpath|mkdir|rmdir)\s*\(|)"
        R"(\bQIODevice::(WriteOnly|ReadWrite|Append)\b)"));
    static const QRegularExpression companyFolder(QStringLiteral(
        R"(\b(CompanyPath|DataFolder|CompanyDataFolder|companyPath|companyFolder|TCegAdatok|TIdoszakZarasok)\b)"));
    // The company data file's and the month locks' save without the change they now take.
    static const QRegularExpression bareCompanySave(QStringLiteral(R"((\.|->)Save\s*\(\s*\))"));
    static const QRegularExpression companyFiles(QStringLiteral(R"(\b(TIdoszakZarasok|TCegAdatok)\b)"));
    static const QRegularExpression asks(QStringLiteral(
        R"(\b(RefuseCompanyChange|CompanyChangeRefusal|RefuseRegisterChange|RegisterChangeRefusal|CheckChangeRights|)"
        R"(RefusedInCompanyFolder)\s*\()"));
    // A change taken without a default: a caller must say it.
    static const QRegularExpression changeParameter(
        QStringLiteral(R"(\b(?:TDataChange|TRegisterChange|TWriteChange)\s*&?\s*(\w+)\b(?!\s*=))"));

    struct Fn {
        QString file, name, bare, owner;   // owner: the class of a member function
        int line = 0;
        QString parameters, body;
        bool layer = false, carries = false, opensWrite = false, writesHere = false, namesFolder = false;
        bool writesFile = false, writesCompany = false;
        QRegularExpression folderText;       // what names the company folder in the body
        QString change;                      // the change taken as an argument, when used
        QList<int> callees;
        QSet<int> givenTheFolder;            // callees called with the folder in an argument
        QSet<int> givenTheChange;            // callees handed the change taken
    };
    // A statement's first name that is given a value: the variable that then holds the folder.
    static const QRegularExpression assigned(QStringLiteral(R"(\b(\w+)\s*(?:=(?!=)|\(|\{))"));
    QList<Fn> fns;
    QMultiHash<QString, int> byName;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString &rel = it.key();
        const bool layer = std::any_of(layers.begin(), layers.end(), [&](const QString &l) { return rel.startsWith(l); });
        const QList<SourceFunction> found = sourceFunctions(it.value());
        QStringList askers;
        for (const SourceFunction &f : found)
            if (asks.match(f.body).hasMatch()) askers << QRegularExpression::escape(f.name.mid(f.name.lastIndexOf(u':') + 1));
        const QRegularExpression callsAsker(askers.isEmpty() ? QStringLiteral("(?!)")
                                                             : QStringLiteral(R"(\b(%1)\s*\()").arg(askers.join(u'|')));
        const bool savesCompanyFiles = companyFiles.match(it.value()).hasMatch();
        for (const SourceFunction &f : found) {
            if (f.name.isEmpty()) continue;
            Fn fn;
            fn.file = rel;
            fn.name = f.name;
            const qsizetype colons = f.name.lastIndexOf(QStringLiteral("::"));
            fn.bare = f.name.mid(f.name.lastIndexOf(u':') + 1);
            fn.owner = colons > 0 ? f.name.left(colons).section(QStringLiteral("::"), -1) : QString();
            fn.line = f.line;
            fn.parameters = f.parameters;
            fn.body = f.body;
            const QString taken = changeParameter.match(f.parameters).captured(1);
            if (!taken.isEmpty() && QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(taken)).match(f.body).hasMatch())
                fn.change = taken;
            // The storage beneath the question stands behind a caller that asked: what only it
            // calls (the opening's own repairs) is let through with it.
            fn.layer = layer;
            fn.carries = layer || asks.match(f.body).hasMatch() || callsAsker.match(f.body).hasMatch();
            // Each write opened: one that names its change carries it by construction (the
            // write asks the question itself); any other is a write of the company.
            const QRegularExpression takenChange(fn.change.isEmpty() ? QStringLiteral("(?!)")
                                                                     : QStringLiteral(R"(\b%1\b)").arg(fn.change));
            for (auto m = opens.globalMatch(f.body); m.hasNext() && !fn.opensWrite;) {
                const QRegularExpressionMatch o = m.next();
                const QString opening = o.captured(0).trimmed();
                bool named = false;
                if (writeOpening.match(opening).hasMatch() && f.body[o.capturedEnd() - 1] == u'(') {
                    // The arguments up to the closing bracket, or the first lambda's body.
                    int level = 0;
                    qsizetype k = o.capturedEnd() - 1;
                    for (; k < f.body.size(); ++k) {
                        const QChar ch = f.body[k];
                        if (ch == u'(') ++level;
                        else if ((ch == u')' && --level == 0) || ch == u'{' || ch == u';') break;
                    }
                    const QString arguments = f.body.mid(o.capturedEnd(), k - o.capturedEnd());
                    named = namedChange.match(arguments).hasMatch() || takenChange.match(arguments).hasMatch();
                }
                if (!named) fn.opensWrite = true;
            }
            fn.opensWrite = fn.opensWrite || (savesCompanyFiles && bareCompanySave.match(f.body).hasMatch());
            fn.writesHere = fileWrite.match(f.body).hasMatch();
            fn.namesFolder = companyFolder.match(f.body).hasMatch();
            QStringList holders{companyFolder.pattern()};
            if (fn.namesFolder)
                for (const QString &statement : f.body.split(QRegularExpression(QStringLiteral("[;{}]"))))
                    if (companyFolder.match(statement).hasMatch())
                        if (const QString name = assigned.match(statement).captured(1); !name.isEmpty()) holders << QStringLiteral(R"(\b%1\b)").arg(name);
            fn.folderText = QRegularExpression(holders.join(u'|'));
            byName.insert(fn.bare, int(fns.size()));
            fns << fn;
        }
    }
    // Which names a file sees: its own, and those declared by the headers it includes (its own
    // header's includes too): a free function declared there, a member in its class's header.
    const auto stem = [](const QString &rel) { return rel.left(rel.lastIndexOf(u'.')); };
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""), QRegularExpression::MultilineOption);
    QHash<QString, QStringList> includesOf;
    const auto includes = [&](const QString &file) -> const QStringList & {
        auto found = includesOf.find(file);
        if (found != includesOf.end()) return *found;
        QStringList list;
        for (const QString &text : {files.value(file), files.value(stem(file) + QStringLiteral(".h"))})
            for (auto m = include.globalMatch(text); m.hasNext();) list << m.next().captured(1);
        return *includesOf.insert(file, list);
    };
    QHash<QString, QString> headerCode;
    QHash<QString, bool> declared;
    // A parameter list without blanks and default values, to match a declaration with its definition.
    const auto bareParameters = [](QString list) {
        static const QRegularExpression defaults(QStringLiteral(R"(\s*=[^,()]*(\([^()]*\))?[^,()]*)")), blanks(QStringLiteral(R"(\s+)"));
        return list.remove(defaults).remove(blanks);
    };
    const auto declares = [&](const QString &header, const Fn &callee) {
        const QString key = header + u'|' + callee.bare + u'|' + callee.owner + u'|' + callee.parameters;
        if (auto known = declared.constFind(key); known != declared.constEnd()) return *known;
        auto code = headerCode.find(header);
        if (code == headerCode.end()) code = headerCode.insert(header, codeOnly(files.value(header)));
        // A member in its class's header; a free function in its file's header, or in another
        // with the same parameters (a file-local helper of a common name is seen nowhere else).
        bool yes = false;
        const QRegularExpression named(QStringLiteral(R"(\b%1\s*\()").arg(callee.bare));
        for (auto m = named.globalMatch(*code); m.hasNext() && !yes;) {
            const qsizetype open = m.next().capturedEnd() - 1;
            if (!callee.owner.isEmpty() || stem(header) == stem(callee.file)) {
                yes = callee.owner.isEmpty() || stem(header) == stem(callee.file)
                      || QRegularExpression(QStringLiteral(R"(\b(class|struct)\s+%1\b)").arg(callee.owner)).match(*code).hasMatch();
                break;
            }
            int level = 0;
            qsizetype k = open;
            for (; k < code->size(); ++k)
                if ((*code)[k] == u'(') ++level;
                else if ((*code)[k] == u')' && --level == 0) break;
            yes = bareParameters(code->mid(open, k - open + 1)) == bareParameters(callee.parameters);
        }
        declared.insert(key, yes);
        return yes;
    };
    const auto visible = [&](const Fn &caller, const Fn &callee) {
        if (stem(caller.file) == stem(callee.file)) return true;
        const QStringList &list = includes(caller.file);
        return std::any_of(list.begin(), list.end(), [&](const QString &h) { return files.contains(h) && declares(h, callee); });
    };
    // A call, a template's too (append<Row>(...)), with its arguments.
    static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\s*(?:<[^<>;{}]*>\s*)?\()"));
    const auto argumentsAt = [](const QString &body, qsizetype open) {
        int level = 0;
        for (qsizetype k = open; k < body.size(); ++k) {
            if (body[k] == u'(') ++level;
            else if (body[k] == u')' && --level == 0) return body.mid(open, k - open + 1);
        }
        return body.mid(open);
    };
    for (int i = 0; i < fns.size(); ++i) {
        Fn &f = fns[i];
        const QRegularExpression change(f.change.isEmpty() ? QStringLiteral("(?!)") : QStringLiteral(R"(\b%1\b)").arg(f.change));
        QHash<QString, std::pair<bool, bool>> called;   // name: given the folder, the change at some call
        for (auto m = call.globalMatch(f.body); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            const QString arguments = argumentsAt(f.body, c.capturedEnd() - 1);
            auto &[folder, handed] = called[c.captured(1)];
            folder = folder || (f.namesFolder && f.folderText.match(arguments).hasMatch());
            handed = handed || change.match(arguments).hasMatch();
        }
        for (auto c = called.constBegin(); c != called.constEnd(); ++c)
            for (auto it = byName.constFind(c.key()); it != byName.constEnd() && it.key() == c.key(); ++it)
                if (it.value() != i && visible(f, fns[it.value()])) {
                    f.callees << it.value();
                    if (c.value().first) f.givenTheFolder.insert(it.value());
                    if (c.value().second) f.givenTheChange.insert(it.value());
                }
    }
    QHash<int, QList<int>> callers;
    for (int i = 0; i < fns.size(); ++i)
        for (int c : fns[i].callees) callers[c] << i;
    // A change taken as an argument is carried when it reaches a question: handed to a callee
    // that asks it (or hands it on to one that does). Taken and dropped, it carries nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (Fn &f : fns)
            if (!f.carries && std::any_of(f.givenTheChange.begin(), f.givenTheChange.end(), [&](int c) { return fns[c].carries; }))
                f.carries = grew = true;
    }
    // A file write, and a write of the company, reached through callees that carry no change:
    // a write of the books, a file written where the function names the company's folder, or a
    // callee given the folder that writes a file.
    for (Fn &f : fns) {
        f.writesFile = f.writesHere;
        f.writesCompany = f.opensWrite || (f.writesHere && f.namesFolder);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (Fn &f : fns)
            for (int c : f.callees) {
                const Fn &g = fns[c];
                if (g.carries) continue;
                if (g.writesFile && !f.writesFile) f.writesFile = grew = true;
                if (!f.writesCompany && (g.writesCompany || (g.writesFile && f.givenTheFolder.contains(c))))
                    f.writesCompany = grew = true;
            }
    }
    // Let through: every caller carries its change or is let through (a cycle is not).
    QHash<int, int> state;   // 1 visiting, 2 let through, 3 not
    std::function<bool(int)> letThrough = [&](int i) -> bool {
        if (fns[i].carries) return true;
        if (state.value(i) == 1) return false;
        if (state.value(i)) return state.value(i) == 2;
        state[i] = 1;
        bool any = false, all = true;
        for (int k : callers.value(i)) {
            any = true;
            if (!(all = letThrough(k))) break;
        }
        state[i] = any && all ? 2 : 3;
        return state[i] == 2;
    };
    QStringList out;
    for (int i = 0; i < fns.size(); ++i) {
        const Fn &f = fns[i];
        if (f.layer || !f.writesCompany || letThrough(i)) continue;
        QStringList through;
        for (int c : f.callees)
            if (!fns[c].carries && (fns[c].writesCompany || (fns[c].writesFile && f.givenTheFolder.contains(c))))
                through << fns[c].file + u' ' + fns[c].name;
        out << QStringLiteral("%1:%2: %3 writes without its change%4")
                   .arg(f.file)
                   .arg(f.line)
                   .arg(f.name, through.isEmpty() ? QString() : QStringLiteral(" (through %1)").arg(through.join(QStringLiteral(", "))));
    }
    return out;
}

} // namespace

class TestCompanyChanges : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    qint64 m_costBearerRow = 0;

    QString path(const QString &rel) const { return m_env->root.filePath(rel); }
    QString companyFolder() const { return QDir::toNativeSeparators(path(QStringLiteral("Dat001"))); }
    // Every file and folder of the data root with the hash of its bytes.
    QMap<QString, QByteArray> dataRoot() const { return fileTreeHashes(m_env->root.path()); }

    // What the user was told: each box shown and the refusal handed back (number 0: a plain
    // text, or a run that was not refused at all).
    struct Said {
        int number = 0;
        QString text;
    };
    QList<Said> said(const HandedBack &back) const
    {
        QList<Said> told;
        for (const auto &m : m_env->seam.messages) told.append({m.number, m.text});
        if (back.message) told.append({back.message, mv::MessageCatalogue::text(back.message) + u' ' + back.text});
        else if (!back.text.isEmpty()) told.append({0, back.text});
        return told;
    }

    // Runs one engine call that changes the company. What it handed back instead of showing is
    // returned; a dialog it opened is closed and named in `modals`.
    HandedBack run(const QString &action, QStringList &modals)
    {
        TDGear &gear = m_env->gear;
        mvdata::CompanyDatabase &db = gear.database();
        HandedBack back;
        ModalCatcher catcher;
        if (action == u"lockVouchers") {
            periodend::TVoucherLockRange range;
            range.From = QDate(2026, 1, 1);
            range.To = QDate(2026, 12, 31);
            range.LockDate = QDate(2026, 12, 31);
            const auto out = periodend::LockVouchers(db, range);
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"unlockVouchers") {
            const auto out = periodend::UnlockVouchers(db, QDate(2026, 1, 1), periodend::TLockDateKind::VoucherDate);
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"monthLocks") {
            std::array<bool, 12> closed{};
            closed.fill(true);
            const auto out = periodend::ApplyMonthLocks(db, gear.DataFolder(), 2026, closed, QDate(2026, 12, 31));
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"euCompanyData") {
            periodend::TEUConvertForm form;
            form.EuTaxNumber->setText(QStringLiteral("HU12345678"));
            if (form.SaveCompanyData()) back.text = QStringLiteral("saved");
        } else if (action == u"euConversion") {
            const auto out = periodend::ConvertVatLines(db, false, QDate(2026, 1, 1), false, QDate(2004, 5, 1));
            if (!out.NotAllowed) back.text = QStringLiteral("not refused");
        } else if (action == u"finishVatList") {
            TListaData data;
            data.AFALista.ISZAK_TOL = QDate(2026, 1, 1);
            data.AFALista.ISZAK_IG = QDate(2026, 3, 31);
            data.AFALista.BEVTIP = 1;
            data.AFALista.BENYUJTDAT = QDate(2026, 4, 20);
            reports::TVatListRun vatRun(data, db);
            vatRun.State.SettlementAccepted = true;
            QString error;
            if (periodend::FinishVatList(data.AFALista, vatRun, db, &error, true) != periodend::TVatListFinish::NotAllowed)
                back.text = QStringLiteral("not refused: ") + error;
        } else if (action == u"releaseVatList") {
            TKeszAFAListaRecord row;
            row.ISZAK_TOL = QDate(2026, 1, 1);
            row.ISZAK_IG = QDate(2026, 3, 31);
            row.BEVTIP = 1;
            row.BENYUJTDAT = QDate(2026, 4, 20);
            row.FILENEV = QStringLiteral("260101-260331.dbf");
            QString error;
            if (periodend::ReleaseFinishedVatList(db, row, &error) != periodend::TVatListRelease::NotAllowed)
                back.text = QStringLiteral("not refused: ") + error;
        } else if (action == u"transfer") {
            periodend::TTransferParams transfer;
            transfer.Code = QStringLiteral("ATV");
            if (periodend::PerformTransfer(transfer).Outcome != periodend::TTransferOutcome::Refused)
                back.text = QStringLiteral("not refused");
        } else if (action == u"exchangeDifferences") {
            periodend::TExchangeRequest request;
            request.From = QDate(2026, 1, 1);
            request.To = QDate(2026, 12, 31);
            if (periodend::PostExchangeDifferences(request).Outcome != periodend::TExchangeOutcome::Refused)
                back.text = QStringLiteral("not refused");
        } else if (action == u"yearEnd") {
            periodend::TYearEndParams p;
            p.Year = 2026;
            p.Journal = QStringLiteral("RO");
            p.BaseNumber = QStringLiteral("ZAR");
            p.VoucherDate = p.PerformanceTo = QDate(2026, 12, 31);
            p.PerformanceFrom = QDate(2026, 1, 1);
            const periodend::TClosingRun closing = periodend::CloseResultAccounts(p);
            if (closing.Done) back.text = QStringLiteral("closed");
            else if (closing.RefusalMessage) back = {closing.RefusalMessage, closing.Detail};
            else if (!closing.Write.ok()) back = {WriteFailureMessage(closing.Write).number, WriteFailureMessage(closing.Write).detail};
        } else if (action == u"apportionment" || action == u"retailVat") {
            // A request whose journal is missing: were its fields looked at first, the run would
            // say 1204 rather than the question's refusal.
            const QDate from(2026, 1, 1), to(2026, 3, 31);
            periodend::TSpecialVatRunOutcome out;
            if (action == u"apportionment") {
                periodend::TApportionRequest request{from, to, {}};
                request.Settings.Journal.clear();
                out = periodend::RunApportionment(request);
            } else {
                periodend::TRetailVatRequest request{from, to, {}};
                request.Settings.Journal.clear();
                out = periodend::RunRetailVat(request);
            }
            if (out.Posted) back.text = QStringLiteral("posted");
            else back = {out.Message, out.Detail};
        } else if (action == u"apportionmentForm" || action == u"retailVatForm") {
            // PgDn of the forms, with the journal emptied: the settings file is not written.
            if (action == u"apportionmentForm") {
                periodend::TAFAAranyositoDlg form;
                form.NaploJelView->clear();
                if (form.Compute()) back.text = QStringLiteral("computed");
            } else {
                periodend::TBoltiAranyositasFM form;
                form.NaploJelView->clear();
                if (form.Compute()) back.text = QStringLiteral("computed");
            }
        } else if (action == u"transferDefinition" || action == u"transferDefinitionDelete") {
            TAKodBuffer buffer(&gear.DB_AKodFej, &gear.DB_AKodSor);
            TAKodFejRecord head;
            head.KOD = QStringLiteral("ATV");
            buffer.SetHeader(head);
            const bool stored = action == u"transferDefinition" ? periodend::StoreTransferDefinition(buffer, QStringLiteral("NEW"))
                                                                : periodend::DeleteTransferDefinition(buffer, QStringLiteral("ATV"));
            if (stored) back.text = QStringLiteral("stored");
        } else if (action == u"dataDeletion") {
            service::TDeletionRequest request;
            request.mode = service::TDeletionMode::Full;
            const auto result = service::RunDataDeletion(gear, request);
            if (result.done || !result.backups.isEmpty()) back.text = QStringLiteral("deleted");
        } else if (action == u"openingDeletion") {
            if (service::DeleteOpeningVouchers().confirmed) back.text = QStringLiteral("asked");
        } else if (action == u"yearOpeningImport") {
            service::TImportLog log;
            const auto imported = service::ImportNativeXmlFile(path(QStringLiteral("Import/atvetel.xml")), log, {});
            if (imported.read) back.text = QStringLiteral("read");
        } else if (action == u"service") {
            OpenServiceModule(false, nullptr, 5000);
        } else if (action == u"repair") {
            service::TRepairWriter writer(gear);
            QString failure;
            if (writer.apply({costBearerRepair()}, QStringLiteral("Javítás"), &failure)) back.text = QStringLiteral("repaired");
        } else if (action == u"accountReplacement") {
            service::TLinesReport report;
            const service::TReplaceGrid grid{{QStringLiteral("EV")}, {{2026}}};
            if (service::ReplaceAccounts(gear, grid, QStringLiteral("311"), QStringLiteral("312"), 0, report) || !report.lines.isEmpty())
                back.text = QStringLiteral("replaced");
        } else if (action == u"duplicatePartners") {
            if (RemoveDuplicatePartners()) back.text = QStringLiteral("removed");
        } else if (action == u"clearVatClosing") {
            if (ClearVatClosingDate(false, QDate(2026, 12, 31))) back.text = QStringLiteral("cleared");
        } else if (action == u"newCompany") {
            if (companies::CreateCompany(m_env->root.path(), 2, 0, {}) != 0) back.text = QStringLiteral("created");
        } else {
            back.text = QStringLiteral("unknown action");
        }
        modals = catcher.shown;
        return back;
    }

    // A repair of the fixture's cost bearer: its name rewritten.
    service::TRowChange costBearerRepair() const
    {
        service::TRowChange change;
        change.table = QStringLiteral("Koltsegviselok");
        change.rowId = m_costBearerRow;
        change.columns = {QStringLiteral("SZOVEG")};
        change.values = {QStringLiteral("Javított")};
        return change;
    }

    // One save of a file in the company's folder that takes its change: the month locks, the
    // company data file, a period-end run's settings. True when it wrote; `refusal` receives the
    // refusal it handed back (the settings saves hand back none: false with no error is theirs).
    bool saveInFolder(const QString &save, TChangeRefusal &refusal, QString &error)
    {
        TDGear &gear = m_env->gear;
        if (save == u"monthLocks") {
            TIdoszakZarasok locks(gear.DataFolder());
            locks.Load(2026);
            locks.SetMonth(3, true);
            const bool ok = locks.Save(TDataChange::LockVouchers);
            refusal = locks.Refusal();
            return ok;
        }
        if (save == u"companyData") {
            TCegAdatok data(gear.CompanyPath());
            data.Load();
            data.Rec.Varos = QStringLiteral("Eger");
            const bool ok = data.Save(TDataChange::CompanyData);
            refusal = data.Refusal();
            error = data.SaveError();
            return ok;
        }
        if (save == u"retailVatSettings") {
            periodend::TRetailVatSettings s;
            s.Journal = QStringLiteral("V2");
            return periodend::SaveRetailVatSettings(gear.CompanyPath(), TDataChange::PostingRun, s, &error);
        }
        if (save == u"apportionSettings") {
            periodend::TApportionSettings s;
            s.Journal = QStringLiteral("V2");
            return periodend::SaveApportionSettings(gear.CompanyPath(), TDataChange::PostingRun, s, &error);
        }
        if (save == u"exchangeSettings") {
            periodend::TExchangeSettings s;
            s.Journal = QStringLiteral("V2");
            return periodend::SaveExchangeSettings(gear.CompanyPath(), TDataChange::PostingRun, s, &error);
        }
        if (save == u"importLog")
            return service::SaveImportLog(service::ImportLogFileName(gear.CompanyPath()), TDataChange::ClearImportLog,
                                          {service::TImportLogLine{}}, &error, &refusal);
        error = QStringLiteral("unknown save");
        return false;
    }

    // Whether the company's folder is read-only from now on: closed and opened again with its
    // folder's locks failing.
    void reopenReadOnly()
    {
        m_env->gear.CloseCompany();
        const QString root = QFileInfo(m_env->root.path()).absoluteFilePath();
        mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        QVERIFY(m_env->open());
        QVERIFY(m_env->gear.isReadOnly());
        m_env->seam.messages.clear();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        // The rollback journal: no shared-memory index beside the database that a mere read
        // would touch, so the files' bytes tell every write.
        qputenv("MIROVAN_ROLLBACK_JOURNAL", "1");
        QVERIFY(m_env->open());
        mvdata::CompanyDatabase &db = m_env->gear.database();
        QVERIFY(addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV1"}, {"SZOVEG", "Központ"}}));
        QVERIFY(addRow(db, QStringLiteral("Naplok"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"NAPLONEV", "Vegyes"}, {"SORSZ_AUTO", 1}, {"SORSZAM", 7}}));
        // A voucher of March, unlocked: every lock run would change it.
        QVERIFY(addRow(db, QStringLiteral("BizonylatFej"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "1"}, {"BIZONYKELT", "2026-03-10"},
                        {"TELJESKELT", "2026-03-10"}, {"AFADATUM", "2026-03-10"}, {"LEZARAS", "1980-01-01"},
                        {"LASTUSER", CurrentUserName()}}));
        m_costBearerRow = db.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO='KV1'")).toLongLong();
        QVERIFY(writeTestFile(path(QStringLiteral("Import/atvetel.xml")), NativeFile));
        m_env->seam.messages.clear();
    }
    void cleanup()
    {
        m_env.reset();
        mvdata::LockFile::setFailureSeam({});
        qunsetenv("MIROVAN_ROLLBACK_JOURNAL");
    }

    void refusedBelowItsLevel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("level");
        const QList<std::pair<const char *, int>> rows{
            {"lockVouchers", 2}, {"unlockVouchers", 2}, {"monthLocks", 2},
            {"euCompanyData", 2}, {"euConversion", 2},
            {"finishVatList", 1}, {"releaseVatList", 2},
            {"transfer", 1}, {"exchangeDifferences", 1}, {"yearEnd", 1},
            {"apportionment", 1}, {"retailVat", 1}, {"apportionmentForm", 1}, {"retailVatForm", 1},
            {"transferDefinition", 1}, {"transferDefinitionDelete", 2},
            {"dataDeletion", 2}, {"openingDeletion", 3}, {"yearOpeningImport", 1},
            {"service", 2}, {"repair", 2}, {"accountReplacement", 2},
            // Duplicate partners deleted as the register's delete; VAT closings cleared as a release.
            {"duplicatePartners", 2}, {"clearVatClosing", 2},
            {"newCompany", 1},
        };
        for (const auto &[action, needed] : rows)
            for (int level = 0; level < needed; ++level)
                QTest::newRow(qPrintable(QStringLiteral("%1 at level %2").arg(QLatin1String(action)).arg(level)))
                    << QString::fromLatin1(action) << needed << level;
    }
    // Below the level its change needs, each writer says 9905 with the level's detail once
    // (shown, or handed back to the window that shows it) and changes nothing in the data root.
    void refusedBelowItsLevel()
    {
        QFETCH(QString, action);
        QFETCH(int, needed);
        QFETCH(int, level);
        const auto before = dataRoot();
        UserRightsLevel() = level;
        QStringList modals;
        const HandedBack back = run(action, modals);
        UserRightsLevel() = 3;
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join(u',')));
        const QString detail = needed == 1 ? NeedsLimited : needed == 2 ? NeedsFull : NeedsAudit;
        const QString refusal = mv::MessageCatalogue::text(9905);
        const QList<Said> told = said(back);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 9905);
        QVERIFY2(told.first().text.contains(refusal) && told.first().text.contains(detail), qPrintable(told.first().text));
        QCOMPARE(dataRoot(), before);
    }

    // A voucher of the journal RO in March 2026 under `number` (1 is the stored one).
    static TBizonylatFejRecord marchVoucher(const QString &number)
    {
        TBizonylatFejRecord h;
        h.EV = 2026;
        h.NAPLOJEL = QStringLiteral("RO");
        h.BIZONYSZAM = number;
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2026, 3, 11);
        return h;
    }

    // A write of the books asked straight, with no question of its caller before it: the
    // voucher's store, edit, storno and delete, and an import's group. What it was refused, as
    // the user is told it (empty when written).
    QString writeStraight(const QString &action)
    {
        TDGear &gear = m_env->gear;
        TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
        v.SetQuiet(true);
        v.SetHeader(marchVoucher(action == u"store" ? QStringLiteral("2") : QStringLiteral("1")));
        bool ok = false;
        if (action == u"import") {
            service::TImportBatch batch(gear.database(), 10);
            if (!batch.begin()) return batch.lastError();
            return batch.recordStored() && batch.commit() ? QString() : QStringLiteral("commit failed");
        }
        if (action == u"store") ok = v.Save();
        else if (action == u"edit") ok = v.SaveReplacing(2026, QStringLiteral("RO"), QStringLiteral("1"));
        else if (action == u"delete") ok = v.Delete(2026, QStringLiteral("RO"), QStringLiteral("1"));
        else if (action == u"storno") ok = gear.DB_BizFej.first() && v.ToggleStorno(false);
        if (ok) return QString();
        const TWriteFailureMessage m = WriteFailureMessage(v.LastWriteResult());
        return m.number ? m.text() : QStringLiteral("failed: %1").arg(int(v.LastWriteResult().failure));
    }

    void writesAskTheirChange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("level");   // -1: a read-only opening at the full level
        const QList<std::pair<const char *, int>> rows{{"store", 1}, {"edit", 1}, {"storno", 2}, {"delete", 2}, {"import", 1}};
        for (const auto &[action, needed] : rows) {
            for (int level = -1; level <= needed; ++level)
                QTest::newRow(qPrintable(QStringLiteral("%1 at level %2").arg(QLatin1String(action)).arg(level)))
                    << QString::fromLatin1(action) << needed << level;
        }
    }
    // The write asks the question of its change itself: below the level (9905 with the level
    // the change needs) or on a company opened read-only (9013 naming the folder and why) it
    // begins nothing and hands the refusal back, shown nowhere, the data root byte-identical;
    // at the level it writes.
    void writesAskTheirChange()
    {
        QFETCH(QString, action);
        QFETCH(int, needed);
        QFETCH(int, level);
        if (level < 0) reopenReadOnly();
        else UserRightsLevel() = level;
        if (QTest::currentTestFailed()) return;
        const auto before = dataRoot();
        const QString refused = writeStraight(action);
        const int depth = m_env->gear.database().transactionDepth();
        UserRightsLevel() = 3;
        QCOMPARE(depth, 0);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{});
        if (level == needed) {
            QVERIFY2(refused.isEmpty(), qPrintable(refused));
            if (action != u"import") QVERIFY(dataRoot() != before);   // the import's group is empty
            return;
        }
        QCOMPARE(dataRoot(), before);
        if (level < 0) {
            QVERIFY2(refused.startsWith(mv::MessageCatalogue::text(9013)) && refused.contains(companyFolder())
                         && refused.contains(QStringLiteral("ENOLCK")),
                     qPrintable(refused));
        } else {
            const QString detail = needed == 1 ? NeedsLimited : NeedsFull;
            QVERIFY2(refused.startsWith(mv::MessageCatalogue::text(9905)) && refused.contains(detail), qPrintable(refused));
        }
    }

    // A write nested in an enclosing one asks nothing the enclosing write's change covered; one
    // whose change needs more than the enclosing write's is still refused, inside it.
    void nestedWritesAskWhatTheOuterDidNot()
    {
        TDGear &gear = m_env->gear;
        UserRightsLevel() = 1;
        const auto before = dataRoot();
        QString nested;
        {
            TWriteOperation run(gear.database(), TDataChange::PostingRun);   // level 1
            QVERIFY(run.isActive());
            TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
            v.SetQuiet(true);
            v.SetHeader(marchVoucher(QStringLiteral("2")));
            QVERIFY(v.SaveInEnclosingWrite());   // a new voucher: level 1, as the run's
            // The delete needs the full level (2): refused inside the run, the run still open.
            QVERIFY(!v.Delete(2026, QStringLiteral("RO"), QStringLiteral("1")));
            nested = WriteFailureMessage(v.LastWriteResult()).text();
            QVERIFY(run.isActive());
            run.rollback();
        }
        UserRightsLevel() = 3;
        QVERIFY2(nested.startsWith(mv::MessageCatalogue::text(9905)) && nested.contains(NeedsFull), qPrintable(nested));
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{});
        // The run's write ended: a write opened after it asks its own question again.
        UserRightsLevel() = 0;
        {
            TWriteOperation later(gear.database(), TDataChange::NewVoucher);
            QVERIFY(!later.isActive());
            QCOMPARE(later.refusal().message, 9905);
            QCOMPARE(gear.database().transactionDepth(), 0);
        }
        UserRightsLevel() = 3;
        QCOMPARE(dataRoot(), before);
    }

    void refusedWhenLoweredSinceTheQuestion_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("lowerAt");   // the question the level drops under (0: right before the write)
        QTest::addColumn<int>("level");     // the level it drops to
        QTest::newRow("opening deletion at its question") << QStringLiteral("openingDeletion") << 3 << 8201 << 2;
        QTest::newRow("duplicate partners at their question") << QStringLiteral("duplicatePartners") << 2 << 9993 << 1;
        QTest::newRow("data deletion after its backups") << QStringLiteral("dataDeletion") << 2 << 0 << 1;
        QTest::newRow("service repair before its write") << QStringLiteral("repair") << 2 << 0 << 1;
        QTest::newRow("native import at the company data's question") << QStringLiteral("nativeImport") << 1 << 8006 << 0;
    }
    // The user passed the question of the change, and his level was lowered before the write
    // (while a question of the run stood open, or right before the write): the write asks
    // again and refuses, telling 9905 with the level the change needs once (shown, in the
    // result, or in the run's log), and the books and files stay as they were (the backups a
    // deletion made before its write aside).
    void refusedWhenLoweredSinceTheQuestion()
    {
        QFETCH(QString, action);
        QFETCH(int, needed);
        QFETCH(int, lowerAt);
        QFETCH(int, level);
        TDGear &gear = m_env->gear;
        mvdata::CompanyDatabase &db = gear.database();
        // What each way would delete: an opening voucher of the native import, a partner twice.
        QVERIFY(addRow(db, QStringLiteral("BizonylatFej"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "NY1"}, {"BIZONYKELT", "2026-01-01"},
                        {"AUTOMATA", int(service::NativeImportAutomata)}, {"LEZARAS", "1980-01-01"}}));
        for (const char *name : {"Első", "Második"})
            QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"), {{"PARTNER", "D1"}, {"TELEPHELY", 0}, {"NEV", QString::fromUtf8(name)}}));
        // The backups a deletion makes before its write, and the service log a repair makes sure
        // it can write to (empty) before its write, stand outside the books.
        const QByteArray emptyFile = QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex();
        const auto withoutBackups = [emptyFile](QMap<QString, QByteArray> tree) {
            tree.removeIf([&](const auto &entry) {
                return entry.key().contains(QStringLiteral("-mentes-"))
                       || (entry.key().endsWith(QStringLiteral("/Szerviz.log")) && entry.value() == emptyFile);
            });
            return tree;
        };
        const auto before = withoutBackups(dataRoot());
        m_env->seam.messageAnswers << mv::mrYes << mv::mrYes;
        std::unique_ptr<LevelLoweredAt> lowering = lowerAt ? std::make_unique<LevelLoweredAt>(lowerAt, level) : nullptr;
        const auto lowerNow = [level] { UserRightsLevel() = level; };
        QStringList handedBack;
        if (action == u"openingDeletion") {
            QVERIFY(service::DeleteOpeningVouchers().confirmed);
        } else if (action == u"duplicatePartners") {
            QVERIFY(!RemoveDuplicatePartners());
        } else if (action == u"dataDeletion") {
            service::DataDeletionAfterBackupHook = lowerNow;
            service::TDeletionRequest request;
            request.mode = service::TDeletionMode::Full;
            const auto result = service::RunDataDeletion(gear, request);
            service::DataDeletionAfterBackupHook = {};
            QVERIFY(!result.done);
            handedBack << result.failure;
        } else if (action == u"repair") {
            service::RepairBeforeWriteHook = lowerNow;
            service::TRepairWriter writer(gear);
            QString failure;
            const bool repaired = writer.apply({costBearerRepair()}, QStringLiteral("Javítás"), &failure);
            service::RepairBeforeWriteHook = {};
            QVERIFY(!repaired);
            QVERIFY2(failure.contains(NeedsFull), qPrintable(failure));
        } else if (action == u"nativeImport") {
            // A company record whole enough to be offered (8006): the question the level drops under.
            QByteArray file = NativeFile;
            file.replace("NEV=\"Idegen Kft\"\r\n", "NEV=\"Idegen Kft\"\r\n  ADOSZAM=\"12345678-1-12\"\r\n");
            QVERIFY(writeTestFile(path(QStringLiteral("Import/ceg.xml")), file));
            const auto written = withoutBackups(dataRoot());
            service::TImportLog log;
            service::ImportNativeXmlFile(path(QStringLiteral("Import/ceg.xml")), log, {});
            for (const auto &line : log.lines) handedBack << line.message;
            QCOMPARE(m_env->seam.messageNumbers().first(), 8006);
            QCOMPARE(withoutBackups(dataRoot()), written);
        }
        lowering.reset();
        UserRightsLevel() = 3;
        const QString detail = needed == 1 ? NeedsLimited : needed == 2 ? NeedsFull : NeedsAudit;
        QStringList told;
        for (const auto &m : m_env->seam.messages)
            if (m.number == 9905) told << m.text;
        for (const QString &line : handedBack)
            if (line.contains(mv::MessageCatalogue::text(9905))) told << line;
        QVERIFY2(told.size() == 1, qPrintable(handedBack.join(u'\n')));
        QVERIFY2(told.first().contains(mv::MessageCatalogue::text(9905)) && told.first().contains(detail), qPrintable(told.first()));
        if (action != u"nativeImport") QCOMPARE(withoutBackups(dataRoot()), before);
    }

    void folderSavesAskTheirChange_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<int>("level");      // -1: a read-only opening at the full level
        QTest::addColumn<int>("message");    // what the refusal handed back says (0: none handed back)
        QTest::addColumn<QString>("detail");
        // The month locks, the company data and the import log's clearing need the full level
        // (2); a run's settings the level of the run that posts (1), and hand back no refusal.
        const QList<std::pair<const char *, int>> saves{{"monthLocks", 2}, {"companyData", 2}, {"importLog", 2},
                                                         {"retailVatSettings", 1}, {"apportionSettings", 1},
                                                         {"exchangeSettings", 1}};
        for (const auto &[save, needed] : saves) {
            const bool handsBack = needed == 2;
            const QString detail = needed == 1 ? NeedsLimited : NeedsFull;
            QTest::newRow(qPrintable(QStringLiteral("%1 at level %2").arg(QLatin1String(save)).arg(needed - 1)))
                << QString::fromLatin1(save) << needed - 1 << (handsBack ? 9905 : 0) << (handsBack ? detail : QString());
            QTest::newRow(qPrintable(QStringLiteral("%1 read-only").arg(QLatin1String(save))))
                << QString::fromLatin1(save) << -1 << (handsBack ? 9013 : 0) << (handsBack ? QStringLiteral("ENOLCK") : QString());
        }
    }
    // Each save that takes its change asks it itself: below the change's level, or on a company
    // opened read-only, it writes nothing (the data root byte-identical), shows nothing (its
    // caller tells it) and hands back the refusal naming the level or the folder and why.
    void folderSavesAskTheirChange()
    {
        QFETCH(QString, save);
        QFETCH(int, level);
        QFETCH(int, message);
        QFETCH(QString, detail);
        if (level < 0) reopenReadOnly();
        else UserRightsLevel() = level;
        if (QTest::currentTestFailed()) return;
        const auto before = dataRoot();
        TChangeRefusal refusal;
        QString error;
        const bool saved = saveInFolder(save, refusal, error);
        UserRightsLevel() = 3;
        QVERIFY(!saved);
        QCOMPARE(dataRoot(), before);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{});
        if (message == 0) {
            QVERIFY2(error.isEmpty(), qPrintable(error));   // refused, not failed
            return;
        }
        QCOMPARE(refusal.message, message);
        QVERIFY2(refusal.text().contains(mv::MessageCatalogue::text(message)) && refusal.text().contains(detail),
                 qPrintable(refusal.text()));
        if (level < 0) QVERIFY2(refusal.text().contains(companyFolder()), qPrintable(refusal.text()));
    }

    void folderSavesAtTheirLevel_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("file");   // under the company folder
        QTest::newRow("monthLocks") << QStringLiteral("monthLocks") << 2 << QStringLiteral("CegAdatok.cfg");
        QTest::newRow("companyData") << QStringLiteral("companyData") << 2 << QStringLiteral("CegAdatok.cfg");
        QTest::newRow("importLog") << QStringLiteral("importLog") << 2 << QStringLiteral("ImportLog.pdb");
        QTest::newRow("retailVatSettings") << QStringLiteral("retailVatSettings") << 1 << QStringLiteral("BoltiAranyositas.ini");
        QTest::newRow("apportionSettings") << QStringLiteral("apportionSettings") << 1 << QStringLiteral("AFAAranyositas.ini");
        QTest::newRow("exchangeSettings") << QStringLiteral("exchangeSettings") << 1 << QStringLiteral("ArfolyamKulonbozet.ini");
    }
    // At the level its change needs, each save writes its file, and only that file.
    void folderSavesAtTheirLevel()
    {
        QFETCH(QString, save);
        QFETCH(int, level);
        QFETCH(QString, file);
        UserRightsLevel() = level;
        auto before = dataRoot();
        TChangeRefusal refusal;
        QString error;
        const bool saved = saveInFolder(save, refusal, error);
        UserRightsLevel() = 3;
        QVERIFY2(saved, qPrintable(error));
        QVERIFY(!refusal.refused());
        auto after = dataRoot();
        const QString key = QStringLiteral("Dat001/") + file;
        QVERIFY2(after.contains(key) && after.value(key) != before.value(key), qPrintable(key));
        // The file and the lock file a merging save keeps beside it.
        const auto others = [&key](QMap<QString, QByteArray> tree) {
            tree.removeIf([&key](const auto &entry) { return entry.key().startsWith(key); });
            return tree;
        };
        QCOMPARE(others(after), others(before));
        QVERIFY(m_env->seam.messages.isEmpty());
    }

    // At the level a change needs, the question lets it through (the rows above are refused by
    // the level, not by something else).
    void allowedAtItsLevel()
    {
        for (const auto change : {TDataChange::LockVouchers, TDataChange::CompanyData, TDataChange::ServiceRun,
                                  TDataChange::ReleaseVatReturn, TDataChange::DeleteData})
            for (int level : {2, 3}) {
                UserRightsLevel() = level;
                QVERIFY(!CompanyChangeRefusal(change).refused());
            }
        for (const auto change : {TDataChange::PostingRun, TDataChange::FinishVatReturn, TDataChange::OpenYear})
            for (int level : {1, 2, 3}) {
                UserRightsLevel() = level;
                QVERIFY(!CompanyChangeRefusal(change).refused());
            }
        UserRightsLevel() = 2;
        QVERIFY(CompanyChangeRefusal(TDataChange::DeleteOpening).refused());
        UserRightsLevel() = 3;
        QVERIFY(m_env->seam.messages.isEmpty());
    }

    void refusedReadOnly_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action : {"lockVouchers", "unlockVouchers", "monthLocks", "euCompanyData", "euConversion",
                                   "finishVatList", "releaseVatList", "transfer", "exchangeDifferences", "yearEnd",
                                   "apportionment", "retailVat", "apportionmentForm", "retailVatForm",
                                   "transferDefinition", "transferDefinitionDelete", "dataDeletion", "openingDeletion",
                                   "yearOpeningImport", "service", "repair", "accountReplacement", "duplicatePartners",
                                   "clearVatClosing"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    // On a company opened read-only (its folder's locks fail), each writer says 9013 once with
    // the folder and why, before it reads or writes anything: nothing made, written or removed.
    void refusedReadOnly()
    {
        QFETCH(QString, action);
        reopenReadOnly();
        if (QTest::currentTestFailed()) return;
        const auto before = dataRoot();
        QStringList modals;
        const HandedBack back = run(action, modals);
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join(u',')));
        const QList<Said> told = said(back);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 9013);
        QVERIFY2(told.first().text.contains(companyFolder()) && told.first().text.contains(QStringLiteral("ENOLCK")),
                 qPrintable(told.first().text));
        QCOMPARE(dataRoot(), before);
    }

    // A company whose structure is newer than the program opens read-only: a change says 9013
    // with the folder and that reason in Hungarian, never a database's English words.
    void newerStructureSaysWhy()
    {
        mvdata::CompanyDatabase &db = m_env->gear.database();
        QVERIFY(db.exec(QStringLiteral("PRAGMA main.user_version=%1").arg(upgrade::latestSchemaVersion(schema::Location::Company) + 1)));
        m_env->gear.CloseCompany();
        QVERIFY(m_env->open());
        QVERIFY(m_env->gear.isReadOnly());
        m_env->seam.messages.clear();
        const auto before = dataRoot();
        service::TRepairWriter writer(m_env->gear);
        QString failure;
        QVERIFY(!writer.apply({costBearerRepair()}, QStringLiteral("Javítás"), &failure));
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9013});
        const QString text = m_env->seam.messages.first().text;
        QVERIFY2(text.contains(companyFolder()) && text.contains(QStringLiteral("szerkezete újabb")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("read-only")), qPrintable(text));
        // A write the storage layer itself refuses says the same.
        QVERIFY(!db.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='x'")));
        TWriteResult refused;
        refused.fail(db.lastError());
        QCOMPARE(WriteFailureMessage(refused).number, 9013);
        QVERIFY(WriteFailureMessage(refused).detail.contains(companyFolder()));
        QCOMPARE(dataRoot(), before);
    }

    // The source check, function by function (writersWithoutTheirChange): every function of
    // src/ that opens a write of a company's data, or saves, removes or renames in its folder,
    // itself or through a helper of any file, carries its change or is reached only from
    // functions that do. A new writer that forgets its change fails here with its file, line
    // and function.
    void everyWriterAsksItsChange()
    {
        // Files whose writes are reached only through a call that asked (each with its reason).
        const QStringList layers{
            QStringLiteral("data/storage/"),            // the storage layer itself
            QStringLiteral("data/writeoperation."),     // the write operation and the question
            QStringLiteral("data/dgear."),              // the opening: structure upgrade, leases
            QStringLiteral("data/upgrade."),            // the structure upgrade of an opening
            QStringLiteral("data/records/"),            // the record objects of the registers
            QStringLiteral("data/cegadatok."),          // the company data file; its saves take their change
            QStringLiteral("app/companylist."),         // company creation: a new folder, asks NewCompany
            QStringLiteral("maintenance/"),             // the maintenance utility: its own program and lock
            QStringLiteral("partnerlib/"),              // the library's own reads
            QStringLiteral("platform/"),                // the folder handles and files every write goes through
        };
        const SourceTree tree = programSources();
        QVERIFY2(tree.size() > 200, "the sources were not found");
        const QStringList found = writersWithoutTheirChange(tree, layers);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void checkCatchesPlantedWriters_data()
    {
        QTest::addColumn<SourceTree>("tree");
        QTest::addColumn<QStringList>("named");   // the functions the check names, in order
        const QString header = QStringLiteral("#pragma once\nbool saveMarks(const QString &companyPath);\n");
        const QString helper = QStringLiteral(
            "bool saveMarks(const QString &companyPath)\n{\n    IniFile ini(companyPath + \"Jelek.ini\");\n"
            "    ini.writeString(\"A\", \"B\", \"C\");\n    return ini.save();\n}\n");
        QTest::newRow("write operation without its change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db)\n{\n    TWriteOperation op(db);\n    return op.commit();\n}\n")}}
            << QStringList{QStringLiteral("post")};
        QTest::newRow("write operation after its question")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db)\n{\n    if (RefuseCompanyChange(db, TDataChange::PostingRun)) return false;\n"
                                          "    TWriteOperation op(db);\n    return op.commit();\n}\n")}}
            << QStringList{};
        // The write asks the question of the change it names: nothing more to ask before it.
        QTest::newRow("write operation naming its change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db)\n{\n    TWriteOperation op(db, TDataChange::PostingRun);\n"
                                          "    return op.commit();\n}\n")}}
            << QStringList{};
        QTest::newRow("write operation with a placeholder change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db)\n{\n    TWriteOperation op(db, TDataChange{});\n"
                                          "    return op.commit();\n}\n")}}
            << QStringList{QStringLiteral("post")};
        QTest::newRow("run of a write without its change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db, Table &t)\n{\n    return RunWrite(db, nullptr, {&t}, "
                                          "[&](TWriteOperation &, TWriteResult &) { return true; }).ok();\n}\n")}}
            << QStringList{QStringLiteral("post")};
        QTest::newRow("run of a write naming a register's change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db, Table &t)\n{\n    return RunWrite(db, "
                                          "TWriteChange(TRegister::Partners, TRegisterChange::NewRecord), nullptr, {&t}, "
                                          "[&](TWriteOperation &, TWriteResult &) { return true; }).ok();\n}\n")}}
            << QStringList{};
        // A helper handed its change by every caller carries it; one whose change has a default
        // lets a caller open the write without saying what it changes.
        QTest::newRow("write helper taking its change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db, TDataChange change)\n{\n    TWriteOperation op(db, change);\n"
                                          "    return op.commit();\n}\n")}}
            << QStringList{};
        QTest::newRow("write helper with a default change")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool post(CompanyDatabase &db, TDataChange change = TDataChange::PostingRun)\n{\n"
                                          "    TWriteOperation op(db, change);\n    return op.commit();\n}\n")}}
            << QStringList{QStringLiteral("post")};
        QTest::newRow("folder handle's rename in the company folder")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool moveAside(TDGear &g)\n{\n    return mv::renamePath(g.CompanyPath() + \"a\", g.CompanyPath() + \"b\");\n}\n")}}
            << QStringList{QStringLiteral("moveAside")};
        QTest::newRow("save file class in the company folder")
            << SourceTree{{QStringLiteral("x/run.cpp"),
                           QStringLiteral("bool keep(const QString &companyPath)\n{\n    mv::SaveFile out(companyPath + \"x\");\n    return out.commit();\n}\n")}}
            << QStringList{QStringLiteral("keep")};
        // The helper in one file, its caller in another that forgets the question: both named.
        QTest::newRow("helper called across files without the change")
            << SourceTree{{QStringLiteral("x/marks.h"), header},
                          {QStringLiteral("x/marks.cpp"), helper},
                          {QStringLiteral("y/dialog.cpp"),
                           QStringLiteral("#include \"x/marks.h\"\nvoid TDlg::onOk()\n{\n    saveMarks(gear->CompanyPath());\n}\n")}}
            << QStringList{QStringLiteral("saveMarks"), QStringLiteral("TDlg::onOk")};
        QTest::newRow("helper called across files after the question")
            << SourceTree{{QStringLiteral("x/marks.h"), header},
                          {QStringLiteral("x/marks.cpp"), helper},
                          {QStringLiteral("y/dialog.cpp"),
                           QStringLiteral("#include \"x/marks.h\"\nvoid TDlg::onOk()\n{\n    if (RefuseCompanyChange(TDataChange::PostingRun)) return;\n"
                                          "    saveMarks(gear->CompanyPath());\n}\n")}}
            << QStringList{};
        // Two hops: a generic file saver (no folder named), a settings save naming the folder,
        // a dialog calling that one: the dialog is named through the settings save.
        QTest::newRow("helper chain across files")
            << SourceTree{{QStringLiteral("x/files.h"), QStringLiteral("inline bool saveIni(IniFile &ini) { return ini.save(); }\n")},
                          {QStringLiteral("x/settings.h"), QStringLiteral("bool saveSettings(const QString &companyPath);\n")},
                          {QStringLiteral("x/settings.cpp"),
                           QStringLiteral("#include \"x/files.h\"\nbool saveSettings(const QString &companyPath)\n{\n"
                                          "    IniFile ini(companyPath + \"s.ini\");\n    return saveIni(ini);\n}\n")},
                          {QStringLiteral("y/dialog.cpp"),
                           QStringLiteral("#include \"x/settings.h\"\nvoid TDlg::onOk()\n{\n    saveSettings(gear->CompanyPath());\n}\n")}}
            << QStringList{QStringLiteral("saveSettings"), QStringLiteral("TDlg::onOk")};
        // The save takes its change and asks it: its callers need not ask.
        QTest::newRow("save that takes its change")
            << SourceTree{{QStringLiteral("x/marks.h"),
                           QStringLiteral("bool saveMarks(const QString &companyPath, TDataChange change);\n")},
                          {QStringLiteral("x/marks.cpp"),
                           QStringLiteral("bool saveMarks(const QString &companyPath, TDataChange change)\n{\n"
                                          "    if (RefuseCompanyChange(change, true)) return false;\n"
                                          "    IniFile ini(companyPath + \"Jelek.ini\");\n    return ini.save();\n}\n")},
                          {QStringLiteral("y/dialog.cpp"),
                           QStringLiteral("#include \"x/marks.h\"\nvoid TDlg::onOk()\n{\n"
                                          "    saveMarks(gear->CompanyPath(), TDataChange::PostingRun);\n}\n")}}
            << QStringList{};
        // A change taken as an argument but never used carries nothing.
        QTest::newRow("change taken and dropped")
            << SourceTree{{QStringLiteral("x/marks.cpp"),
                           QStringLiteral("bool saveMarks(const QString &companyPath, TDataChange)\n{\n"
                                          "    return QFile::remove(companyPath + \"Jelek.ini\");\n}\n")}}
            << QStringList{QStringLiteral("saveMarks")};
        // A file written outside the company folder (an export the user named) is no change.
        QTest::newRow("file outside the company folder")
            << SourceTree{{QStringLiteral("x/export.cpp"),
                           QStringLiteral("bool exportTo(const QString &fileName)\n{\n    QSaveFile f(fileName);\n    return f.commit();\n}\n")}}
            << QStringList{};
    }
    // The check is shown to catch: source text planted with a writer that carries no change,
    // in one file or through a helper of another, is named; the same text with the question
    // asked, or the change taken as the save's argument, passes.
    void checkCatchesPlantedWriters()
    {
        QFETCH(SourceTree, tree);
        QFETCH(QStringList, named);
        const QStringList found = writersWithoutTheirChange(tree, {});
        QStringList names;
        static const QRegularExpression nameOf(QStringLiteral(R"(^[^:]+:\d+: (\S+) writes)"));
        for (const QString &line : found) names << nameOf.match(line).captured(1);
        QCOMPARE(names, named);
    }

    // The source check (deletesByRowIdAlone): no function of src/ outside the storage layer
    // deletes a row by its row id alone; each one let through compares what its user was asked
    // on inside its write, and a test attacks it from a second desk.
    void noDeleteByRowIdAlone()
    {
        const QStringList exempt{
            // The release reads its register row again under the write lock and compares it
            // with the row asked about (the two-desk release rows attack it).
            QStringLiteral("periodend/vatreturns.cpp ReleaseFinishedVatList"),
            // The repair compares every row it changes with the row as its run saw it, under
            // the write lock (the service's two-desk tests attack it).
            QStringLiteral("service/servicerepair.cpp TRepairWriter::apply"),
        };
        const SourceTree tree = programSources();
        QVERIFY2(tree.size() > 200, "the sources were not found");
        const QStringList found = deletesByRowIdAlone(tree, {QStringLiteral("data/storage/")}, exempt);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void deleteCheckCatchesPlantedDeletes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("named");
        const QString open = QStringLiteral("bool drop(CompanyDatabase &db, mvdata::Table &rates, qint64 id)\n{\n    ");
        QTest::newRow("SQL by row id") << open + QStringLiteral("return db.exec(\"DELETE FROM %1 WHERE rowid=?\", {id});\n}\n") << true;
        QTest::newRow("SQL by row id, upper case, among other terms")
            << open + QStringLiteral("return db.exec(\"delete from T where KOD=? AND ROWID IN (SELECT 1)\", {id});\n}\n") << true;
        QTest::newRow("SQL by key") << open + QStringLiteral("return db.exec(\"DELETE FROM T WHERE KOD=?\", {id});\n}\n") << false;
        QTest::newRow("SQL reading by row id") << open + QStringLiteral("return db.exec(\"SELECT 1 FROM T WHERE rowid=?\", {id});\n}\n") << false;
        QTest::newRow("remove of a table parameter") << open + QStringLiteral("return rates.remove();\n}\n") << true;
        QTest::newRow("remove of a data module's table") << open + QStringLiteral("return DGear()->DB_Devizak.remove();\n}\n") << true;
        QTest::newRow("remove of a list's table") << open + QStringLiteral("return table().remove();\n}\n") << true;
        QTest::newRow("remove of a declared table through a pointer")
            << open + QStringLiteral("mvdata::Table *t = &rates;\n    return t->remove();\n}\n") << true;
        QTest::newRow("remove as seen") << open + QStringLiteral("return rates.remove(seen);\n}\n") << false;
        QTest::newRow("remove of a file") << open + QStringLiteral("QFile mark(path);\n    return mark.remove();\n}\n") << false;
        QTest::newRow("row id only in a comment") << open + QStringLiteral("// DELETE FROM T WHERE rowid=? was here\n    return rates.remove(seen);\n}\n") << false;
    }
    // The check is shown to catch: a delete by row id planted in a file is named with its
    // function; the same file deleting by key or by the state asked on passes.
    void deleteCheckCatchesPlantedDeletes()
    {
        QFETCH(QString, text);
        QFETCH(bool, named);
        const QStringList found = deletesByRowIdAlone({{QStringLiteral("x/drop.cpp"), text}}, {}, {});
        QCOMPARE(found, named ? QStringList{QStringLiteral("x/drop.cpp:2: drop deletes by row id alone")} : QStringList{});
        // The same in a file of the storage layer, or named as let through, is not judged.
        QCOMPARE(deletesByRowIdAlone({{QStringLiteral("x/drop.cpp"), text}}, {QStringLiteral("x/")}, {}), QStringList());
        QCOMPARE(deletesByRowIdAlone({{QStringLiteral("x/drop.cpp"), text}}, {}, {QStringLiteral("x/drop.cpp drop")}), QStringList());
    }

    // The source check (positionsByRowIdAlone): no function of src/ outside the storage layer
    // finds a row by its row id alone or reads the row a failed move left it on.
    void noPositionByRowIdAlone()
    {
        const SourceTree tree = programSources();
        QVERIFY2(tree.size() > 200, "the sources were not found");
        const QStringList found = positionsByRowIdAlone(tree, {QStringLiteral("data/storage/")}, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void positionCheckCatchesPlantedMoves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("named");
        const QString open = QStringLiteral("bool pick(mvdata::Table &rates, const mvdata::RowState &seen, qint64 id)\n{\n    ");
        QTest::newRow("bookmark made of a row id") << open + QStringLiteral("return rates.gotoBookmark(mvdata::Bookmark{id});\n}\n") << true;
        QTest::newRow("bookmark made of a state's row id")
            << open + QStringLiteral("if (!rates.gotoBookmark(Bookmark{seen.rowId})) return false;\n    return true;\n}\n") << true;
        QTest::newRow("move dropped") << open + QStringLiteral("rates.gotoBookmark(mark);\n    return rates.value(0).toBool();\n}\n") << true;
        QTest::newRow("move dropped after a condition")
            << open + QStringLiteral("if (!mark.isNull()) DGear()->DB_Devizak.gotoBookmark(mark);\n    return true;\n}\n") << true;
        QTest::newRow("move dropped through a pointer, after else")
            << open + QStringLiteral("if (id) return false;\n    else m.table->gotoBookmark(mark);\n    return true;\n}\n") << true;
        QTest::newRow("list positioned, result dropped") << open + QStringLiteral("positionTable();\n    accept();\n    return true;\n}\n") << true;
        QTest::newRow("move read") << open + QStringLiteral("if (!rates.gotoBookmark(mark)) rates.first();\n    return true;\n}\n") << false;
        QTest::newRow("move returned") << open + QStringLiteral("return m.table->gotoBookmark(mark) && rates.edit();\n}\n") << false;
        QTest::newRow("list positioned, result read") << open + QStringLiteral("if (!positionTable()) return false;\n    return true;\n}\n") << false;
        QTest::newRow("row as seen") << open + QStringLiteral("return rates.gotoRow(seen);\n}\n") << false;
        QTest::newRow("empty bookmark") << open + QStringLiteral("mvdata::Bookmark none{};\n    return none.isNull();\n}\n") << false;
        QTest::newRow("only in a comment") << open + QStringLiteral("// rates.gotoBookmark(Bookmark{id}); was here\n    return true;\n}\n") << false;
    }
    // The check is shown to catch: a move by row id alone, or one whose failure is not read,
    // planted in a file is named with its function; the same file reading the result passes.
    void positionCheckCatchesPlantedMoves()
    {
        QFETCH(QString, text);
        QFETCH(bool, named);
        const QStringList found = positionsByRowIdAlone({{QStringLiteral("x/pick.cpp"), text}}, {}, {});
        QCOMPARE(found, named ? QStringList{QStringLiteral("x/pick.cpp:2: pick positions by row id alone")} : QStringList{});
        QCOMPARE(positionsByRowIdAlone({{QStringLiteral("x/pick.cpp"), text}}, {QStringLiteral("x/")}, {}), QStringList());
        QCOMPARE(positionsByRowIdAlone({{QStringLiteral("x/pick.cpp"), text}}, {}, {QStringLiteral("x/pick.cpp pick")}), QStringList());
    }

    // The splitter the check above judges by: functions found whole, with their names, and
    // braces in comments and texts counting for nothing.
    void sourceFunctionsAreFoundWhole()
    {
        const QString text = QStringLiteral(
            "namespace {\n"
            "int helper(int a) { return a; }   // { a brace in a comment\n"
            "}\n"
            "bool TThing::Save(TDataChange change) const\n"
            "{\n"
            "    const char *s = \"}{\";\n"
            "    auto f = [&](int x) { return x > 0; };\n"
            "    return f(1);\n"
            "}\n"
            "struct S { void inner() { TWriteOperation op(db); } };\n");
        const QList<SourceFunction> functions = sourceFunctions(text);
        QStringList names;
        for (const SourceFunction &f : functions) names << QStringLiteral("%1@%2").arg(f.name).arg(f.line);
        QCOMPARE(names, QStringList({QStringLiteral("helper@2"), QStringLiteral("TThing::Save@5"), QStringLiteral("inner@10")}));
        QVERIFY(functions[1].body.contains(QStringLiteral("return f(1);")));
        QVERIFY(functions[1].parameters.contains(QStringLiteral("TDataChange change")));
        QVERIFY(functions[2].body.contains(QStringLiteral("TWriteOperation op(db);")));
    }

    // Every writer of the period-end and service runs asks its change by kind, never a bare
    // level number: the one table decides.
    void noBareLevelsInTheRuns()
    {
        const QString src = QStringLiteral(MV_SOURCE_DIR);
        const QRegularExpression bare(QStringLiteral(R"(\bCheckUserRights\s*\(\s*\d)"));
        QStringList found;
        for (const QString folder : {QStringLiteral("periodend"), QStringLiteral("service")}) {
            QDirIterator it(src + u'/' + folder, {QStringLiteral("*.cpp")}, QDir::Files);
            while (it.hasNext()) {
                const QString file = it.next();
                const QStringList lines = QString::fromUtf8(readTestFile(file)).split(u'\n');
                for (int i = 0; i < lines.size(); ++i)
                    if (bare.match(lines[i]).hasMatch())
                        found << QStringLiteral("%1:%2: %3").arg(QDir(src).relativeFilePath(file)).arg(i + 1).arg(lines[i].trimmed());
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestCompanyChanges)
#include "tst_companychanges.moc"
