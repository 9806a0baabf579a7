/*
 * Checks the locale-driven date and time formatters in two ways. First it compares them with fixed
 * expected text for a few locales and moments. Then it sweeps every locale Qt knows, to hold rules
 * that no fixed table could cover. The long time pattern must name no zone, must keep seconds and
 * must have no outer blanks. The short date must show the full year.
 */
#include "Formats.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QTest>

class TestFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void named_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("longTime");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("mediumDate");
        QTest::addColumn<QString>("monthDay");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QDateTime afternoon(QDate(2009, 1, 11), QTime(13, 0, 0));
        const QDateTime morning(QDate(2009, 1, 5), QTime(9, 5, 7));
        QTest::newRow("en_US afternoon") << us << afternoon << "1:00:00 PM" << "1/11/2009" << "11-Jan-09" << "Jan 11";
        QTest::newRow("en_US morning") << us << morning << "9:05:07 AM" << "1/5/2009" << "05-Jan-09" << "Jan 5";
        // Midnight must print as 12, not 0, on the 12-hour clock, both here and in the year 1601
        // row.
        QTest::newRow("en_US midnight") << us << QDateTime(QDate(2009, 12, 31), QTime(0, 0, 0)) << "12:00:00 AM"
                                        << "12/31/2009" << "31-Dec-09" << "Dec 31";
        // de_DE keeps the locale's abbreviated month with its trailing dot, in both the medium
        // date and the month-day text, while its time uses the 24-hour clock.
        QTest::newRow("de_DE afternoon") << de << afternoon << "13:00:00" << "11.01.2009" << "11-Jan.-09" << "Jan. 11";
        QTest::newRow("en_GB morning") << gb << morning << "09:05:07" << "05/01/2009" << "05-Jan-09" << "Jan 5";
        // This row shows that the medium date cuts the year to two digits (01) while the short
        // date keeps all four (1601).
        QTest::newRow("en_US year 1601") << us << QDateTime(QDate(1601, 1, 1), QTime(0, 0, 1)) << "12:00:01 AM"
                                         << "1/1/1601" << "01-Jan-01" << "Jan 1";
    }

    void named()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, moment);
        QTEST(Formats::longTime(moment.time(), locale), "longTime");
        QTEST(Formats::shortDate(moment.date(), locale), "shortDate");
        QTEST(Formats::mediumDate(moment.date(), locale), "mediumDate");
        QTEST(Formats::monthDay(moment.date(), locale), "monthDay");
    }

    void noZoneInAnyLongTime()
    {
        // Whatever the locale's pattern, the time never names a zone.
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
            const QString pattern = Formats::longTimePattern(locale);
            // Text between single quotes is literal in a Qt pattern, so it is dropped before the
            // letter checks. Each apostrophe toggles the quoted state, so for "h 'Uhr' m" only "h
            // m" is kept.
            QString unquoted;
            bool quoted = false;
            for (QChar c : pattern) {
                if (c == QLatin1Char('\''))
                    quoted = !quoted;
                else if (!quoted)
                    unquoted += c;
            }
            // An unquoted 't' would be the time zone field, and an unquoted 's' must remain so
            // that seconds are always shown.
            QVERIFY2(!unquoted.contains(QLatin1Char('t')), qPrintable(locale.name() + QLatin1String(": ") + pattern));
            QVERIFY2(unquoted.contains(QLatin1Char('s')), qPrintable(locale.name() + QLatin1String(": ") + pattern));
            // Comparing with the trimmed pattern catches a blank left at either end.
            QCOMPARE(pattern, pattern.trimmed());
        }
    }

    void shortDateYearIsFourDigits()
    {
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
            const QString text = Formats::shortDate(QDate(2009, 1, 11), locale);
            // The expected year is the locale's own rendering of 2009 with any group separator
            // removed, so a locale that writes "2,009" must still show "2009".
            QVERIFY2(text.contains(locale.toString(2009).remove(locale.groupSeparator())), qPrintable(locale.name() + QLatin1String(": ") + text));
        }
    }
};

TKW_TEST_MAIN(TestFormats)
#include "tst_formats.moc"
