/*
 * Checks the date serial number: a day count from 30 December 1899 with the time of day as a
 * fraction, and its text form in various locales. It also checks the Recurrence rules that work on
 * that number: next occurrence across clock changes, turning an alarm on or skipping it, and what
 * happens when the clock is set back. Each data-driven check has a _data slot that builds named
 * rows and a slot of the same name that QtTest runs once per row, fetching the columns. Further
 * checks cover snoozing from now, the order key for pre-1900 numbers, rejected text and the valid
 * range.
 */
#include "AlarmTable.h"
#include "DateSerial.h"
#include "Recurrence.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

class TestDateSerial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a moment with its expected text in en_US and de_DE. The strings carry at most
    // 15 significant digits, so 13:00 (13/24 = 0.5416666…) is written rounded up to …6667.
    void knownMoments_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("enUs");
        QTest::addColumn<QString>("deDe");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
        QTest::newRow("13:00 rounds up") << at(2009, 1, 11, 13, 0, 0) << "39824.5416666667" << "39824,5416666667";
        // A whole day has no fraction, so no separator is written at all.
        QTest::newRow("midnight is a bare integer") << at(2009, 1, 11, 0, 0, 0) << "39824" << "39824";
        QTest::newRow("noon") << at(2009, 1, 11, 12, 0, 0) << "39824.5" << "39824,5";
        QTest::newRow("last second of a day") << at(2009, 1, 11, 23, 59, 59) << "39824.9999884259" << "39824,9999884259";
        // Past 99999 days the whole part takes six digits, leaving nine for the fraction; here .25
        // is exact, so nothing else is written.
        QTest::newRow("six integer digits") << at(2173, 10, 14, 6, 0, 0) << "100000.25" << "100000,25";
        // 31 December 9999 at 23:59:59 is the top of the range; with seven integer digits only
        // eight decimals remain.
        QTest::newRow("last moment") << at(9999, 12, 31, 23, 59, 59) << "2958465.99998843" << "2958465,99998843";
        // Before the epoch the whole part counts days back, but the fraction still adds time of
        // day. 29 December 1899 is day -1, so 06:00 gives -1.25 and not -0.75.
        QTest::newRow("before 1900") << at(1899, 12, 29, 6, 0, 0) << "-1.25" << "-1,25";
        // 1 January 1601 at midnight is the bottom of the range; the range check rejects the
        // second before it.
        QTest::newRow("first moment") << at(1601, 1, 1, 0, 0, 0) << "-109205" << "-109205";
        // One second is 1/86400 of a day. Leading zeros do not count toward the 15 digits, so this
        // text is long.
        QTest::newRow("one second after epoch") << at(1899, 12, 30, 0, 0, 1) << "0.0000115740740740741"
                                                << "0,0000115740740740741";
    }

    void knownMoments()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, enUs);
        QFETCH(QString, deDe);
        const double serial = DateSerial::fromDateTime(moment);
        // Egypt's Arabic locale has a decimal separator that is neither "." nor ",", which
        // exercises the fallback in format and the extra separator accepted by parse.
        const QLocale arEg(QLocale::Arabic, QLocale::Egypt);
        QCOMPARE(DateSerial::format(serial, QLocale(QLocale::English, QLocale::UnitedStates)), enUs);
        QCOMPARE(DateSerial::format(serial, QLocale(QLocale::German, QLocale::Germany)), deDe);
        // A separator other than "." and "," is written as ".", with ASCII digits.
        QCOMPARE(DateSerial::format(serial, arEg), enUs);
        // Either separator reads back to the same second, whatever the locale,
        // and so does the locale's own.
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(enUs)), moment);
        // Parsing without a locale accepts the comma form as well as the point form.
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(deDe)), moment);
        // With the Arabic locale given, the comma form still parses, and so does U+066B, the
        // locale's own separator built on the next line.
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(deDe, arEg)), moment);
        const QString arabic = QString(enUs).replace(QLatin1Char('.'), QChar(0x066B));
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(arabic, arEg)), moment);
    }

    // The written text is a rounded value, so the number read back differs slightly from the exact
    // fraction; the two checks bound it strictly between 13:00:00 and 13:00:01.
    void writtenValueIsTheRoundedOne()
    {
        // Read back, 13:00:00 is a hair later than the whole second: it falls
        // due in the following second.
        const double exact = DateSerial::fromDateTime(QDate(2009, 1, 11), QTime(13, 0, 0));
        const double readBack = *DateSerial::parse(QStringLiteral("39824.5416666667"));
        QVERIFY(readBack > exact);
        QVERIFY(readBack < DateSerial::fromDateTime(QDate(2009, 1, 11), QTime(13, 0, 1)));
    }

    // Round-trips 20000 seeded random whole seconds across the full range through three locales,
    // including Persian with its own separator. Comparing the wall-clock fields exactly shows that
    // 15 significant digits never move a value to a neighbouring second.
    void everyWholeSecondSurvivesWriting()
    {
        const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                   QLocale(QLocale::Persian, QLocale::Iran)};
        QRandomGenerator rng(20090111);
        // Julian day numbers give an integer span, so bounded(last - first + 1) draws every date
        // with both ends included.
        const qint64 first = QDate(1601, 1, 1).toJulianDay();
        const qint64 last = QDate(9999, 12, 31).toJulianDay();
        for (int i = 0; i < 20000; ++i) {
            // Wall-clock fields: some of these times do not exist in the local zone.
            const QDate date = QDate::fromJulianDay(first + rng.bounded(last - first + 1));
            // Only whole seconds are drawn: bounded(86400) gives 0 to 86399, scaled to
            // milliseconds.
            const QTime time = QTime::fromMSecsSinceStartOfDay(rng.bounded(86400) * 1000);
            const QLocale& locale = locales[i % 3];
            const QString text = DateSerial::format(DateSerial::fromDateTime(date, time), locale);
            const std::optional<double> back = DateSerial::parse(text, locale);
            QVERIFY2(back, qPrintable(text));
            // toWallClock returns bare date and time fields, so times that do not exist in the
            // local zone still compare.
            const DateSerial::WallClock wall = DateSerial::toWallClock(*back);
            QCOMPARE(wall.date, date);
            QCOMPARE(wall.time, time);
        }
    }

    // Rows: a repeat rule's next occurrence counts wall-clock days in the zone it counts from.
    void daylightSavingDoesNotShift_data()
    {
        // Read from the brief column, bit 0 is Monday through bit 6 Sunday. So 0x7F is every day,
        // 0x1F Mon-Fri, 0x0A Tuesday and Thursday, and 0 never.
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("next"); // wall clock, at the rule's time; invalid: none
        QTest::addColumn<int>("hours");      // real hours from `from`, -1 unchecked
        QTest::addColumn<QString>("brief");
        const QTimeZone ber("Europe/Berlin"), ny("America/New_York");
        // in() builds a real moment in a named zone, while wall() only carries calendar fields.
        const auto in = [](const QTimeZone& z, int y, int mo, int d, int h, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s), z); };
        // Wall-clock fields, carried as UTC: a local 02:30 on the spring night does not exist.
        const auto wall = [](int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); };
        // 00:30 UTC on 25 October 2026 is the first of Berlin's two 02:30s; adding 3600 seconds
        // reaches the second one.
        const QDateTime overlap = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toTimeZone(ber); // 02:30 CEST
        // The hours column shows the wall clock staying at 07:00 while real time runs 23 hours in
        // spring and 25 in autumn.
        QTest::newRow("daily, spring change") << 0x7F << in(ber, 2026, 3, 28, 7) << wall(2026, 3, 29, 7) << 23 << "Daily";
        QTest::newRow("daily, autumn change") << 0x7F << in(ber, 2026, 10, 24, 7) << wall(2026, 10, 25, 7) << 25 << "Daily";
        // Friday to Monday is three days; the row expects 73 real hours, one more than that,
        // because the autumn change falls in between.
        QTest::newRow("Mon-Fri over the autumn weekend") << 0x1F << in(ny, 2026, 10, 30, 7) << wall(2026, 11, 2, 7) << 73 << "Mon-Fri";
        QTest::newRow("Mon-Fri over the spring weekend") << 0x1F << in(ny, 2026, 3, 6, 7) << wall(2026, 3, 9, 7) << 71 << "Mon-Fri";
        // 02:30 does not exist in Berlin on the spring-change date, so the real-hours check is off
        // (-1); the result still reads 02:30 on the wall clock.
        QTest::newRow("weekly, into the skipped hour") << 0x40 << in(ber, 2026, 3, 22, 2, 30) << wall(2026, 3, 29, 2, 30) << -1 << "Every Sun";
        // Starting from the first 02:30, the next Sunday's 02:30 is 169 real hours away; from the
        // second 02:30 it is 168.
        QTest::newRow("weekly, repeated hour, first") << 0x40 << overlap << wall(2026, 11, 1, 2, 30) << 169 << "Every Sun";
        QTest::newRow("weekly, repeated hour, second") << 0x40 << overlap.addSecs(3600) << wall(2026, 11, 1, 2, 30) << 168 << "Every Sun";
        QTest::newRow("chosen days, month end") << 0x0A << in(ber, 2026, 4, 30, 9) << wall(2026, 5, 5, 9) << 120 << "-T-T---";
        // From Thursday 31 December at 18:00, the next weekday is Friday 1 January at 07:00, 13
        // hours later, across the year boundary.
        QTest::newRow("Mon-Fri, year end") << 0x1F << in(ber, 2026, 12, 31, 18) << wall(2027, 1, 1, 7) << 13 << "Mon-Fri";
        // A start at 23:59:59 gives the next midnight, 29 February; hours are unchecked because
        // the gap is one second.
        QTest::newRow("daily, onto the leap day") << 0x7F << in(ber, 2028, 2, 28, 23, 59, 59) << wall(2028, 2, 29, 0) << -1 << "Daily";
        QTest::newRow("weekly, onto the leap day") << 0x02 << in(ber, 2028, 2, 22, 8) << wall(2028, 2, 29, 8) << 168 << "Every Tue";
        QTest::newRow("weekends from Friday") << 0x60 << in(ber, 2026, 12, 4, 9) << wall(2026, 12, 5, 8) << 23 << "Weekends";
        // A start exactly at the rule's time gives the following day, so an occurrence equal to
        // `from` is not returned.
        QTest::newRow("at the second itself") << 0x7F << in(ber, 2026, 12, 8, 7) << wall(2026, 12, 9, 7) << 24 << "Daily";
        // An empty mask has no next occurrence (0) and an empty brief.
        QTest::newRow("never") << 0 << in(ber, 2026, 12, 8, 7) << QDateTime() << -1 << "";
        // No occurrence exists after 31 December 9999, so next returns 0.
        QTest::newRow("none after 9999") << 0x7F << wall(9999, 12, 31, 8) << QDateTime() << -1 << "Daily";
    }

    void daylightSavingDoesNotShift()
    {
        // Built from calendar fields alone: the same wall-clock time gives the
        // same fraction on both sides of a clock change.
        const double before = DateSerial::fromDateTime(QDate(2009, 3, 28), QTime(2, 30, 0));
        const double after = DateSerial::fromDateTime(QDate(2009, 3, 29), QTime(2, 30, 0));
        // Calendar fields alone give exactly one day between the two 02:30s even though a clock
        // change lies between them.
        QCOMPARE(after - before, 1.0);
        QFETCH(int, days);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, next);
        QFETCH(int, hours);
        // The rule's time of day is taken from the expected result, or 07:00 when no result is
        // expected. next returns a serial, or 0 when there is none.
        const double got = Recurrence(quint8(days)).next(from, next.isValid() ? next.time() : QTime(7, 0));
        const DateSerial::WallClock at = DateSerial::toWallClock(got);
        // Both sides are compared as UTC-tagged wall-clock fields, so results at local times that
        // do not exist still match.
        QCOMPARE(got != 0 ? QDateTime(at.date, at.time, Qt::UTC) : QDateTime(), next);
        if (hours >= 0)
            QCOMPARE(from.secsTo(QDateTime(next.date(), next.time(), from.timeZone())), hours * 3600);
        QTEST(Recurrence(quint8(days)).brief(), "brief");
    }

    // Rows: an alarm turned on, or its next time skipped, at `now` in a zone with a change; `after` its new wall-clock moment, invalid when refused.
    void turnOnAndSkip_data()
    {
        // An invalid `now` selects a skip instead of a turn-on; an invalid `after` means the call
        // must refuse and leave `due` unchanged.
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("now"); // invalid: skip
        QTest::addColumn<QDateTime>("after");
        const QTimeZone ber("Europe/Berlin"), ny("America/New_York");
        const auto in = [](const QTimeZone& z, int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), z); };
        const auto wall = [](int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); };
        // A past due time on a repeating alarm moves to the first occurrence after `now`: 08:00 on
        // 29 March is past 07:00, so the 30th is chosen.
        QTest::newRow("on after the spring change") << 0x7F << wall(2026, 3, 20, 7) << in(ber, 2026, 3, 29, 8) << wall(2026, 3, 30, 7);
        QTest::newRow("on before the skipped hour") << 0x7F << wall(2026, 3, 20, 2, 30) << in(ber, 2026, 3, 28, 23) << wall(2026, 3, 29, 2, 30);
        // Turning on exactly at 07:00 on Friday skips that moment, and the Mon-Fri rule lands on
        // Monday.
        QTest::newRow("on at its own second, Mon-Fri") << 0x1F << wall(2026, 10, 23, 7) << in(ny, 2026, 10, 30, 7) << wall(2026, 11, 2, 7);
        QTest::newRow("on, still to come") << 0x7F << wall(2026, 11, 5, 7) << in(ny, 2026, 11, 1, 9) << wall(2026, 11, 5, 7);
        QTest::newRow("on, one-shot to come") << 0 << wall(2026, 11, 5, 7) << in(ny, 2026, 11, 1, 9) << wall(2026, 11, 5, 7);
        // A one-shot whose time has passed cannot be turned on.
        QTest::newRow("on, one-shot passed") << 0 << wall(2026, 10, 5, 7) << in(ny, 2026, 11, 1, 9) << QDateTime();
        // With no occurrence left after `now`, turning on is refused.
        QTest::newRow("on, none left") << 0x7F << wall(9999, 12, 30, 7) << in(ber, 9999, 12, 31, 8) << QDateTime();
        QTest::newRow("skip over the spring change") << 0x7F << wall(2026, 3, 28, 7) << QDateTime() << wall(2026, 3, 29, 7);
        QTest::newRow("skip onto the repeated hour") << 0x7F << wall(2026, 10, 24, 2, 30) << QDateTime() << wall(2026, 10, 25, 2, 30);
        QTest::newRow("skip Friday, Mon-Fri") << 0x1F << wall(2026, 10, 30, 7) << QDateTime() << wall(2026, 11, 2, 7);
        // A one-shot has nothing to skip to, so the skip is refused.
        QTest::newRow("skip a one-shot") << 0 << wall(2026, 10, 30, 7) << QDateTime() << QDateTime();
        QTest::newRow("skip, none left") << 0x7F << wall(9999, 12, 31, 7) << QDateTime() << QDateTime();
    }

    void turnOnAndSkip()
    {
        QFETCH(int, days);
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, after);
        const auto serial = [](const QDateTime& t) { return DateSerial::fromDateTime(t.date(), t.time()); };
        // Built turned off: the last field, checked below as alarm.off, starts true.
        AlarmRecord alarm{serial(due), QStringLiteral("m"), QStringLiteral("s"), Recurrence(quint8(days)), true};
        const bool done = now.isValid() ? turnAlarmOn(alarm, now) : skipNextAlarm(alarm);
        // The call reports success exactly when a new due time is expected.
        QCOMPARE(done, after.isValid());
        // On refusal `due` must stay as it was.
        QCOMPARE(alarm.due, serial(after.isValid() ? after : due));
        // Turning on is what turns it on; a skip leaves it as it was.
        QCOMPARE(alarm.off, !(done && now.isValid()));
    }

    // Rows: the clock is set back from `before` to `now`; a daily or chosen-days series keeps `due` or comes back.
    void setBackBringsSkippedDaysBack_data()
    {
        // afterSetBack gets the stored due serial, the moment before the clock change and the new
        // `now`, and returns the serial that is kept.
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("kept");
        const auto at = [](int mo, int d, int h, int mi = 0, int s = 0) { return QDateTime(QDate(2027, mo, d), QTime(h, mi, s), Qt::UTC); };
        // A daily alarm due 18 June with the clock sent back from the 17th to just before 07:00 on
        // the 11th comes back to the 11th at 07:00.
        QTest::newRow("a week back") << 0x7F << at(6, 18, 7) << at(6, 17, 8) << at(6, 11, 6, 59, 54) << at(6, 11, 7);
        // The clock passed 07:00 on the 11th before being set back, so that occurrence already
        // fired and the 12th is kept.
        QTest::newRow("a minute back, fired") << 0x7F << at(6, 12, 7) << at(6, 11, 7, 0, 1) << at(6, 11, 6, 59) << at(6, 12, 7);
        QTest::newRow("a day back, fired") << 0x7F << at(6, 12, 7) << at(6, 11, 7, 0, 1) << at(6, 10, 8) << at(6, 12, 7);
        QTest::newRow("back onto its own second") << 0x7F << at(6, 18, 7) << at(6, 17, 8) << at(6, 11, 7) << at(6, 11, 7);
        QTest::newRow("back onto midnight") << 0x7F << at(6, 18, 0) << at(6, 17, 8) << at(6, 11, 0) << at(6, 11, 0);
        // 11 June 2027 is a Friday.
        QTest::newRow("Mon-Fri, back over the weekend") << 0x1F << at(6, 14, 7) << at(6, 11, 7, 0, 1) << at(6, 11, 6, 59) << at(6, 14, 7);
        // Two weeks back from a Friday, a Mon-Fri series returns to 07:00 on Friday 11 June.
        QTest::newRow("Mon-Fri, two weeks back") << 0x1F << at(6, 28, 7) << at(6, 25, 8) << at(6, 11, 6) << at(6, 11, 7);
        // For the Friday-only rows (0x10), how far back the clock goes decides whether the 18th is
        // kept or an earlier Friday comes back.
        QTest::newRow("weekly, eight days back") << 0x10 << at(6, 18, 7) << at(6, 17, 8) << at(6, 9, 8) << at(6, 18, 7);
        QTest::newRow("weekly, two weeks back") << 0x10 << at(6, 18, 7) << at(6, 17, 8) << at(6, 2, 8) << at(6, 4, 7);
        QTest::newRow("weekly, six days back") << 0x10 << at(6, 18, 7) << at(6, 17, 8) << at(6, 11, 8) << at(6, 18, 7);
        // Set to start later: it was not on time before the change either.
        QTest::newRow("starts on a later day") << 0x7F << at(6, 25, 7) << at(6, 17, 8) << at(6, 11, 6) << at(6, 25, 7);
        // A one-shot keeps its time whatever the clock does.
        QTest::newRow("one-shot") << 0 << at(6, 18, 7) << at(6, 17, 8) << at(6, 11, 6) << at(6, 18, 7);
    }

    void setBackBringsSkippedDaysBack()
    {
        QFETCH(int, days);
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, kept);
        const auto serial = [](const QDateTime& t) { return DateSerial::fromDateTime(t.date(), t.time()); };
        QCOMPARE(Recurrence(quint8(days)).afterSetBack(serial(due), before, now), serial(kept));
    }

    // Rows: a snooze of ten minutes in the local zone; the due wall-clock time.
    void fromNowNeverComesEarly_data()
    {
        // Each row snoozes for 600 real seconds from `now` and expects the wall-clock time that
        // shows when it falls due.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QTime>("due");
        const QTimeZone ber("Europe/Berlin"), lordHowe("Australia/Lord_Howe");
        const QDateTime firstPass = QDateTime(QDate(2026, 10, 25), QTime(0, 55), Qt::UTC).toTimeZone(ber); // 02:55 CEST
        QTest::newRow("plain") << QDateTime(QDate(2026, 6, 1), QTime(9, 0), ber) << QTime(9, 10);
        // 01:55 plus ten real minutes crosses the lost hour, so the wall clock shows 03:05.
        QTest::newRow("across the skipped hour") << QDateTime(QDate(2026, 3, 29), QTime(1, 55), ber) << QTime(3, 5);
        // On the first pass ten real minutes would end at 02:05 on the wall clock, earlier than
        // the 02:55 showing; the row expects 03:05, ten wall minutes on.
        QTest::newRow("repeated hour, first pass") << firstPass << QTime(3, 5);
        QTest::newRow("repeated hour, second pass") << firstPass.addSecs(3600) << QTime(3, 5);
        // Lord Howe moves its clock by half an hour, so 01:55 plus ten minutes shows 02:35.
        QTest::newRow("across the skipped half hour") << QDateTime(QDate(2027, 10, 3), QTime(1, 55), lordHowe) << QTime(2, 35);
        QTest::newRow("across midnight") << QDateTime(QDate(2026, 6, 1), QTime(23, 55), ber) << QTime(0, 5);
    }

    void fromNowNeverComesEarly()
    {
        QFETCH(QDateTime, now);
        QFETCH(QTime, due);
        const DateSerial::WallClock at = DateSerial::toWallClock(DateSerial::fromNow(now, 600));
        QCOMPARE(at.time, due);
    }

    // orderKey orders serials by real time where the raw numbers do not.
    void orderKeyFollowsTime()
    {
        const double morning = DateSerial::fromDateTime(QDate(1899, 12, 29), QTime(6, 0, 0));
        const double evening = DateSerial::fromDateTime(QDate(1899, 12, 29), QTime(18, 0, 0));
        // 18:00 on day -1 is -1.75, below 06:00's -1.25.
        QVERIFY(evening < morning); // the raw numbers run backwards
        QVERIFY(DateSerial::orderKey(evening) > DateSerial::orderKey(morning));
        // The first second of the epoch day, 1/86400, must also order after the evening of the day
        // before.
        QVERIFY(DateSerial::orderKey(DateSerial::fromDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)))
                > DateSerial::orderKey(evening));
    }

    // Every row must fail to parse under en_US, returning an empty optional.
    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("word") << "soon";
        QTest::newRow("nan") << "nan";
        QTest::newRow("inf") << "inf";
        // 1e400 overflows a double.
        QTest::newRow("huge exponent") << "1e400";
        QTest::newRow("grouping") << "39.824,5";
        QTest::newRow("thousands") << "39,824.5";
        QTest::newRow("trailing text") << "39824.5x";
        QTest::newRow("hex") << "0x9B90";
        QTest::newRow("lone point") << ".";
        QTest::newRow("bad exponent") << "1e";
        // U+066B is accepted only when the Arabic locale is passed in, not under en_US.
        QTest::newRow("another locale's separator") << "39824\u066B5";
        QTest::newRow("Arabic-Indic digits") << "\u0663\u0669\u0668\u0662\u0664";
    }

    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!DateSerial::parse(text, QLocale(QLocale::English, QLocale::UnitedStates)));
    }

    // The bounds run from 1 January 1601 to 31 December 9999 at 23:59:59.
    void range()
    {
        QVERIFY(DateSerial::inRange(DateSerial::minimum()));
        QVERIFY(DateSerial::inRange(DateSerial::maximum()));
        // The rounded text of the last moment must still parse to a value inside the range.
        QVERIFY(DateSerial::inRange(*DateSerial::parse(QStringLiteral("2958465.99998843"))));
        QVERIFY(!DateSerial::inRange(DateSerial::fromDateTime(QDate(1600, 12, 31), QTime(23, 59, 59))));
        // 2958466.0 is the midnight after the last day, one step past the end.
        QVERIFY(!DateSerial::inRange(2958466.0));
        QVERIFY(!DateSerial::inRange(std::numeric_limits<double>::quiet_NaN()));
        // An infinite serial converts to an invalid QDateTime.
        QVERIFY(!DateSerial::toDateTime(std::numeric_limits<double>::infinity()).isValid());
    }
};

TKW_TEST_MAIN(TestDateSerial)
#include "tst_dateserial.moc"
