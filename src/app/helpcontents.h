#pragma once
// The user guide: Hungarian HTML pages shipped in the data root's "Sugo" folder. Its contents
// page lists the other pages; this part reads the pages' order and titles, searches their
// text and tells which page belongs to a form, without widgets.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace help {

// The contents page, which the menu item "Dokumentáció" opens.
inline const QString ContentsPage = QStringLiteral("index.html");

// A page or a picture of the guide is never larger than this.
constexpr qint64 MaxGuideFileSize = 32 * 1024 * 1024;

// The bytes of `file` (relative to the guide's `folder`, kept inside it). Only a plain file of
// a sane size is read: whatever else stands there (a pipe, a device, a folder) is refused at
// once. False with `error` saying what was found where.
bool ReadGuideFile(const QString &folder, const QString &file, QByteArray *data, QString *error = nullptr);

// The guide's folder under a data root ("<root>/Sugo/").
QString GuideFolder(const QString &dataRoot);

struct Page {
    QString file;    // relative to the guide's folder, e.g. "szamla.html"
    QString title;   // the page's <title>

    bool operator==(const Page &) const = default;
};

// The contents page followed by the pages it links, in the order of their links (each once;
// links to anchors of a page count as that page, links leaving the folder are left out).
QList<Page> GuideContents(const QString &folder);

// The pages of the contents whose text holds every word of `query` (case ignored; Hungarian
// accents count as written), in the contents' order. Empty for a query of no words.
QList<Page> SearchGuide(const QString &folder, const QString &query);

// The page of a form, by the class names from the form's own class up through its bases (the
// first one the guide has a page for wins; a namespace before a name is passed over); the contents page for a form without a page of
// its own.
QString PageOfForm(const QStringList &classChain);

// The class names of `form` for PageOfForm: its own class first, also when that class declares
// no meta-object of its own (a dialog that only specialises a kind of form), then the classes
// of its meta-object chain up to QObject.
QStringList FormClassChain(const QObject &form);

} // namespace help
