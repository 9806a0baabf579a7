#include "DateSerial.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>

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

    void daylightSavingDoesNotShift()
    {
        // Built from calendar fields alone: the same wall-clock time gives the
        // same fraction on both sides of a clock change.
        const double before = DateSerial::fromDateTime(QDate(2009, 3, 28), QTime(2, 30, 0));
        const double after = DateSerial::fromDateTime(QDate(2009, 3, 29), QTime(2, 30, 0));
        QCOMPARE(after - before, 1.0);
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
