#pragma once
// Writes update archives for the tests, laid out as the format gives it (the program only
// reads them): a 101-byte header, an optional block in the first volume, then per volume a
// chain of 90-byte entry headers, each followed by its data area (optional 255-byte long
// name, then the bytes).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

struct AmsTestEntry {
    quint8 kind = 1;
    qint32 id = 0;
    QByteArray shortName;   // up to 32 bytes
    QByteArray tag;         // up to 10 bytes, blank padded
    QByteArray longName;    // empty: no long name
    QByteArray data;        // the bytes as stored (compressed for kind 3)
    quint32 plainSize = 0;  // 0: data.size()
    quint16 part = 0;
    quint8 continued = 0;
};

// What the writer laid out: each entry header's offset in its volume.
struct AmsTestLayout {
    QByteArray bytes;
    QList<qint64> headerOffsets;
};

inline QByteArray amsTestHeader(quint16 volumeCount, quint8 major = 3, const QByteArray &comment = {},
                                const QByteArray &block = {}, double created = 45000.5)
{
    QByteArray h(101, '\0');
    const unsigned char sig[8] = {0x5D, 0xAA, 0x41, 0x4D, 0x53, 0, 0, 0};
    memcpy(h.data(), sig, 8);
    h[8] = char(major); h[9] = 2; h[10] = 1; h[11] = 1;
    h[12] = 1;
    const double le = qToLittleEndian(created);
    memcpy(h.data() + 13, &le, 8);
    qToLittleEndian<quint16>(volumeCount, h.data() + 33);
    memcpy(h.data() + 37, comment.constData(), size_t(qMin<qsizetype>(comment.size(), 32)));
    qToLittleEndian<quint32>(quint32(block.size()), h.data() + 69);
    return h;
}

// One volume: `header` (with the block for the first volume), then the entries chained.
inline AmsTestLayout amsTestVolume(const QByteArray &header, const QList<AmsTestEntry> &entries)
{
    AmsTestLayout out;
    out.bytes = header;
    for (int i = 0; i < entries.size(); ++i) {
        const AmsTestEntry &e = entries[i];
        const qint64 pos = out.bytes.size();
        QByteArray area;
        if (!e.longName.isEmpty()) area = e.longName.leftJustified(255, '\0', true);
        area += e.data;
        QByteArray h(90, '\0');
        h[0] = char(e.kind);
        qToLittleEndian<qint32>(e.id, h.data() + 1);
        qToLittleEndian<quint32>(quint32(e.data.size()), h.data() + 5);
        qToLittleEndian<quint32>(quint32(pos + 90), h.data() + 9);
        qToLittleEndian<quint32>(e.plainSize ? e.plainSize : quint32(e.data.size()), h.data() + 13);
        memcpy(h.data() + 17, e.shortName.constData(), size_t(qMin<qsizetype>(e.shortName.size(), 32)));
        const QByteArray tag = e.tag.leftJustified(10, ' ', true);
        memcpy(h.data() + 49, tag.constData(), 10);
        h[61] = char(e.continued);
        qToLittleEndian<quint16>(e.part, h.data() + 62);
        if (e.part != 0) qToLittleEndian<quint32>(quint32(e.data.size()), h.data() + 64);
        h[68] = e.longName.isEmpty() ? 0 : 1;
        const qint32 next = i + 1 < entries.size() ? qint32(pos + 90 + area.size()) : -1;
        qToLittleEndian<qint32>(next, h.data() + 70);
        out.headerOffsets.append(pos);
        out.bytes += h + area;
    }
    return out;
}

// Sets a 32-bit field of the entry header at `headerOffset`.
inline void amsTestPatch(QByteArray &bytes, qint64 headerOffset, int field, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + headerOffset + field);
}

inline QByteArray zlibBytes(const QByteArray &plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), Z_BEST_COMPRESSION);
    out.resize(int(size));
    return out;
}
