/*
 * Turns the popup's argument text into arguments and lays out its message. ParseCommandLine splits
 * the text at the separator into a list whose slot 0 stays empty. dueArgument writes the due
 * moment and dueFromArguments reads it back; soundFromArguments takes argument 2 only when it is
 * not that moment. messageFromArgument turns markers into line feeds, and wrap uses widestLine to
 * measure each candidate line.
 */
#include "AlarmText.h"

#include <QFontMetrics>

namespace AlarmText {

QString argumentText(int argc, const char* const* argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(QLatin1Char(' '));
}

int ParseCommandLine(const QString& text, QStringList& arguments)
{
    // Eleven empty slots up front, so the current argument can be appended to in place; the list
    // is cut back to count + 1 at the end.
    arguments = QStringList(MaxArguments + 1);
    int count = 0;
    bool inArgument = false;
    for (const QChar c : text) {
        // A separator only ends the current argument, so a run of them starts nothing. For example
        // "¤a¤¤b¤" gives count 2 and the list "", "a", "b".
        if (c == Separator) {
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            // The first character of an eleventh argument stops the scan; everything after it is
            // dropped.
            if (count == MaxArguments)
                break;
            ++count;
            inArgument = true;
        }
        arguments[count].append(c);
    }
    arguments.resize(count + 1);
    return count;
}

namespace {
bool isDueArgument(const QString& argument)
{
    return argument.startsWith(DuePrefix);
}
} // namespace

QString dueArgument(const QDateTime& due)
{
    if (!due.isValid())
        return QString();
    return DuePrefix + due.toUTC().toString(Qt::ISODate);
}

QDateTime dueFromArguments(const QStringList& arguments)
{
    // From index 2, because argument 1 is the message.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        if (!isDueArgument(arguments[i]))
            continue;
        const QDateTime due = QDateTime::fromString(arguments[i].mid(DuePrefix.size()), Qt::ISODate);
        // Without a zone the moment is not known; it counts as not said.
        if (due.isValid() && due.timeSpec() != Qt::LocalTime)
            return due;
    }
    return QDateTime();
}

QString soundFromArguments(const QStringList& arguments)
{
    // When no sound was given, the due moment moves up to argument 2, so it must not be taken for
    // a path.
    if (arguments.size() < 3 || isDueArgument(arguments[2]))
        return QString();
    return arguments[2];
}

QString messageFromArgument(const QString& argument)
{
    QString message = argument;
    message.replace(QStringLiteral("[vbCrLf]"), QStringLiteral("\n"), Qt::CaseSensitive);
    return message;
}

int widestLine(const QString& text, const QFontMetrics& metrics)
{
    int widest = 0;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (const QStringView line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

QString wrap(const QString& message, const QFontMetrics& metrics, int limitPx)
{
    const QStringList words = message.split(QLatin1Char(' '));
    QString text;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Every candidate is measured with a blank before the word, the first word included; when
        // even that does not fit, the text starts with a line break.
        if (widestLine(text + QLatin1Char(' ') + word, metrics) < limitPx) {
            if (i > 0)
                text += QLatin1Char(' ');
            text += word;
        } else {
            // The word is not split, so one word wider than the limit stays wider on its own line.
            text += QStringLiteral("\n ") + word;
        }
    }
    return text;
}

} // namespace AlarmText
