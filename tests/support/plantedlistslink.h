#pragma once
// A company's saved lists reached through a link another user planted. Under a fresh data root
// (the provided one while this lives), `linked` (relative to the root: the lists' folder
// "Dat001/ListaMentesek" or the company folder "Dat001") is a link to a folder of his holding a
// lists' folder with an index `<indexName>.ini` naming the list "Havi", and that list. What the
// program reads, writes or removes there shows in theirsTree().
#include "plantedentries.h"
#include "platform/userfile.h"
#include "testfiles.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

class PlantedListsLink {
public:
    PlantedListsLink(const QString &linked, const QString &indexName)
    {
        s_root = m_root.path();
        mv::setDataRootProvider([] { return s_root; });
        const QString target = m_theirs.filePath(QStringLiteral("hova"));
        const QString lists = linked == u"Dat001" ? target + QStringLiteral("/ListaMentesek") : target;
        const QByteArray list = indexName.toUtf8() + "001.lst";
        m_link = m_root.filePath(linked);
        m_valid = writeTestFile(lists + u'/' + indexName + QStringLiteral(".ini"),
                                "[Havi]\r\nFILENEV=" + list + "\r\nPAGECOUNT=1\r\n")
                  && writeTestFile(lists + u'/' + QString::fromUtf8(list), "<<PAGENUMBER=1>>\r\ntext=40;100;Left;Titok\r\n")
                  && (linked == u"Dat001" || QDir().mkpath(m_root.filePath(QStringLiteral("Dat001"))))
                  && QFile::link(target, m_link);
        m_before = theirsTree();
    }
    ~PlantedListsLink() { mv::setDataRootProvider(nullptr); }
    PlantedListsLink(const PlantedListsLink &) = delete;
    PlantedListsLink &operator=(const PlantedListsLink &) = delete;

    // Whether everything was planted.
    bool isValid() const { return m_valid; }
    QString root() const { return m_root.path(); }
    // The lists' folder as the program names it, beneath the root.
    QString listsFolder() const { return m_root.filePath(QStringLiteral("Dat001/ListaMentesek")); }
    // The planted link's path.
    QString link() const { return m_link; }
    QMap<QString, QByteArray> theirsTree() const { return plantedTree(m_theirs.path()); }
    // Where the link leads as it was planted.
    const QMap<QString, QByteArray> &theirsBefore() const { return m_before; }

private:
    static inline QString s_root;
    QTemporaryDir m_root, m_theirs;
    QString m_link;
    bool m_valid = false;
    QMap<QString, QByteArray> m_before;
};
