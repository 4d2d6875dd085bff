/*
 * Reads the guide's pages from its folder, lists and searches them, and finds the page for a form.
 * Page files go through ReadGuideFile, which checks the path before it reads. GuideContents
 * derives the page order from the links of the contents page, and SearchGuide filters that same
 * list. For a form, FormClassChain supplies class names from the most derived upwards and
 * PageOfForm looks them up in a fixed table. Nothing read from disk is cached, so changed pages
 * show up at the next call.
 */
#include "app/helpcontents.h"

#include "platform/userfile.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace help {

namespace {

// A file that can't be read and an empty one both give an empty string; callers treat the two
// alike and leave the page out.
QString readPage(const QString &folder, const QString &file)
{
    QByteArray bytes;
    if (!ReadGuideFile(folder, file, &bytes)) return QString();
    return QString::fromUtf8(bytes);
}

QString titleOf(const QString &html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    if (!m.hasMatch()) return QString();
    // Passing the title through a text document turns HTML entities into characters, and
    // simplified() joins a title broken over several lines. A page without a title gets an empty
    // one.
    QTextDocument doc;
    doc.setHtml(m.captured(1));
    return doc.toPlainText().simplified();
}

// A link of the contents page that names a page of the guide's own folder: a plain file name
// ending in .html, its anchor dropped.
QString pageOfLink(const QString &href)
{
    // "szamla.html#fej" becomes "szamla.html". A bare "#fej" leaves nothing, fails the pattern and
    // is dropped, as is a name with a slash, a colon or an upper-case ending.
    const QString file = href.section(u'#', 0, 0).trimmed();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+\\.html$"));
    return plain.match(file).hasMatch() ? file : QString();
}

} // namespace

bool ReadGuideFile(const QString &folder, const QString &file, QByteArray *data, QString *error)
{
    // Both paths are made absolute and cleaned first, so ".." parts are resolved before the prefix
    // test below. An absolute file name replaces the root in filePath and has to pass the same
    // test.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(root).filePath(file));
    // The slash belongs to the comparison: without it a sibling folder such as "Sugo2" would pass
    // as lying inside "Sugo".
    if (!path.startsWith(root + u'/')) {
        if (error) *error = QStringLiteral("A(z) %1 nem a súgó mappájában van.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    mv::UserFileOptions options;
    options.maxSize = MaxGuideFileSize;
    const mv::UserFileResult read = mv::readUserFile(path, data, options);
    if (!read.ok && error) *error = read.error;
    return read.ok;
}

QString GuideFolder(const QString &dataRoot)
{
    // An empty root stays empty and gives the relative "Sugo/"; adding a slash to it would point
    // at the top of the file system. "/adat" and "/adat/" both give "/adat/Sugo/".
    QString root = dataRoot;
    if (!root.isEmpty() && !root.endsWith(u'/')) root += u'/';
    return root + QStringLiteral("Sugo/");
}

QList<Page> GuideContents(const QString &folder)
{
    const QString html = readPage(folder, ContentsPage);
    if (html.isEmpty()) return {};
    QList<Page> pages{{ContentsPage, titleOf(html)}};
    // Starts with the contents page itself, so a link back to it does not list it twice.
    QSet<QString> seen{ContentsPage};
    // Finds only href values in double quotes; other attributes may stand before the href.
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString file = pageOfLink(it.next().captured(1));
        if (file.isEmpty() || seen.contains(file)) continue;
        // Marked before the page is read, so a missing page linked several times is tried just
        // once.
        seen.insert(file);
        const QString page = readPage(folder, file);
        if (page.isEmpty()) continue;
        pages.append({file, titleOf(page)});
    }
    return pages;
}

QList<Page> SearchGuide(const QString &folder, const QString &query)
{
    // simplified() turns tabs and repeated spaces into single spaces, so a query of blanks yields
    // no words and returns before any file is read.
    const QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    QList<Page> found;
    for (const Page &p : GuideContents(folder)) {
        QTextDocument doc;
        // The search runs on the rendered text, so tag and attribute names don't count as hits.
        // Each page is read a second time here, since GuideContents keeps only its file name and
        // title.
        doc.setHtml(readPage(folder, p.file));
        const QString text = doc.toPlainText();
        // Words match as parts of longer words and in any order: "lap" is found in "alap".
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&text](const QString &w) { return text.contains(w, Qt::CaseInsensitive); });
        if (all) found.append(p);
    }
    return found;
}

