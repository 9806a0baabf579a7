/*
 * Builds and checks the one line that carries a snoozed alarm from a popup to the running clock.
 * encode() joins the five fields with the alarm field separator, and decode() splits a received
 * line back into them. Both sides run validFields() and write or read the due number in the C
 * locale, so what one accepts the other can carry.
 */
#include "SnoozeRequest.h"

#include "AlarmTable.h"
#include "DateSerial.h"

#include <QLocale>
#include <QStringDecoder>

namespace {

const QString kKeyword = QStringLiteral("Snooze");

bool travels(const QString& field)
{
    for (const QChar c : field) {
        // A line break would end the line early. A separator would split a field in two, and
        // decode() would then see more than five fields and refuse the line.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0) || c == AlarmFieldSeparator)
            return false;
    }
    return true;
}

bool validId(const QString& id)
{
    if (id.isEmpty() || id.size() > SnoozeRequest::MaxIdChars)
        return false;
    for (const QChar c : id) {
        // QChar::isDigit() also accepts digits of other scripts; the < 128 test keeps only ASCII 0
        // to 9, so an id is ASCII letters, digits and '-' alone.
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

bool validFields(const SnoozeRequest& r)
{
    return validId(r.id) && isUsableDue(r.due) && !r.message.isEmpty()
        && r.message.size() <= SnoozeRequest::MaxMessageChars && r.sound.toUtf8().size() <= SnoozeRequest::MaxSoundBytes
        && travels(r.message) && travels(r.sound);
}

} // namespace

QByteArray SnoozeRequest::prefix()
{
    return (kKeyword + AlarmFieldSeparator).toUtf8();
}

QByteArray SnoozeRequest::encode() const
{
    if (!validFields(*this))
        return QByteArray();
    const QString sep(AlarmFieldSeparator);
    const QByteArray line = (kKeyword + sep + id + sep + DateSerial::format(due, QLocale::c()) + sep + message + sep
                             + sound)
                                .toUtf8();
    // The limit is for the line without its line feed. An 8191-byte line passes and its feed makes
    // 8192; an 8192-byte line is refused.
    return line.size() < MaxBytes ? line : QByteArray();
}

std::optional<SnoozeRequest> SnoozeRequest::decode(QByteArrayView line)
{
    if (line.size() >= MaxBytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    // A stateless decoder flags any invalid or cut-off UTF-8 sequence, and the whole line is then
    // refused.
    if (utf8.hasError())
        return std::nullopt;
    const QStringList fields = text.split(AlarmFieldSeparator);
    if (fields.size() != 5 || fields[0] != kKeyword)
        return std::nullopt;
    const std::optional<double> due = DateSerial::parse(fields[2], QLocale::c());
    if (!due)
        return std::nullopt;
    // The id, due, message and sound are checked here only after the split and the due parse.
    SnoozeRequest request{fields[1], *due, fields[3], fields[4]};
    if (!validFields(request))
        return std::nullopt;
    return request;
}
