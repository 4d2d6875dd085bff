#pragma once
// Text encodings the program meets outside its own files: the Windows Central European code
// page of older files and sibling programs, the DOS Central European code page of matrix
// printers, and UTF-8 (what the program writes for itself).
#include <QByteArray>
#include <QString>

namespace mv {

enum class TextCodec { Utf8, Windows1250, Cp852 };

// True when `data` is well-formed UTF-8 (a leading byte-order mark is allowed).
bool isValidUtf8(const QByteArray &data);
// The offset of the first byte that starts no whole UTF-8 character (a stray continuation
// byte, a sequence cut short or broken off, an overlong form, a surrogate, a code above
// U+10FFFF), -1 when `data` is well-formed. When `anyMultiByte` is given, the whole of `data`
// is read and it tells whether any whole multi-byte character stands in it, before or after
// the damage.
qsizetype firstInvalidUtf8(const QByteArray &data, bool *anyMultiByte = nullptr);
bool hasUtf8Bom(const QByteArray &data);

// Decodes `data` in `codec`; a UTF-8 byte-order mark is dropped.
QString decodeText(const QByteArray &data, TextCodec codec);

// Encodes `text` in `codec`. A character the code page lacks becomes '?' and, when `lossless`
// is given, sets it to false; `replaced` counts those characters.
QByteArray encodeText(const QString &text, TextCodec codec, bool *lossless = nullptr, int *replaced = nullptr);

// Reads a file's bytes the way outside text is read: well-formed UTF-8 (with or without a
// byte-order mark) is UTF-8, anything else is the Windows Central European code page.
QString decodeDetected(const QByteArray &data, TextCodec *detected = nullptr);

// The encoding's name as declared in files written for peers (XML prologs and the like).
QString codecName(TextCodec codec);

} // namespace mv