QString PageOfForm(const QStringList &classChain)
{
    // A form's class, or the base class its kind of form shares, with its page.
    static const QHash<QString, QString> pages = {
        {QStringLiteral("TKeldorMain"), ContentsPage},
        {QStringLiteral("TFirmFM"), QStringLiteral("ceg.html")},
        {QStringLiteral("TCegAdatDlg"), QStringLiteral("ceg.html")},
        {QStringLiteral("TSettingsDialog"), QStringLiteral("telepites.html")},
        {QStringLiteral("TAuthenticationFM"), QStringLiteral("telepites.html")},
        {QStringLiteral("TRegisterListForm"), QStringLiteral("torzsadatok.html")},
        {QStringLiteral("TRegisterDialog"), QStringLiteral("torzsadatok.html")},
        {QStringLiteral("TDevizaFM"), QStringLiteral("torzsadatok.html")},
        {QStringLiteral("TDevizaDlg"), QStringLiteral("torzsadatok.html")},
        {QStringLiteral("TPreBizonylatDlg"), QStringLiteral("konyveles.html")},
        {QStringLiteral("TBizonylat_N1_Dlg"), QStringLiteral("nyitas.html")},
        {QStringLiteral("TBizonylat_N2_Dlg"), QStringLiteral("nyitas.html")},
        {QStringLiteral("TBizonylat_A_Dlg"), QStringLiteral("szamla.html")},
        {QStringLiteral("TBizonylat_C_Dlg"), QStringLiteral("penztar.html")},
        {QStringLiteral("TBizonylatItemDlg"), QStringLiteral("bank.html")},
        {QStringLiteral("TBizonylatFM"), QStringLiteral("karbantartas.html")},
        {QStringLiteral("TBizKarbantartoKeresoDlg"), QStringLiteral("karbantartas.html")},
        {QStringLiteral("TBizonylatQSFM"), QStringLiteral("karbantartas.html")},
        {QStringLiteral("TListFilterDialog"), QStringLiteral("listak.html")},
        {QStringLiteral("TMerlegNyomtatvanyFM"), QStringLiteral("listak.html")},
        {QStringLiteral("TKesKamatForm"), QStringLiteral("listak.html")},
        {QStringLiteral("TListaFM"), QStringLiteral("listak.html")},
        {QStringLiteral("TListaBetoltesFM"), QStringLiteral("listak.html")},
        {QStringLiteral("TPreviewForm"), QStringLiteral("listak.html")},
        // The VAT list's and the EU listings' dialogs are filter dialogs, but the VAT page
        // covers them.
        {QStringLiteral("TVatListParamsForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TAFAKimutatForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TAFAElszamolForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TAFAToltesForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TBevallas0460Form"), QStringLiteral("afa.html")},
        {QStringLiteral("TBevallasInputFM"), QStringLiteral("afa.html")},
        {QStringLiteral("TBevallasBizonylatokForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TEUConvertForm"), QStringLiteral("afa.html")},
        {QStringLiteral("TNyitoZaroDlg"), QStringLiteral("zaras.html")},
        {QStringLiteral("TEvzarasForm"), QStringLiteral("zaras.html")},
        {QStringLiteral("TEvNyitasForm"), QStringLiteral("zaras.html")},
        // Transfers are kept like a register, but the period-end page describes them.
        {QStringLiteral("TAtvezetesekFM"), QStringLiteral("zaras.html")},
        {QStringLiteral("TAtvezetesDlg"), QStringLiteral("zaras.html")},
        {QStringLiteral("TAtvezetesekListaForm"), QStringLiteral("zaras.html")},
        {QStringLiteral("TAtvezetesekParameterForm"), QStringLiteral("zaras.html")},
        {QStringLiteral("TArfolyamKulonbozetDlg"), QStringLiteral("zaras.html")},
        {QStringLiteral("TAFAAranyositoDlg"), QStringLiteral("afa.html")},
        {QStringLiteral("TBoltiAranyositasFM"), QStringLiteral("afa.html")},
        {QStringLiteral("TImportDlg"), QStringLiteral("import.html")},
        {QStringLiteral("TExclusiveServiceDlg"), QStringLiteral("mentes.html")},
    };
    // The order of the chain decides, not the order of the table. A TVatListParamsForm derived
    // from TListFilterDialog meets its own entry first and gets "afa.html"; a filter dialog
    // without an entry of its own falls through to "listak.html".
    for (const QString &c : classChain) {
        // A class inside a namespace names itself with it ("reports::TListaFM").
        const qsizetype colons = c.lastIndexOf(QLatin1String("::"));
        // In "reports::TListaFM" the last colons are at 7, so mid(9) leaves "TListaFM". Without
        // colons the index is -1 and the name is used whole.
        const auto it = pages.constFind(colons < 0 ? c : c.mid(colons + 2));
        if (it != pages.constEnd()) return it.value();
    }
    return ContentsPage;
}

QStringList FormClassChain(const QObject &form)
{
    QStringList chain;
    // The dynamic type's name: a class without Q_OBJECT has no meta-object of its own.
    const char *mangled = typeid(form).name();
    int status = 0;
    // With no buffer passed in, the function allocates the result with malloc, so it must be
    // released with free. On failure it returns null, which free accepts, and the chain then
    // starts with the meta-object's name.
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && plain) chain << QString::fromLatin1(plain);
    std::free(plain);
    for (const QMetaObject *m = form.metaObject(); m; m = m->superClass()) {
        const QString name = QString::fromLatin1(m->className());
        // For a class with Q_OBJECT the first meta-object repeats the name already taken from
        // typeid, so it is skipped. Without Q_OBJECT, metaObject() starts at the nearest base that
        // has one, and that name is added.
        if (chain.isEmpty() || chain.constFirst() != name) chain << name;
    }
    return chain;
}

} // namespace help
