/*
 * Builds the clock's date and time strings from QLocale patterns. tokenize splits a pattern into
 * runs of one field letter and literal tokens, and join puts them back together. longTimePattern
 * removes the zone field and the blanks or brackets around it, and shortDatePattern widens the
 * year to four digits. The formatting functions pass these patterns, or fixed ones, to
 * QLocale::toString.
 */
#include "Formats.h"

namespace Formats {
namespace {

struct Token {
    QString text;
    bool literal; // quoted text or punctuation, not a field
};

// Splits a QLocale pattern into runs of one field letter and literal text,
// keeping quoted parts intact.
QList<Token> tokenize(const QString& pattern)
{
    QList<Token> tokens;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        // Two quotes in a row inside quoted text stand for one quote, so both are skipped. An
        // unclosed quote runs to the end of the pattern.
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < pattern.size()) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < pattern.size() && pattern.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.append({pattern.mid(i, j + 1 - i), true});
            i = j + 1;
        } else if (c.isLetter()) {
            int j = i;
            // A run holds only repeats of one letter, so "HHmm" gives "HH" and "mm" as separate
            // fields.
            while (j < pattern.size() && pattern.at(j) == c)
                ++j;
            tokens.append({pattern.mid(i, j - i), false});
            i = j;
        } else {
            tokens.append({QString(c), true});
            ++i;
        }
    }
    return tokens;
}

QString join(const QList<Token>& tokens)
{
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

bool isZone(const Token& t)
{
    return !t.literal && t.text.startsWith(QLatin1Char('t'));
}

} // namespace

QString longTimePattern(const QLocale& locale)
{
    QList<Token> tokens = tokenize(locale.timeFormat(QLocale::LongFormat));
    // Drop the zone field together with the blanks and brackets that only
    // surrounded it, so "h:mm:ss AP t" and "HH:mm:ss (t)" both end cleanly.
    for (int i = 0; i < tokens.size(); ++i) {
        if (!isZone(tokens.at(i)))
            continue;
        int from = i;
        int to = i + 1;
        while (from > 0 && tokens.at(from - 1).literal && tokens.at(from - 1).text.trimmed().isEmpty())
            --from;
        // For "HH:mm:ss (t)", the zone has "(" before it and ")" after it. Both brackets and the
        // blank before "(" are dropped, leaving "HH:mm:ss".
        if (from > 0 && tokens.at(from - 1).text == QLatin1String("(") && to < tokens.size()
            && tokens.at(to).text == QLatin1String(")")) {
            --from;
            ++to;
            while (from > 0 && tokens.at(from - 1).literal && tokens.at(from - 1).text.trimmed().isEmpty())
                --from;
        }
        // For "t HH:mm" nothing comes before the zone, so the blank after it goes instead.
        if (from == 0) {
            // Zone first: take the blanks after it instead.
            while (to < tokens.size() && tokens.at(to).literal && tokens.at(to).text.trimmed().isEmpty())
                ++to;
        }
        tokens.remove(from, to - from);
        // The loop's ++i then looks at whatever token now sits at index from.
        i = from - 1;
    }
    return join(tokens).trimmed();
}

QString shortDatePattern(const QLocale& locale)
{
    QList<Token> tokens = tokenize(locale.dateFormat(QLocale::ShortFormat));
    for (Token& t : tokens) {
        // Every year field, "y" or "yy", becomes "yyyy".
        if (!t.literal && t.text.startsWith(QLatin1Char('y')))
            t.text = QStringLiteral("yyyy");
    }
    return join(tokens);
}

QString longTime(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, longTimePattern(locale));
}

QString shortDate(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, shortDatePattern(locale));
}

QString mediumDate(const QDate& date, const QLocale& locale)
{
    // The pattern is fixed; the locale only supplies the month names.
    return locale.toString(date, QStringLiteral("dd-MMM-yy"));
}

QString monthDay(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, QStringLiteral("MMM d"));
}

} // namespace Formats
