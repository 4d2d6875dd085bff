/*
 * Turns an error number into message text by joining words from a fixed switch with the symbolic
 * name from the C library. It works on the number passed in and does not read errno, so a caller
 * has to keep errno before another call changes it.
 */
#include "platform/errnotext.h"

#include <cerrno>
#include <cstring>

namespace mv {

namespace {

// The errors a file, folder or lock of the program meets; any other is said by its name.
QString errorWords(int err)
{
    switch (err) {
    case ENOLCK: return QStringLiteral("nem érhető el zárolás");
    case EACCES: return QStringLiteral("nincs hozzá jogosultság");
    case EPERM: return QStringLiteral("a művelet nem engedélyezett");
    case ENOENT: return QStringLiteral("nem található");
    case EEXIST: return QStringLiteral("már létezik");
    case ENOSPC: return QStringLiteral("betelt a lemez");
    case EDQUOT: return QStringLiteral("elfogyott a lemezkvóta");
    case EROFS: return QStringLiteral("a meghajtó csak olvasható");
    case EIO: return QStringLiteral("adatátviteli (írási/olvasási) hiba");
    case ENOTDIR: return QStringLiteral("az útvonal egyik eleme nem mappa");
    case EISDIR: return QStringLiteral("mappa, nem fájl");
    case ELOOP: return QStringLiteral("hivatkozás (link) áll az útjában");
    case ENAMETOOLONG: return QStringLiteral("a név túl hosszú");
    case EBUSY: return QStringLiteral("foglalt");
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so it lands here; a case of its own would
    // be a duplicate label and not compile.
    case EAGAIN: return QStringLiteral("most nem érhető el, később újra próbálható");
    case ETXTBSY: return QStringLiteral("egy futó program használja");
    // The process limit and the system-wide limit share these words; the name in brackets still
    // tells them apart.
    case EMFILE:
    case ENFILE: return QStringLiteral("túl sok a megnyitott fájl");
    case ENXIO: return QStringLiteral("nincs mögötte eszköz vagy olvasó");
    case EINVAL: return QStringLiteral("érvénytelen kérés");
    case EOPNOTSUPP: return QStringLiteral("a meghajtó nem támogatja");
    case ENOSYS: return QStringLiteral("a rendszer nem támogatja");
    case ESTALE: return QStringLiteral("a hálózati fájl már nem érhető el (elavult hivatkozás)");
    case EXDEV: return QStringLiteral("másik meghajtón van");
    case ENOTEMPTY: return QStringLiteral("a mappa nem üres");
    case EFBIG: return QStringLiteral("a fájl túl nagy");
    case EINTR: return QStringLiteral("a művelet megszakadt");
    case ETIMEDOUT: return QStringLiteral("lejárt a várakozási idő");
    case ENOMEM: return QStringLiteral("elfogyott a memória");
    default: return QStringLiteral("rendszerhiba");
    }
}

} // namespace

QString systemErrorText(int err)
{
    // A GNU extension that gives null for a number it does not know; the number then stands in the
    // brackets, so 9999 reads "rendszerhiba (9999)".
    const char *name = ::strerrorname_np(err);
    return QStringLiteral("%1 (%2)").arg(errorWords(err), name ? QString::fromLatin1(name) : QString::number(err));
}

} // namespace mv
