#include "shell/updatesignature.h"
#include "platform/userfile.h"

#include <QFile>

#include <sodium.h>

namespace updatesig {

namespace {

// The publisher's release key (public half). The secret half is kept by the publisher and
// never leaves its signing machine.
constexpr unsigned char ReleaseKey[PublicKeySize] = {
    0xd7, 0xa0, 0x61, 0x3e, 0x11, 0x13, 0x2d, 0xe6,
    0xa5, 0x16, 0xb1, 0x4e, 0x86, 0x94, 0x18, 0x97,
    0xe1, 0x52, 0x1e, 0x16, 0x17, 0xc5, 0x94, 0xe5,
    0xcf, 0xe4, 0x23, 0xa5, 0xcb, 0x75, 0xbd, 0xe6,
};

// An update archive is at most a few hundred megabytes; a file beyond this is not one.
constexpr qint64 MaxSignedFileSize = qint64(2) * 1024 * 1024 * 1024;

} // namespace

QByteArray BuiltInPublicKey()
{
    return QByteArray(reinterpret_cast<const char *>(ReleaseKey), PublicKeySize);
}

QString SignatureFileOf(const QString &fileName) { return fileName + QStringLiteral(".sig"); }

bool VerifyDetached(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != SignatureSize || publicKey.size() != PublicKeySize) return false;
    if (sodium_init() < 0) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

bool VerifyFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey)
{
    QFile f;
    mv::UserFileOptions options;
    options.maxSize = MaxSignedFileSize;
    if (!mv::openUserFile(f, fileName, options).ok) return false;
    if (f.size() == 0) return VerifyDetached(QByteArray(), signature, publicKey);
    // Mapped, so a large archive is not copied into memory first.
    const uchar *mapped = f.map(0, f.size());
    if (mapped) {
        const bool ok = VerifyDetached(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size()),
                                       signature, publicKey);
        f.unmap(const_cast<uchar *>(mapped));
        return ok;
    }
    return VerifyDetached(f.readAll(), signature, publicKey);
}

bool VerifyFile(const QString &fileName, const QByteArray &publicKey)
{
    QFile sig;
    if (!mv::openUserFile(sig, SignatureFileOf(fileName)).ok) return false;
    const QByteArray signature = sig.read(SignatureSize + 1);
    return VerifyFile(fileName, signature, publicKey);
}

} // namespace updatesig
