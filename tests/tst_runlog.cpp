/*
 * Checks WriteRunLog, which appends one line per call to run.log in the folder that AppPaths
 * points at. init gives each test a fresh temporary folder and an en_US default locale. cleanup
 * deletes that folder and restores the C locale, so no file or locale carries over between tests.
 * Each expected line is compared byte for byte: the locale's short date, a hyphen, the locale's
 * long time, a colon, two spaces, the message, then CRLF. The moment comes from whichever Clock
 * object is alive during the call, and FakeFileSystem can make the write fail.
 */
#include "AppPaths.h"
#include "FakeClock.h"
#include "FakeFileSystem.h"
#include "RunLog.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A clock that moves on one second each time it is read, to tell the date
// reading from the time reading.
class SteppingClock final : public Clock
{
public:
    // Installs itself as the global Clock on construction and removes itself on destruction, so
    // the object must outlive every WriteRunLog call it is meant to serve.
    explicit SteppingClock(const QDateTime& start)
        : m_next(start)
    {
        Clock::setInstance(this);
    }
    ~SteppingClock() override { Clock::setInstance(nullptr); }

    // Each call returns the stored moment and then moves it on by one second; m_next is mutable
    // because now() is const. Starting at 23:59:59 on 11 January, the first read gives that moment
    // and the second gives 00:00:00 on 12 January.
    QDateTime now() const override
    {
        const QDateTime t = m_next;
        m_next = m_next.addSecs(1);
        return t;
    }
    qint64 monotonicMsecs() const override { return 0; }

private:
    mutable QDateTime m_next;
};
} // namespace

class TestRunLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lineLayout_data();
    void lineLayout();
    void enteringAndExitingAppendTwoLines();
    void missingLogIsCreated();
    void dateAndTimeAreReadSeparately();
    void failedWriteIsSilent();

private:
    QByteArray logBytes() const;
    // The log sits directly in the temporary folder, because init hands that folder to AppPaths
    // for both of its paths.
    QString logPath() const { return m_data->path() + QStringLiteral("/run.log"); }

    QTemporaryDir* m_data = nullptr;
};

void TestRunLog::init()
{
    // Held on the heap so that cleanup can delete it, which removes the folder and any run.log
    // before the next test creates a new one.
    m_data = new QTemporaryDir;
    QVERIFY(m_data->isValid());
    AppPaths::setForTesting(m_data->path(), m_data->path());
    // With en_US as the default, tests that do not pick a locale expect M/D/YYYY dates and 12-hour
    // times with AM/PM.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRunLog::cleanup()
{
    delete m_data;
    m_data = nullptr;
    // Puts the default locale back, because lineLayout changes it for each row.
    QLocale::setDefault(QLocale::c());
}

QByteArray TestRunLog::logBytes() const
{
    QFile file(logPath());
    // A log that was never created reads as an empty array rather than failing the test here.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestRunLog::lineLayout_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDateTime afternoon(QDate(2009, 1, 11), QTime(13, 0, 0));

    QTest::newRow("en_US afternoon") << us << afternoon << "Entering ARCmdSetAlarm_Click Sub"
                                     << QByteArray("1/11/2009-1:00:00 PM:  Entering ARCmdSetAlarm_Click Sub\r\n");
    QTest::newRow("en_US morning, two-digit month and day")
        << us << QDateTime(QDate(2005, 12, 14), QTime(9, 26, 3)) << "Exiting ARCmdSetAlarm_Click Sub"
        << QByteArray("12/14/2005-9:26:03 AM:  Exiting ARCmdSetAlarm_Click Sub\r\n");
    QTest::newRow("en_US midnight") << us << QDateTime(QDate(2009, 1, 11), QTime(0, 0, 0)) << "x"
                                    << QByteArray("1/11/2009-12:00:00 AM:  x\r\n");
    // German formatting gives a zero-padded day.month.year date and a 24-hour time with no AM/PM,
    // so 13:00 stays 13:00:00.
    QTest::newRow("de_DE") << de << afternoon << "x" << QByteArray("11.01.2009-13:00:00:  x\r\n");
    // The message is written as it is: spaces kept, no escaping.
    QTest::newRow("message unchanged") << us << afternoon << "  a:  b-c  "
                                       << QByteArray("1/11/2009-1:00:00 PM:    a:  b-c  \r\n");
    QTest::newRow("empty message") << us << afternoon << "" << QByteArray("1/11/2009-1:00:00 PM:  \r\n");
    // Characters that have a single-byte Windows-1252 form are written as that one byte each, not
    // as UTF-8.
    QTest::newRow("single-byte text") << us << afternoon << QStringLiteral("caf\u00e9 \u00a4")
                                      << QByteArray("1/11/2009-1:00:00 PM:  caf\xe9 \xa4\r\n");
    // These letters have no Windows-1252 form, so this message is written as UTF-8, two bytes per
    // letter.
    QTest::newRow("text beyond Windows-1252 kept as UTF-8")
        << us << afternoon << QStringLiteral("\u03b1\u03bb\u03b1\u03c1\u03bc")
        << QByteArray("1/11/2009-1:00:00 PM:  \xce\xb1\xce\xbb\xce\xb1\xcf\x81\xce\xbc\r\n");
}

void TestRunLog::lineLayout()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, now);
    QFETCH(QString, message);
    QFETCH(QByteArray, line);

    // Changing the locale per row is safe because cleanup restores the C locale after every row.
    QLocale::setDefault(locale);
    FakeClock clock(now);
    WriteRunLog(message);
    QCOMPARE(logBytes(), line);
}

