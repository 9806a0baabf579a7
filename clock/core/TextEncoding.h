#pragma once

#include <QByteArray>
#include <QString>

// The clock's text files are single-byte Windows-1252 where possible, so
// files stay byte-compatible with the format; text that does not fit is
// written as UTF-8 instead, so nothing is ever lost.
namespace TextEncoding {

enum class Encoding { Windows1252, Utf8 };

bool fitsWindows1252(QStringView text);
QByteArray toWindows1252(QStringView text); // characters that do not fit become '?'
QString fromWindows1252(QByteArrayView bytes);

// Windows-1252 when every character fits, else UTF-8.
QByteArray encode(QStringView text, Encoding* used = nullptr);
// UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is dropped),
// else Windows-1252.
QString decode(QByteArrayView bytes, Encoding* found = nullptr);

} // namespace TextEncoding
