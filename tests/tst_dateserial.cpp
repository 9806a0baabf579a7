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
    void knownMoments_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("enUs");
        QTest::addColumn<QString>("deDe");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
        QTest::newRow("13:00 rounds up") << at(2009, 1, 11, 13, 0, 0) << "39824.5416666667" << "39824,5416666667";
        QTest::newRow("midnight is a bare integer") << at(2009, 1, 11, 0, 0, 0) << "39824" << "39824";
        QTest::newRow("noon") << at(2009, 1, 11, 12, 0, 0) << "39824.5" << "39824,5";
        QTest::newRow("last second of a day") << at(2009, 1, 11, 23, 59, 59) << "39824.9999884259" << "39824,9999884259";
        QTest::newRow("six integer digits") << at(2173, 10, 14, 6, 0, 0) << "100000.25" << "100000,25";
        QTest::newRow("last moment") << at(9999, 12, 31, 23, 59, 59) << "2958465.99998843" << "2958465,99998843";
        QTest::newRow("before 1900") << at(1899, 12, 29, 6, 0, 0) << "-1.25" << "-1,25";
        QTest::newRow("first moment") << at(1601, 1, 1, 0, 0, 0) << "-109205" << "-109205";
        QTest::newRow("one second after epoch") << at(1899, 12, 30, 0, 0, 1) << "0.0000115740740740741"
                                                << "0,0000115740740740741";
    }

    void knownMoments()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, enUs);
        QFETCH(QString, deDe);
        const double serial = DateSerial::fromDateTime(moment);
        const QLocale arEg(QLocale::Arabic, QLocale::Egypt);
        QCOMPARE(DateSerial::format(serial, QLocale(QLocale::English, QLocale::UnitedStates)), enUs);
        QCOMPARE(DateSerial::format(serial, QLocale(QLocale::German, QLocale::Germany)), deDe);
        // A separator other than "." and "," is written as ".", with ASCII digits.
        QCOMPARE(DateSerial::format(serial, arEg), enUs);
        // Either separator reads back to the same second, whatever the locale,
        // and so does the locale's own.
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(enUs)), moment);
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(deDe)), moment);
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(deDe, arEg)), moment);
        const QString arabic = QString(enUs).replace(QLatin1Char('.'), QChar(0x066B));
        QCOMPARE(DateSerial::toDateTime(*DateSerial::parse(arabic, arEg)), moment);
    }

    void writtenValueIsTheRoundedOne()
    {
        // Read back, 13:00:00 is a hair later than the whole second: it falls
        // due in the following second.
        const double exact = DateSerial::fromDateTime(QDate(2009, 1, 11), QTime(13, 0, 0));
        const double readBack = *DateSerial::parse(QStringLiteral("39824.5416666667"));
        QVERIFY(readBack > exact);
        QVERIFY(readBack < DateSerial::fromDateTime(QDate(2009, 1, 11), QTime(13, 0, 1)));
    }

    void everyWholeSecondSurvivesWriting()
    {
        const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                   QLocale(QLocale::Persian, QLocale::Iran)};
        QRandomGenerator rng(20090111);
        const qint64 first = QDate(1601, 1, 1).toJulianDay();
        const qint64 last = QDate(9999, 12, 31).toJulianDay();
        for (int i = 0; i < 20000; ++i) {
            const QDateTime t(QDate::fromJulianDay(first + rng.bounded(last - first + 1)),
                              QTime::fromMSecsSinceStartOfDay(rng.bounded(86400) * 1000));
            const QLocale& locale = locales[i % 3];
            const QString text = DateSerial::format(DateSerial::fromDateTime(t), locale);
            const std::optional<double> back = DateSerial::parse(text, locale);
            QVERIFY2(back, qPrintable(text));
            QCOMPARE(DateSerial::toDateTime(*back), t);
        }
    }

    // Rows: a repeat rule's next occurrence counts wall-clock days in the
    // zone of the moment it counts from.
    void daylightSavingDoesNotShift_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QDateTime>("next"); // wall clock; invalid: none
        QTest::addColumn<int>("hours");      // real hours from after, -1 unchecked
        const QTimeZone berlin("Europe/Berlin");
        const QTimeZone newYork("America/New_York");
        const auto in = [](const QTimeZone& z, int y, int mo, int d, int h, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), z);
        };
        const auto wall = [](int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
        const int daily = Recurrence::AllDays, workdays = Recurrence::MondayToFriday, sunday = 0x40;
        QTest::newRow("daily, spring change") << daily << in(berlin, 2026, 3, 28, 7) << QTime(7, 0) << wall(2026, 3, 29, 7) << 23;
        QTest::newRow("daily, autumn change") << daily << in(berlin, 2026, 10, 24, 7) << QTime(7, 0) << wall(2026, 10, 25, 7) << 25;
        QTest::newRow("Mon-Fri over the autumn weekend") << workdays << in(newYork, 2026, 10, 30, 7) << QTime(7, 0)
                                                         << wall(2026, 11, 2, 7) << 73;
        QTest::newRow("Mon-Fri over the spring weekend") << workdays << in(newYork, 2026, 3, 6, 7) << QTime(7, 0)
                                                         << wall(2026, 3, 9, 7) << 71;
        QTest::newRow("weekly, into the skipped hour") << sunday << in(berlin, 2026, 3, 22, 2, 30) << QTime(2, 30)
                                                       << wall(2026, 3, 29, 2, 30) << -1;
        const QDateTime firstPass = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toTimeZone(berlin);
        QTest::newRow("weekly, repeated hour, first pass") << sunday << firstPass << QTime(2, 30) << wall(2026, 11, 1, 2, 30) << 169;
        QTest::newRow("weekly, repeated hour, second pass") << sunday << firstPass.addSecs(3600) << QTime(2, 30)
                                                            << wall(2026, 11, 1, 2, 30) << 168;
        QTest::newRow("chosen days, month end") << 0x0A << in(berlin, 2026, 4, 30, 9) << QTime(9, 0) << wall(2026, 5, 5, 9) << 120;
        QTest::newRow("Mon-Fri, year end") << workdays << in(berlin, 2026, 12, 31, 18) << QTime(7, 0) << wall(2027, 1, 1, 7) << 13;
        QTest::newRow("daily, onto the leap day") << daily << in(berlin, 2028, 2, 28, 23, 59, 59) << QTime(0, 0)
                                                  << wall(2028, 2, 29, 0) << -1;
        QTest::newRow("weekly, onto the leap day") << 0x02 << in(berlin, 2028, 2, 22, 8) << QTime(8, 0) << wall(2028, 2, 29, 8) << 168;
        QTest::newRow("weekly, over the leap day") << 0x02 << in(berlin, 2028, 2, 29, 8) << QTime(8, 0) << wall(2028, 3, 7, 8) << 168;
        QTest::newRow("weekends from Friday") << 0x60 << in(berlin, 2026, 12, 4, 9) << QTime(8, 0) << wall(2026, 12, 5, 8) << 23;
        QTest::newRow("later today") << daily << in(berlin, 2026, 12, 8, 6, 59, 59) << QTime(7, 0) << wall(2026, 12, 8, 7) << -1;
        QTest::newRow("at the second itself: tomorrow") << daily << in(berlin, 2026, 12, 8, 7) << QTime(7, 0) << wall(2026, 12, 9, 7) << 24;
        QTest::newRow("never") << 0 << in(berlin, 2026, 12, 8, 7) << QTime(7, 0) << QDateTime() << -1;
        QTest::newRow("none after 9999") << daily << wall(9999, 12, 31, 8) << QTime(7, 0) << QDateTime() << -1;
    }

    void daylightSavingDoesNotShift()
    {
        // Built from calendar fields alone: the same wall-clock time gives the
        // same fraction on both sides of a clock change.
        const double saturday = DateSerial::fromDateTime(QDate(2009, 3, 28), QTime(2, 30, 0));
        const double sunday = DateSerial::fromDateTime(QDate(2009, 3, 29), QTime(2, 30, 0));
        QCOMPARE(sunday - saturday, 1.0);

        QFETCH(int, days);
        QFETCH(QDateTime, after);
        QFETCH(QTime, at);
        QFETCH(QDateTime, next);
        QFETCH(int, hours);
        const double got = Recurrence(quint8(days)).next(after, at);
        QCOMPARE(got != 0 ? DateSerial::toDateTime(got) : QDateTime(), next);
        if (hours >= 0)
            QCOMPARE(after.secsTo(QDateTime(next.date(), next.time(), after.timeZone())), hours * 3600);
    }

    void orderKeyFollowsTime()
    {
        const double morning = DateSerial::fromDateTime(QDate(1899, 12, 29), QTime(6, 0, 0));
        const double evening = DateSerial::fromDateTime(QDate(1899, 12, 29), QTime(18, 0, 0));
        QVERIFY(evening < morning); // the raw numbers run backwards
        QVERIFY(DateSerial::orderKey(evening) > DateSerial::orderKey(morning));
        QVERIFY(DateSerial::orderKey(DateSerial::fromDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)))
                > DateSerial::orderKey(evening));
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("word") << "soon";
        QTest::newRow("nan") << "nan";
        QTest::newRow("inf") << "inf";
        QTest::newRow("huge exponent") << "1e400";
        QTest::newRow("grouping") << "39.824,5";
        QTest::newRow("thousands") << "39,824.5";
        QTest::newRow("trailing text") << "39824.5x";
        QTest::newRow("hex") << "0x9B90";
        QTest::newRow("lone point") << ".";
        QTest::newRow("bad exponent") << "1e";
        QTest::newRow("another locale's separator") << "39824\u066B5";
        QTest::newRow("Arabic-Indic digits") << "\u0663\u0669\u0668\u0662\u0664";
    }

    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!DateSerial::parse(text, QLocale(QLocale::English, QLocale::UnitedStates)));
    }

    void range()
    {
        QVERIFY(DateSerial::inRange(DateSerial::minimum()));
        QVERIFY(DateSerial::inRange(DateSerial::maximum()));
        QVERIFY(DateSerial::inRange(*DateSerial::parse(QStringLiteral("2958465.99998843"))));
        QVERIFY(!DateSerial::inRange(DateSerial::fromDateTime(QDate(1600, 12, 31), QTime(23, 59, 59))));
        QVERIFY(!DateSerial::inRange(2958466.0));
        QVERIFY(!DateSerial::inRange(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!DateSerial::toDateTime(std::numeric_limits<double>::infinity()).isValid());
    }
};

TKW_TEST_MAIN(TestDateSerial)
#include "tst_dateserial.moc"
