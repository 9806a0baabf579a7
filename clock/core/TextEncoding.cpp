/*
 * Converts between text and the clock files' bytes. toByte() is the single map from a UTF-16 unit
 * to a Windows-1252 byte, and fitsWindows1252() and toWindows1252() both go through it.
 * fromWindows1252() reads bytes back through the same kHigh table. encode() picks Windows-1252
 * only when every unit fits. decode() tries strict UTF-8 first and falls back to Windows-1252,
 * which takes any bytes.
 */
#include "TextEncoding.h"

#include <QStringDecoder>

#include <array>

namespace TextEncoding {
namespace {
// 0x80..0x9F; the rest of Windows-1252 is Latin-1. The five unassigned bytes
// map to the C1 control of the same number, as Windows itself decodes them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int toByte(char16_t c)
{
    // Below 0x80 and from 0xA0 to 0xFF, the unit's value is its byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Any other unit is searched for in kHigh: index i stands for byte 0x80 + i, and -1 means no
    // byte holds it.
    for (int i = 0; i < int(kHigh.size()); ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}
} // namespace

bool fitsWindows1252(QStringView text)
{
    for (QChar c : text) {
        if (toByte(c.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = toByte(c.unicode());
        // A unit with no byte becomes '?'. encode() calls this only after fitsWindows1252() has
        // passed, so nothing is replaced there.
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Each byte gives exactly one unit, so the text is as long as the bytes.
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return out;
}

QByteArray encode(QStringView text, Encoding* used)
{
    const bool single = fitsWindows1252(text);
    if (used)
        *used = single ? Encoding::Windows1252 : Encoding::Utf8;
    return single ? toWindows1252(text) : text.toUtf8();
}

QString decode(QByteArrayView bytes, Encoding* found)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Plain ASCII is valid UTF-8, so it is reported as Utf8 even though Windows-1252 would read it
    // the same way. A lone 0xE9 byte is not valid UTF-8, so it falls through and reads as U+00E9.
    if (!utf8.hasError()) {
        if (found)
            *found = Encoding::Utf8;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    if (found)
        *found = Encoding::Windows1252;
    return fromWindows1252(bytes);
}

} // namespace TextEncoding