void TestRunLog::enteringAndExitingAppendTwoLines()
{
    // Writing a line beforehand shows that WriteRunLog appends to an existing log rather than
    // replacing it.
    QFile existing(logPath());
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("earlier line\r\n");
    existing.close();

    FakeClock clock(QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
    WriteRunLog(QStringLiteral("Entering ARCmdSetAlarm_Click Sub"));
    // 13:00:00 plus 75 seconds is 13:01:15, which the second line shows as 1:01:15 PM.
    clock.advanceSecs(75); // the dialog was open meanwhile
    WriteRunLog(QStringLiteral("Exiting ARCmdSetAlarm_Click Sub"));

    QCOMPARE(logBytes(),
        QByteArray("earlier line\r\n"
                   "1/11/2009-1:00:00 PM:  Entering ARCmdSetAlarm_Click Sub\r\n"
                   "1/11/2009-1:01:15 PM:  Exiting ARCmdSetAlarm_Click Sub\r\n"));
}

void TestRunLog::missingLogIsCreated()
{
    QVERIFY(!QFile::exists(logPath()));
    // The expected line shows that a FakeClock built with no argument reads 1:00:00 PM on 11
    // January 2009.
    FakeClock clock;
    WriteRunLog(QStringLiteral("first"));
    QVERIFY(QFile::exists(logPath()));
    QCOMPARE(logBytes(), QByteArray("1/11/2009-1:00:00 PM:  first\r\n"));
}

void TestRunLog::dateAndTimeAreReadSeparately()
{
    // The date is read first, the time a moment later, across midnight.
    SteppingClock clock(QDateTime(QDate(2009, 1, 11), QTime(23, 59, 59)));
    WriteRunLog(QStringLiteral("m"));
    // The date is read at 23:59:59 on 11 January and gives 1/11/2009; the time is read one second
    // later and gives 12:00:00 AM, so the line joins two different readings.
    QCOMPARE(logBytes(), QByteArray("1/11/2009-12:00:00 AM:  m\r\n"));
}

void TestRunLog::failedWriteIsSilent()
{
    FakeClock clock;
    FakeFileSystem fs;
    fs.failWritesTo = QStringLiteral("run.log");
    WriteRunLog(QStringLiteral("lost"));
    // The failed write leaves no file behind, and the call returns without throwing or reporting
    // anything the test can see.
    QVERIFY(!QFile::exists(logPath()));

    // Logging goes on once the file can be written again.
    fs.reset();
    WriteRunLog(QStringLiteral("kept"));
    QCOMPARE(logBytes(), QByteArray("1/11/2009-1:00:00 PM:  kept\r\n"));

    // A data folder that is gone cannot be opened even by root.
    AppPaths::setForTesting(m_data->path(), m_data->path() + QStringLiteral("/gone/deeper"));
    WriteRunLog(QStringLiteral("nowhere"));
    // WriteRunLog does not create missing folders, so even the first missing level is never made.
    QVERIFY(!QFile::exists(m_data->path() + QStringLiteral("/gone")));
}

TKW_TEST_MAIN(TestRunLog)
#include "tst_runlog.moc"
