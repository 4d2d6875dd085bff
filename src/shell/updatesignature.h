#pragma once
// Authenticity of program updates: every update file (the update archive, a new maintenance
// utility) comes with a detached Ed25519 signature made with the publisher's release key. Only
// the public half is built into the programs; an update is used only when its signature
// verifies against it.
#include <QByteArray>
#include <QString>

#include <atomic>

namespace updatesig {

inline constexpr int PublicKeySize = 32;
inline constexpr int SignatureSize = 64;

// The release key's public half built into the program.
QByteArray BuiltInPublicKey();

// The signature file that goes with `fileName`: the same name with ".sig" appended. It holds
// the 64 signature bytes as they are.
QString SignatureFileOf(const QString &fileName);

// Whether `signature` is a valid signature of `data` under `publicKey`. False for a key or a
// signature of the wrong size.
bool VerifyDetached(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Whether the file's own signature file (SignatureFileOf) verifies the file's contents under
// `publicKey`. False when either file is missing or cannot be read.
bool VerifyFile(const QString &fileName, const QByteArray &publicKey);
// The same with a signature given as bytes.
bool VerifyFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey);
// The same, given up (false) within a megabyte read once `stop` is set: the file is hashed a
// piece at a time, so a check nobody waits for any more ends at once instead of reading a
// large archive to its end.
bool VerifyFile(const QString &fileName, const QByteArray &publicKey, const std::atomic<bool> &stop);

} // namespace updatesig
