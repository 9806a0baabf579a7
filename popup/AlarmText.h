#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QFontMetrics;

// Reading the popup's argument text and laying out its message.
namespace AlarmText {

// The separator between the message and the sound path.
inline constexpr QChar Separator = QChar(0x00A4);
// At most this many arguments are read; the rest of the text is ignored.
inline constexpr int MaxArguments = 10;

// The process's arguments joined by single blanks: the clock passes one
// argument, and a person typing in a shell gets their words back as typed.
QString argumentText(int argc, const char* const* argv);

// Splits at the separator only. Returns the number of arguments (0 to 10);
// arguments[1] to arguments[count] hold them, arguments[0] is empty.
// Runs of separators, and separators at either end, make no empty argument.
int ParseCommandLine(const QString& text, QStringList& arguments);

// The clock adds the moment the alarm was due, as this prefix and an ISO
// 8601 time in UTC, after the sound. The prefix tells it from a sound path
// even when there is no sound (an empty argument is not counted).
inline const QString DuePrefix = QStringLiteral("due=");
QString dueArgument(const QDateTime& due);
// The due moment among arguments 2 and up; invalid when none says one.
QDateTime dueFromArguments(const QStringList& arguments);
// Argument 2 unless it is the due moment; empty when there is none.
QString soundFromArguments(const QStringList& arguments);

// The stored line-break marker (exact letter case) as a line feed.
QString messageFromArgument(const QString& argument);

// Breaks the message into lines no wider than limitPx where it can: a word
// goes on a new line, after one blank, when adding it with its blank would
// make the widest line reach the limit. Existing line breaks stay inside
// their words.
QString wrap(const QString& message, const QFontMetrics& metrics, int limitPx);

// Width of the widest line.
int widestLine(const QString& text, const QFontMetrics& metrics);

} // namespace AlarmText
