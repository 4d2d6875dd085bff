#include "platform/codepage.h"
#include "platform/utf8walk.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <functional>
#include <memory>

namespace mv {

namespace {

const char *icuName(TextCodec codec)
{
    switch (codec) {
    case TextCodec::Windows1250: return "windows-1250";
    case TextCodec::Cp852: return "ibm-852";
    case TextCodec::Utf8: break;
    }
    return "UTF-8";
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter(TextCodec codec)
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(icuName(codec), &err));
    if (U_FAILURE(err)) return nullptr;
    return conv;
}

// Writes the substitution character for every character the code page lacks. The converter's
// own substitution callback drops invisible characters (byte-order mark, zero-width space,
// word joiner) silently instead; here they become "?" like any other.
// Counts them (one per character, a pair of surrogates being one) when given a counter.
void substituteEveryUnmappable(const void *context, UConverterFromUnicodeArgs *args, const UChar *, int32_t,
                               UChar32, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR) return;   // reset, close or clone: nothing to write
    if (context) ++*static_cast<int *>(const_cast<void *>(context));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, err);
}

} // namespace

bool hasUtf8Bom(const QByteArray &data)
{
    return data.startsWith("\xEF\xBB\xBF");
}

qsizetype walkUtf8(const QByteArray &data, const std::function<void(char32_t)> &onCharacter, bool readOn)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    qsizetype invalid = -1;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead byte: the sequence's length and the range its second byte must lie in (no
        // overlong forms, no surrogates, nothing above U+10FFFF); every further byte is a
        // continuation byte.
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        bool whole = len > 0 && i + len <= n && b[i + 1] >= lo && b[i + 1] <= hi;
        for (int k = 2; whole && k < len; ++k) whole = b[i + k] >= 0x80 && b[i + k] <= 0xBF;
        if (whole) {
            if (onCharacter) {
                char32_t code = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
                for (int k = 1; k < len; ++k) code = (code << 6) | (b[i + k] & 0x3F);
                onCharacter(code);
            }
            i += len;
        } else {
            if (invalid < 0) invalid = i;
            if (!readOn) break;
            ++i;
        }
    }
    return invalid;
}

qsizetype firstInvalidUtf8(const QByteArray &data, bool *anyMultiByte)
{
    bool multiByte = false;
    // Only the caller asking for whole characters further on needs the rest read.
    const qsizetype invalid = walkUtf8(
        data, anyMultiByte ? std::function<void(char32_t)>([&](char32_t) { multiByte = true; }) : nullptr, anyMultiByte != nullptr);
    if (anyMultiByte) *anyMultiByte = multiByte;
    return invalid;
}

bool isValidUtf8(const QByteArray &data)
{
    return firstInvalidUtf8(data) < 0;
}

QString decodeText(const QByteArray &data, TextCodec codec)
{
    if (codec == TextCodec::Utf8) {
        QByteArray body = hasUtf8Bom(data) ? data.mid(3) : data;
        return QString::fromUtf8(body);
    }
    ConverterPtr conv = openConverter(codec);
    if (!conv || data.isEmpty()) return QString();
    // A single-byte code page never gives more UTF-16 units than bytes.
    QString out(data.size(), Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                              data.constData(), int32_t(data.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return QString();
    out.truncate(n);
    return out;
}

QByteArray encodeText(const QString &text, TextCodec codec, bool *lossless, int *replaced)
{
    if (lossless) *lossless = true;
    if (replaced) *replaced = 0;
    if (codec == TextCodec::Utf8) return text.toUtf8();
    ConverterPtr conv = openConverter(codec);
    if (!conv || text.isEmpty()) return QByteArray();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setSubstChars(conv.get(), "?", 1, &err);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv.get(), substituteEveryUnmappable, replaced, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return QByteArray();
    QByteArray out(text.size() * 2 + 1, Qt::Uninitialized);
    int32_t n = ucnv_fromUChars(conv.get(), out.data(), int32_t(out.size()),
                                reinterpret_cast<const UChar *>(text.constData()), int32_t(text.size()), &err);
    if (U_FAILURE(err)) return QByteArray();
    out.truncate(n);
    if (lossless) {
        // Substitution is silent in the converter; a round trip shows what was lost.
        *lossless = decodeText(out, codec) == text;
    }
    return out;
}

QString decodeDetected(const QByteArray &data, TextCodec *detected)
{
    TextCodec codec = isValidUtf8(data) ? TextCodec::Utf8 : TextCodec::Windows1250;
    if (detected) *detected = codec;
    return decodeText(data, codec);
}

QString codecName(TextCodec codec)
{
    switch (codec) {
    case TextCodec::Windows1250: return QStringLiteral("windows-1250");
    case TextCodec::Cp852: return QStringLiteral("IBM852");
    case TextCodec::Utf8: break;
    }
    return QStringLiteral("UTF-8");
}

} // namespace mv
