#pragma once
// A release key pair made for one test run: tests sign update files with its secret half and
// hand its public half to the code under test in place of the built-in key. Include only from
// tests that link the shell (which brings libsodium).
#include "shell/updatesignature.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

class TestReleaseKey {
public:
    TestReleaseKey()
    {
        if (sodium_init() < 0) return;
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        m_secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(m_secret.data()));
    }

    QByteArray sign(const QByteArray &data) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char *>(m_secret.constData()));
        return sig;
    }

    // Writes the signature of the file's contents into its signature file.
    bool signFile(const QString &fileName) const
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) return false;
        QFile sig(updatesig::SignatureFileOf(fileName));
        return sig.open(QIODevice::WriteOnly | QIODevice::Truncate) && sig.write(sign(f.readAll())) == crypto_sign_BYTES;
    }

    QByteArray publicKey;

private:
    QByteArray m_secret;
};
