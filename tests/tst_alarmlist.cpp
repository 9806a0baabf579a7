/*
 * Checks the text of alarm list lines and how ListAlarms fills a QListWidget from the shared alarm
 * table. The data-driven line test passes a due date serial, message, alarm count and locale to
 * alarmListLine and compares the exact result: padded date, time and message columns, and a
 * message cut with an ellipsis at a limit that depends on the count. The widget test points
 * AppPaths at a temporary folder, fills modTKW::Alarms out of order, saves and reloads, then
 * checks order, truncation and how a repeating alarm is shown.
 */
#include "AlarmTable.h"
#include "AppPaths.h"
#include "DateSerial.h"
#include "Formats.h"
#include "ListAlarms.h"
#include "TestSandbox.h"
#include "modTKW.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Used as the test default and as most rows' locale, so the expected strings use month/day/year
// and 12-hour time.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Encodes a moment the way the alarm table stores due times; the time parts default to midnight.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateSerial::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

class TestAlarmList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QLocale::setDefault makes default-constructed QLocale objects format like the kUs rows.
    void initTestCase() { QLocale::setDefault(kUs); }

    void line_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // The short date (9 characters) and time (10 characters) of this moment are padded to 11-
        // and 12-wide columns, so the message starts at character 23.
        const double d = at(2009, 1, 11, 13);
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("short message") << d << "Call home" << 1 << kUs << "1/11/2009  1:00:00 PM  Call home";
        // With count 6 the limit is 12 characters: exactly 12 are kept, and 13 lose the last one
        // and gain a single ellipsis character.
        QTest::newRow("12 of 12") << d << "123456789012" << 6 << kUs << "1/11/2009  1:00:00 PM  123456789012";
        QTest::newRow("13 cut to 12") << d << "1234567890123" << 6 << kUs
                                      << "1/11/2009  1:00:00 PM  123456789012" + ellipsis;
        // With count 7 the limit drops to 10; this row and the next sit on either side of it.
        QTest::newRow("10 of 10 with 7") << d << "1234567890" << 7 << kUs << "1/11/2009  1:00:00 PM  1234567890";
        QTest::newRow("11 cut to 10 with 7") << d << "12345678901" << 7 << kUs
                                             << "1/11/2009  1:00:00 PM  1234567890" + ellipsis;
        // The stored line-break marker stays literal text and is not turned into a newline.
        QTest::newRow("line breaks stay visible") << d << "a[vbCrLf]b" << 1 << kUs << "1/11/2009  1:00:00 PM  a[vbCrLf]b";
        // A 10-character date and an 11-character time each leave one blank, so the message still
        // starts at character 23.
        QTest::newRow("long date and time columns") << at(2009, 12, 31, 23, 59, 59) << "x" << 1 << kUs
                                                    << "12/31/2009 11:59:59 PM x";
        QTest::newRow("midnight") << at(2009, 1, 11) << "x" << 1 << kUs << "1/11/2009  12:00:00 AM x";
        // German uses day.month.year and an 8-character 24-hour time, padded with four blanks to
        // the same 12-wide column.
        QTest::newRow("german") << d << "x" << 1 << QLocale(QLocale::German, QLocale::Germany)
                                << "11.01.2009 13:00:00    x";
        // A surrogate pair is one character to a reader: never split.
        QTest::newRow("emoji at the cut") << d << QStringLiteral("12345678901\U0001F600\U0001F600") << 1 << kUs
                                          << QStringLiteral("1/11/2009  1:00:00 PM  12345678901\U0001F600") + ellipsis;
        // The limit counts characters as a reader sees them: twelve accented e's, 24 code units,
        // are kept whole.
        QTest::newRow("combining accent") << d << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301") << 1 << kUs
                                          << QStringLiteral("1/11/2009  1:00:00 PM  e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    }

    void line()
    {
        QFETCH(double, due);
        QFETCH(QString, message);
        QFETCH(int, count);
        QFETCH(QLocale, locale);
        QTEST(alarmListLine(due, message, count, locale), "expected");
    }

    void columnsNeverRunTogether()
    {
        // A locale whose dates and times outgrow their columns pushes the
        // next column right and keeps a blank between them.
        QLocale wide(QLocale::Chinese, QLocale::China);
        const QString text = alarmListLine(at(2009, 12, 31, 23, 59, 59), QStringLiteral("m"), 1, wide);
        // The expected pieces come from Formats rather than literals, so the check holds whatever
        // text this locale produces.
        const QString date = Formats::shortDate(QDate(2009, 12, 31), wide);
        const QString time = Formats::longTime(QTime(23, 59, 59), wide);
        QVERIFY2(text.startsWith(date + QLatin1Char(' ')), qPrintable(text));
        QVERIFY2(text.contains(time + QLatin1Char(' ')), qPrintable(text));
        QVERIFY(text.endsWith(QLatin1String(" m")));
    }

    void listWidgetFollowsTheTable()
    {
        // Both AppPaths locations point into the temporary folder, which is why alarms.dat is
        // looked for there below.
        QTemporaryDir dir;
        AppPaths::setForTesting(dir.path(), dir.path());
        modTKW::resetState();

        QListWidget list;
        ListAlarms(&list);
        // An empty table gives no lines and no current row.
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.currentRow(), -1);

        // Set in the opposite order, listed in due order; the list's n-th line is slot n.
        modTKW::Alarms.set(0, {at(2009, 1, 12, 9), QStringLiteral("second"), QStringLiteral("s")});
        modTKW::Alarms.set(1, {at(2009, 1, 11, 13), QStringLiteral("first"), QStringLiteral("s")});
        // Saving and reloading puts the slots into due order, so afterwards slot 0 holds "first".
        modTKW::SaveAlarms();
        modTKW::LoadAlarms();
        ListAlarms(&list);
        QCOMPARE(list.count(), 2);
        // A non-empty list selects its first line.
        QCOMPARE(list.currentRow(), 0);
        QVERIFY(list.item(0)->text().endsWith(QLatin1String("first")));
        QCOMPARE(modTKW::Alarms.AlarmMessage[0], QStringLiteral("first"));
        QVERIFY(list.item(1)->text().endsWith(QLatin1String("second")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("alarms.dat"))));

        // Seven alarms shorten every message to 10 characters.
        for (int i = 2; i < 7; ++i)
            modTKW::Alarms.set(i, {at(2009, 2, i), QStringLiteral("abcdefghijk"), QStringLiteral("s")});
        // The five new slots are not saved, yet all seven are listed: ListAlarms reads the table
        // in memory.
        ListAlarms(&list);
        // Item 6 is the last of the February alarms: 11 letters cut to 10 plus the ellipsis.
        QVERIFY(list.item(6)->text().endsWith(QStringLiteral("abcdefghij\u2026")));
        // A repeating alarm's rule takes the date column; its next date is read with the row and shown at rest.
        modTKW::Alarms.AlarmRepeat[0] = Recurrence(Recurrence::MondayToFriday);
        ListAlarms(&list);
        // "Mon-Fri" fills the 11-wide date column in place of the date, and the time and message
        // columns stay where they were.
        QCOMPARE(list.item(0)->text(), QStringLiteral("Mon-Fri    1:00:00 PM  first"));
        const QString spoken = QStringLiteral("Repeats Monday to Friday, next 1/11/2009, 1:00:00 PM, first");
        QCOMPARE(list.item(0)->data(Qt::AccessibleTextRole).toString(), spoken);
        QCOMPARE(list.item(0)->toolTip(), spoken);
        // A one-shot line gets no tooltip.
        QVERIFY(list.item(1)->toolTip().isEmpty());
        // Leaves the shared table empty for any test that runs after this one.
        modTKW::resetState();
    }
};

TKW_TEST_MAIN(TestAlarmList)
#include "tst_alarmlist.moc"
