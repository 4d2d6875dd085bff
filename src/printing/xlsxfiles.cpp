/*
 * Makes a libxlsxwriter workbook in a folder that must belong to the effective user, and later
 * changes the file name the library opens at its close. The checks and the paths handed to the
 * library come from one open folder handle. The order is to create the book, fill it, aim it at
 * its final file or at the null device, and only then close it.
 */
#include "printing/xlsxfiles.h"

#include "platform/folderhandle.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

lxw_workbook *NewPrivateWorkbook(const QString &privateFolder, const QString &fileName, QString *error)
{
    mv::FolderHandle folder;
    if (!folder.openAsGiven(privateFolder, error)) return nullptr;
    struct stat st;
    // Any group or other permission bit refuses the folder: mode 0700 passes, 0750 does not.
    if (::fstat(folder.fd(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (error)
            *error = QStringLiteral("A(z) %1 mappa nem csak a program felhasználójáé, a munkafüzet nem írható bele.")
                         .arg(QDir::toNativeSeparators(folder.path()));
        return nullptr;
    }
    if (fileName.isEmpty() || fileName.contains(u'/') || folder.kindOf(fileName) != mv::EntryKind::Missing) {
        if (error) *error = QStringLiteral("A(z) %1 helyén már áll valami.").arg(QDir::toNativeSeparators(folder.filePath(fileName)));
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(folder.filePath(fileName));
    const QByteArray tmpDir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book && error)
        *error = QStringLiteral("A(z) %1 nem hozható létre.").arg(QDir::toNativeSeparators(folder.filePath(fileName)));
    return book;
}

void AimWorkbookAt(lxw_workbook *book, const QByteArray &fileName)
{
    // The library releases this name with free(), so the replacement has to come from strdup.
    std::free(book->filename);
    book->filename = strdup(fileName.constData());
}

void AimWorkbookAtNothing(lxw_workbook *book)
{
    AimWorkbookAt(book, QByteArrayLiteral("/dev/null"));
}
