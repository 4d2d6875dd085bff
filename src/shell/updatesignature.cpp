#include "shell/updatesignature.h"
#include "platform/userfile.h"

#include <QFile>

#include <sodium.h>

#include <cstring>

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

namespace {

// Ed25519 verification with the message hashed a piece at a time (RFC 8032, 5.1.7): the
// signature (R, S) holds when S is a canonical scalar and [S]B = R + [k]A, k = SHA-512(R || A
// || M) mod L. The key and R must be points of the prime-order group (as the release key and
// every signature made with it are).
bool verifyStreamed(QIODevice &in, const QByteArray &signature, const QByteArray &publicKey, const std::atomic<bool> *stop)
{
    if (signature.size() != SignatureSize || publicKey.size() != PublicKeySize) return false;
    if (sodium_init() < 0) return false;
    const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
    const auto *key = reinterpret_cast<const unsigned char *>(publicKey.constData());
    const unsigned char *r = sig, *s = sig + 32;
    if (!crypto_core_ed25519_is_valid_point(key) || !crypto_core_ed25519_is_valid_point(r)) return false;
    // S below the group order L: reducing it changes nothing.
    unsigned char wide[64] = {};
    std::memcpy(wide, s, 32);
    unsigned char reduced[32];
    crypto_core_ed25519_scalar_reduce(reduced, wide);
    if (sodium_memcmp(reduced, s, 32) != 0) return false;

    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, r, 32);
    crypto_hash_sha512_update(&state, key, 32);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load()) return false;
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0) return false;
        if (n == 0) break;
        crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char *>(piece.constData()),
                                  static_cast<unsigned long long>(n));
    }
    unsigned char digest[64], k[32];
    crypto_hash_sha512_final(&state, digest);
    crypto_core_ed25519_scalar_reduce(k, digest);

    unsigned char sb[32], ka[32], expected[32];
    if (crypto_scalarmult_ed25519_base_noclamp(sb, s) != 0) return false;
    if (crypto_scalarmult_ed25519_noclamp(ka, k, key) != 0) return false;
    if (crypto_core_ed25519_sub(expected, sb, ka) != 0) return false;
    return sodium_memcmp(expected, r, 32) == 0;
}

bool verifyFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey,
                const std::atomic<bool> *stop)
{
    QFile f;
    mv::UserFileOptions options;
    options.maxSize = MaxSignedFileSize;
    if (!mv::openUserFile(f, fileName, options).ok) return false;
    return verifyStreamed(f, signature, publicKey, stop);
}

QByteArray signatureOf(const QString &fileName)
{
    QFile sig;
    if (!mv::openUserFile(sig, SignatureFileOf(fileName)).ok) return {};
    return sig.read(SignatureSize + 1);
}

} // namespace

bool VerifyFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey)
{
    return verifyFile(fileName, signature, publicKey, nullptr);
}

bool VerifyFile(const QString &fileName, const QByteArray &publicKey)
{
    return verifyFile(fileName, signatureOf(fileName), publicKey, nullptr);
}

bool VerifyFile(const QString &fileName, const QByteArray &publicKey, const std::atomic<bool> &stop)
{
    return verifyFile(fileName, signatureOf(fileName), publicKey, &stop);
}

} // namespace updatesig
