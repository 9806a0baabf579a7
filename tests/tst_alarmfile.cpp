#include "AlarmFile.h"
#include "DateSerial.h"
#include "FakeFileSystem.h"
#include "TestSandbox.h"
#include "TextEncoding.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateSerial::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray line(const char* due, const char* message, const char* sound = "/snd/SPKGLISS.WAV")
{
    return QByteArray(due) + '\xA4' + message + '\xA4' + sound + "\r\n";
}

} // namespace

class TestAlarmFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;
    QString m_path;
    QStringList m_reports;

    AlarmFile makeFile()
    {
        AlarmFile file(m_path);
        file.setReporter([this](const QString& message) { m_reports.append(message); });
        return file;
    }

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(kUs);
        m_dir = new QTemporaryDir;
        m_path = m_dir->filePath(QStringLiteral("alarms.dat"));
        m_reports.clear();
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void missingOrEmptyFileGivesEmptyTable()
    {
        AlarmFile file = makeFile();
        AlarmTable table;
        table.AlarmDue[3] = 5; // cleared by the read
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Missing);
        QCOMPARE(table.usedCount(), 0);
        QCOMPARE(table.AlarmDue[3], 0.0);

        writeBytes(m_path, QByteArray());
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.usedCount(), 0);
        QVERIFY(m_reports.isEmpty());
    }

    void firstSaveCreatesFileAndEmptySaveLeavesZeroBytes()
    {
        AlarmFile file = makeFile();
        AlarmTable table;
        QVERIFY(file.save(table));
        QVERIFY(QFile::exists(m_path));
        QCOMPARE(QFileInfo(m_path).size(), 0);

        table.set(0, {at(2009, 1, 11, 13), QStringLiteral("x"), QStringLiteral("y")});
        QVERIFY(file.save(table));
        table.clear();
        QVERIFY(file.save(table));
        QCOMPARE(readBytes(m_path), QByteArray());
    }

    void bytesAreWindows1252WithCrlf()
    {
        AlarmFile file = makeFile();
        AlarmTable table;
        table.set(0, {at(2009, 1, 11, 13), QStringLiteral("Call home[vbCrLf]about the car"),
                      QStringLiteral("/opt/tickwell/SPKGLISS.WAV")});
        table.set(1, {at(2009, 1, 11, 0), QStringLiteral("Caf\u00E9 \u20AC5"), QStringLiteral("/snd/a.wav")});
        QVERIFY(file.save(table));
        QCOMPARE(readBytes(m_path), line("39824", "Caf\xE9 \x80" "5", "/snd/a.wav")
                     + line("39824.5416666667", "Call home[vbCrLf]about the car", "/opt/tickwell/SPKGLISS.WAV"));
    }

    void sortIsByDueMoment_data()
    {
        QTest::addColumn<QList<double>>("setOrder");
        QTest::addColumn<QStringList>("expectedDue");
        QTest::newRow("opposite order") << QList<double>{at(2009, 1, 12, 9), at(2009, 1, 11, 13)}
                                        << QStringList{"39824.5416666667", "39825.375"};
        // Text order would put the bare midnight integer after "39824.5...".
        QTest::newRow("midnight before same day") << QList<double>{at(2009, 1, 11, 13), at(2009, 1, 11, 0)}
                                                  << QStringList{"39824", "39824.5416666667"};
        QTest::newRow("six integer digits") << QList<double>{at(2173, 10, 14, 6), at(2173, 10, 13, 6)}
                                            << QStringList{"99999.25", "100000.25"};
        QTest::newRow("five and six digits") << QList<double>{at(2173, 10, 14, 6), at(2009, 1, 11, 13)}
                                             << QStringList{"39824.5416666667", "100000.25"};
    }

    void sortIsByDueMoment()
    {
        QFETCH(QList<double>, setOrder);
        QFETCH(QStringList, expectedDue);
        AlarmFile file = makeFile();
        AlarmTable table;
        for (int i = 0; i < setOrder.size(); ++i)
            table.set(i, {setOrder[i], QStringLiteral("m"), QStringLiteral("s")});
        QVERIFY(file.save(table));
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QStringList due;
        for (int i = 0; i < table.usedCount(); ++i)
            due.append(DateSerial::format(table.AlarmDue[i], kUs));
        QCOMPARE(due, expectedDue);
    }

    void sameSecondOrdersByTextIgnoringCase()
    {
        AlarmTable table;
        table.set(0, {at(2009, 1, 11, 13), QStringLiteral("beta"), QStringLiteral("s")});
        table.set(1, {at(2009, 1, 11, 13), QStringLiteral("Alpha"), QStringLiteral("s")});
        table.set(2, {at(2009, 1, 11, 13), QStringLiteral("alpha"), QStringLiteral("s")});
        const QStringList lines = sortedAlarmLines(table, kUs);
        QVERIFY(lines[0].contains(QLatin1String("Alpha")));
        QVERIFY(lines[1].contains(QLatin1String("alpha")));
        QVERIFY(lines[2].contains(QLatin1String("beta")));
    }

    void germanDueNumberRoundTrip()
    {
        QLocale::setDefault(kDe);
        AlarmFile file = makeFile();
        AlarmTable table;
        table.set(0, {at(2009, 1, 11, 13), QStringLiteral("Zahnarzt"), QStringLiteral("/s.wav")});
        QVERIFY(file.save(table));
        QCOMPARE(readBytes(m_path), line("39824,5416666667", "Zahnarzt", "/s.wav"));

        // The same file read under another locale is the same alarm.
        QLocale::setDefault(kUs);
        AlarmFile other = makeFile();
        AlarmTable back;
        QCOMPARE(other.load(back), AlarmFile::LoadResult::Read);
        QCOMPARE(DateSerial::toDateTime(back.AlarmDue[0]), QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
        QVERIFY(back.AlarmDue[0] > at(2009, 1, 11, 13)); // the rounded value, a hair later

        // Where the separator is neither "." nor ",", "." is written, and the
        // file read back in that locale holds the alarm.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        QVERIFY(file.save(back));
        QCOMPARE(readBytes(m_path), line("39824.5416666667", "Zahnarzt", "/s.wav"));
        QCOMPARE(file.load(back), AlarmFile::LoadResult::Read);
        QCOMPARE(back.usedCount(), 1);
        QVERIFY(!QFile::exists(file.backupPath()));
    }

    // Saved and read again in any locale, a table comes back whole; the file
    // is byte for byte what a "." or "," locale writes; a file whose lines
    // use different separators is read line by line.
    void everyLocaleRoundTrips_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry))
            QTest::newRow(qPrintable(locale.name() + QLatin1Char(' ') + QString::number(locale.script()))) << locale;
    }

    void everyLocaleRoundTrips()
    {
        QFETCH(QLocale, locale);
        const QList<AlarmRecord> records = {
            {at(1899, 12, 29, 6), QStringLiteral("before 1900"), QStringLiteral("/s.wav")},
            {at(2009, 1, 11), QStringLiteral("Caf\u00E9 \u20AC5"), QStringLiteral("C:\\a\\SPKGLISS.WAV")},
            {at(2009, 1, 11, 13), QStringLiteral("Call home[vbCrLf]about the car"), QString(),
             Recurrence(Recurrence::MondayToFriday)},
            {at(2026, 12, 8, 23, 59, 59), QStringLiteral(" blanks "), QStringLiteral("/snd/b.wav")},
            {at(9999, 12, 31, 23, 59, 59), QStringLiteral("last"), QStringLiteral("/s.wav")},
        };
        AlarmTable table;
        for (int i = 0; i < records.size(); ++i)
            table.set(i, records[i]);
        const QByteArray bytes = AlarmFile::serialize(table, locale);
        QCOMPARE(bytes, AlarmFile::serialize(table, DateSerial::writtenDecimalPoint(locale) == QLatin1String(",") ? kDe : kUs));
        if (locale.decimalPoint() == QLatin1String(",") || locale.decimalPoint() == QLatin1String("."))
            QCOMPARE(DateSerial::writtenDecimalPoint(locale), locale.decimalPoint());

        // Text beyond Windows-1252 makes the file UTF-8.
        table.set(4, {at(2030, 6, 1, 7, 30, 1), QStringLiteral("\u0627\u0644\u0634\u0627\u064A \u00A5"),
                      QStringLiteral("/\u0635\u0648\u062A.wav")});
        table.set(5, records[4]);
        const AlarmFile::Parsed back = AlarmFile::parse(AlarmFile::serialize(table, locale), locale);
        QCOMPARE(back.dropped, 0);
        QCOMPARE(back.table.usedCount(), records.size() + 1);
        for (int i = 0; i <= records.size(); ++i) {
            QCOMPARE(DateSerial::toDateTime(back.table.AlarmDue[i]), DateSerial::toDateTime(table.AlarmDue[i]));
            QCOMPARE(back.table.AlarmMessage[i], table.AlarmMessage[i]);
            QCOMPARE(back.table.AlarmSound[i], table.AlarmSound[i]);
            QCOMPARE(back.table.AlarmRepeat[i], table.AlarmRepeat[i]);
        }

        const QByteArray mixed = TextEncoding::encode(QString::fromLatin1(line("45000.25", "point") + line("45000,5", "comma"))
                                                      + QStringLiteral("45000") + locale.decimalPoint()
                                                      + QStringLiteral("75\u00A4own\u00A4/s.wav\r\n"));
        const AlarmFile::Parsed lines = AlarmFile::parse(mixed, locale);
        QCOMPARE(lines.dropped, 0);
        QCOMPARE(lines.table.AlarmMessage[2], QStringLiteral("own"));
        QCOMPARE(DateSerial::toDateTime(lines.table.AlarmDue[0]).time(), QTime(6, 0));
        QCOMPARE(DateSerial::toDateTime(lines.table.AlarmDue[1]).time(), QTime(12, 0));
        QCOMPARE(DateSerial::toDateTime(lines.table.AlarmDue[2]).time(), QTime(18, 0));
    }

    void unicodeMessagesRoundTripAsUtf8()
    {
        AlarmFile file = makeFile();
        AlarmTable table;
        const QString greek = QStringLiteral("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1");
        const QString japanese = QStringLiteral("\u304A\u306F\u3088\u3046 \u00A5");
        table.set(0, {at(2009, 1, 11, 13), greek, QStringLiteral("/snd/\u00E9t\u00E9.wav")});
        table.set(1, {at(2009, 1, 12, 13), japanese, QStringLiteral("/snd/b.wav")});
        QVERIFY(file.save(table));
        const QByteArray bytes = readBytes(m_path);
        QVERIFY(bytes.contains(greek.toUtf8()));
        QVERIFY(bytes.contains("\xC2\xA4")); // the separator in UTF-8

        AlarmTable back;
        QCOMPARE(makeFile().load(back), AlarmFile::LoadResult::Read);
        QCOMPARE(back.AlarmMessage[0], greek);
        QCOMPARE(back.AlarmSound[0], QStringLiteral("/snd/\u00E9t\u00E9.wav"));
        QCOMPARE(back.AlarmMessage[1], japanese);
    }

    void separatorInsideMessageCutsIt()
    {
        // A separator inside a message is not escaped: reading splits there.
        AlarmFile file = makeFile();
        AlarmTable table;
        table.set(0, {at(2009, 1, 11, 13), QStringLiteral("a\u00A4b"), QStringLiteral("/s.wav")});
        QVERIFY(file.save(table));
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.AlarmMessage[0], QStringLiteral("a"));
        QCOMPARE(table.AlarmSound[0], QStringLiteral("b"));
    }

    void damagedLinesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("two fields") << QByteArray("39824.5\xA4only two\r\n");
        QTest::newRow("no number") << line("soon", "x");
        QTest::newRow("zero due") << line("0", "x");
        // Found by fuzzing: zero to the second, written back as 77 characters.
        QTest::newRow("zero to the second") << line("9e-75", "x");
        QTest::newRow("0.43 s after the epoch") << line("0.000005", "x");
        QTest::newRow("nan") << line("nan", "x");
        QTest::newRow("inf") << line("inf", "x");
        QTest::newRow("before 1601") << line("-109206", "x");
        QTest::newRow("after 9999") << line("2958466", "x");
        QTest::newRow("grouped") << line("39.824,5", "x");
        QTest::newRow("binary junk") << QByteArray("\x01\x02\xFF\xFE\r\n");
    }

    void damagedLinesAreSkipped()
    {
        QFETCH(QByteArray, bad);
        const QByteArray original = line("39824.5", "first") + "\r\n" + bad + line("39825.5", "second");
        writeBytes(m_path, original);
        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        // No gap among the used slots.
        QCOMPARE(table.usedCount(), 2);
        QCOMPARE(table.AlarmMessage[0], QStringLiteral("first"));
        QCOMPARE(table.AlarmMessage[1], QStringLiteral("second"));
        QCOMPARE(file.droppedOnLastRead(), 1);

        // The read keeps the damaged line beside the file, as it stood, and
        // says so; saves drop it from the file only.
        QCOMPARE(readBytes(file.backupPath()), bad);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].startsWith(QStringLiteral("1 line of the alarm file ") + m_path + QStringLiteral(" could not be read")));
        QVERIFY(m_reports[0].endsWith(QStringLiteral("It was kept in ") + file.backupPath() + QLatin1Char('.')));
        QVERIFY(file.save(table));
        table.AlarmDue[1] = 0;
        QVERIFY(file.save(table));
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(readBytes(file.backupPath()), bad);
        QCOMPARE(m_reports.size(), 1);
    }

    // Three reads, each skipping another line: the backup grows by each
    // line once and is never rewritten, and each read is told.
    void everySkippedLineIsKept()
    {
        AlarmFile file = makeFile();
        AlarmTable table;
        QByteArray kept = "kept from an earlier run"; // no line end: the next line starts on its own
        writeBytes(file.backupPath(), kept);
        kept += "\r\n";
        // An Arabic separator read in en_US, as an older clock wrote it.
        const QByteArray bad[] = {QStringLiteral("46364\u066B2800810185\u00A4Arabic test\u00A4/s.wav\r\n").toUtf8(),
                                  QByteArray("garbage\r\n"), line("soon", "x")};
        for (int i = 0; i < 3; ++i) {
            // Each later read meets the first line again: it is kept once.
            writeBytes(m_path, line("39824.5", "good") + bad[i] + (i > 0 ? bad[0] : QByteArray()));
            QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
            QCOMPARE(table.usedCount(), 1);
            kept += bad[i];
            QCOMPARE(readBytes(file.backupPath()), kept);
            QCOMPARE(m_reports.size(), i + 1);
            QVERIFY(m_reports[i].startsWith(i == 0 ? QStringLiteral("1 line of") : QStringLiteral("2 lines of")));
            QVERIFY(file.save(table));
        }
    }

    void emptyLinesAndLoneLineEndsAreFine()
    {
        writeBytes(m_path, QByteArray("39824.5\xA4" "a\xA4s\r\n\r\n   \n39825.5\xA4" "b\xA4s\n39826.5\xA4" "c\xA4s\r39827.5\xA4" "d\xA4s"));
        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.usedCount(), 4);
        QCOMPARE(table.AlarmMessage[3], QStringLiteral("d"));
        QCOMPARE(file.droppedOnLastRead(), 0);
        QVERIFY(file.save(table));
        QVERIFY(!QFile::exists(file.backupPath()));
    }

    // Rows: the fourth field's items; what this version does not know is written back as it stood.
    void extraFieldsAreKept_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("off");
        QTest::newRow("text") << QByteArray("extra") << 0 << false;
        QTest::newRow("Monday to Friday") << QByteArray("repeat=1111100") << 0x1F << false;
        QTest::newRow("Sunday, then more") << QByteArray("repeat=0000001\xA4later") << 0x40 << false;
        for (const char* junk : {"repeat=0000000", "repeat=111110", "repeat=11111000", "Repeat=1111100", "repeat=1112100", ""})
            QTest::newRow(*junk ? junk : "empty") << QByteArray(junk) << 0 << false;
        // A message that held the separator: the rule is a fifth piece.
        QTest::newRow("separator in the message") << QByteArray("/s.wav\xA4repeat=1111111") << 0 << false;
        // Items are split at each blank: a blank in front is an empty item before the rule.
        QTest::newRow("blank before the rule") << QByteArray(" repeat=1111100") << 0x1F << false;
        QTest::newRow("off") << QByteArray("off") << 0 << true;
        QTest::newRow("repeating, off") << QByteArray("repeat=1111111 off") << 0x7F << true;
        QTest::newRow("unknown items around") << QByteArray("snooze=5 off Repeat=1111111 repeat=0000011 x") << 0x60 << true;
        QTest::newRow("Off is not off") << QByteArray("Off") << 0 << false;
        QTest::newRow("two blanks") << QByteArray("off  later") << 0 << true;
    }

    void extraFieldsAreKept()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, days);
        QFETCH(bool, off);
        const QByteArray bytes = QByteArray("39824.5\xA4m\xA4s\xA4") + extra + "\r\n";
        writeBytes(m_path, bytes);
        AlarmTable table;
        QCOMPARE(makeFile().load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.AlarmSound[0], QStringLiteral("s"));
        QCOMPARE(table.AlarmRepeat[0], Recurrence(quint8(days)));
        QCOMPARE(table.AlarmOff[0], off);
        QCOMPARE(AlarmFile::serialize(table), bytes);
        // The same state made afresh is written as it always was.
        AlarmTable fresh;
        fresh.set(0, {39824.5, QStringLiteral("m"), QStringLiteral("s"), Recurrence(quint8(days)), off});
        const QByteArray items = (QStringList{Recurrence(quint8(days)).format(), off ? QStringLiteral("off") : QString()})
                                     .filter(QRegularExpression(".")).join(QLatin1Char(' ')).toLatin1();
        QCOMPARE(AlarmFile::serialize(fresh), "39824.5\xA4m\xA4s" + (items.isEmpty() ? items : "\xA4" + items) + "\r\n");
        // Turned over and its rule dropped: unknown items stay, and no known
        // one is left behind to be read back.
        table.AlarmOff[0] = !off;
        table.AlarmRepeat[0] = Recurrence();
        const AlarmTable back = AlarmFile::parse(AlarmFile::serialize(table)).table;
        QCOMPARE(back.AlarmOff[0], !off);
        QVERIFY(!back.AlarmRepeat[0].repeats());
        QCOMPARE(back.AlarmKept[0].contains(QLatin1String("snooze=5")), extra.contains("snooze=5"));
    }

    void linesBeyondTheTable()
    {
        QByteArray original;
        for (int i = 0; i < 103; ++i)
            original += line(QByteArray::number(40000 + i).constData(), QByteArray("m" + QByteArray::number(i)).constData());
        writeBytes(m_path, original);
        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.usedCount(), 100);
        // The 101st line lands in slot 100 and is never listed or saved.
        QCOMPARE(table.AlarmMessage[100], QStringLiteral("m100"));
        QCOMPARE(alarmListLines(table).size(), 100);
        QCOMPARE(file.droppedOnLastRead(), 3);
        // The three lines beyond the table are kept as well.
        QCOMPARE(readBytes(file.backupPath()), original.mid(original.indexOf(line("40100", "m100"))));
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].contains(QStringLiteral("3 lines of the alarm file ") + m_path
                                      + QStringLiteral(" did not fit among the 100 alarms")));

        QVERIFY(file.save(table));
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.AlarmDue[100], 0.0);
        QCOMPARE(readBytes(m_path).count("\r\n"), 100);
    }

    void failedSaveKeepsTableAndRetries()
    {
        FakeFileSystem fs;
        writeBytes(m_path, line("39824.5", "old one") + line("39825.5", "fires now"));
        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);

        // The disk goes bad; an alarm fires and a new one is set.
        fs.failWritesTo = QStringLiteral("alarms.dat");
        table.AlarmDue[1] = 0;
        table.AlarmMessage[1].clear();
        table.set(2, {39823.25, QStringLiteral("new one"), QStringLiteral("s")});
        QVERIFY(!file.save(table));
        QVERIFY(file.savePending());
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].contains(m_path));
        QVERIFY(m_reports[0].contains(fs.reason));

        // Loading does not read the old file over the table: the fired alarm
        // stays gone, the new one stays, and the table is in due order without gaps.
        QCOMPARE(file.load(table), AlarmFile::LoadResult::KeptUnsaved);
        QCOMPARE(table.usedCount(), 2);
        QCOMPARE(table.AlarmMessage[0], QStringLiteral("new one"));
        QCOMPARE(table.AlarmMessage[1], QStringLiteral("old one"));
        QCOMPARE(m_reports.size(), 1); // told once per episode

        // The disk recovers: the next activation saves first, then reads.
        fs.failWritesTo.clear();
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QVERIFY(!file.savePending());
        QCOMPARE(readBytes(m_path), line("39823.25", "new one", "s") + line("39824.5", "old one"));

        // A new episode is reported again.
        fs.failWritesTo = QStringLiteral("alarms.dat");
        QVERIFY(!file.save(table));
        QCOMPARE(m_reports.size(), 2);
    }

    void saveBeforeAnyReadKeepsTheFile()
    {
        // A save before the first load (a snooze at start-up) merges the
        // file's alarms in instead of writing the table over them.
        writeBytes(m_path, line("39825.5", "Kept") + line("39826.5", "Kept too"));
        AlarmFile file(m_path);
        AlarmTable table;
        table.set(0, {39824.5, QStringLiteral("Snoozed"), QStringLiteral("/s.wav")});
        QVERIFY(file.save(table));
        QCOMPARE(table.usedCount(), 3);
        QCOMPARE(readBytes(m_path).count('\n'), 3);
    }

    void unreadableFileIsNeverOverwritten()
    {
        FakeFileSystem fs;
        const QByteArray original = line("39824.5", "in the file");
        writeBytes(m_path, original);
        fs.failReadsOf = QStringLiteral("alarms.dat");

        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Unreadable);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].contains(m_path));

        table.set(0, {39830.5, QStringLiteral("set meanwhile"), QStringLiteral("s")});
        QVERIFY(!file.save(table));
        QCOMPARE(readBytes(m_path), original);
        QCOMPARE(file.load(table), AlarmFile::LoadResult::KeptUnsaved);
        QCOMPARE(table.AlarmMessage[0], QStringLiteral("set meanwhile"));
        QCOMPARE(readBytes(m_path), original);
        QCOMPARE(m_reports.size(), 1);
        // The user sets the file's alarm again, not knowing it is there.
        table.set(1, {39824.5, QStringLiteral("in the file"), QStringLiteral("/snd/SPKGLISS.WAV")});

        // Readable again: both the file's alarm and the new one survive, each once.
        fs.failReadsOf.clear();
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.usedCount(), 2);
        QCOMPARE(table.AlarmMessage[0], QStringLiteral("in the file"));
        QCOMPARE(table.AlarmMessage[1], QStringLiteral("set meanwhile"));
        QCOMPARE(readBytes(m_path), original + line("39830.5", "set meanwhile", "s"));
    }

    void unreadableAfterGoodReadKeepsAlarms()
    {
        FakeFileSystem fs;
        writeBytes(m_path, line("39824.5", "a") + line("39825.5", "b"));
        AlarmFile file = makeFile();
        AlarmTable table;
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);

        // The file becomes unreadable: the alarms stay in the table and keep firing.
        fs.failReadsOf = QStringLiteral("alarms.dat");
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Unreadable);
        QCOMPARE(table.usedCount(), 2);

        // One fires meanwhile; the save waits for a read, then goes through
        // without bringing the fired alarm back, since the file did not change.
        table.AlarmDue[0] = 0;
        QVERIFY(!file.save(table));
        fs.failReadsOf.clear();
        QVERIFY(file.save(table));
        QCOMPARE(readBytes(m_path), line("39825.5", "b"));
    }

    void failedBackupRefusesTheSave()
    {
        FakeFileSystem fs;
        const QByteArray original = line("39824.5", "good") + "garbage\r\n";
        writeBytes(m_path, original);
        AlarmFile file = makeFile();
        AlarmTable table;
        fs.failWritesTo = QStringLiteral("alarms.dat.bak");
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(table.usedCount(), 1);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_reports[0].contains(fs.reason));
        QVERIFY(!file.save(table));
        QCOMPARE(readBytes(m_path), original);
        QCOMPARE(m_reports.size(), 1);
        fs.failWritesTo.clear();
        QCOMPARE(file.load(table), AlarmFile::LoadResult::Read);
        QCOMPARE(readBytes(file.backupPath()), QByteArray("garbage\r\n"));
        QCOMPARE(readBytes(m_path), line("39824.5", "good"));
        QCOMPARE(m_reports.size(), 2);
        QVERIFY(m_reports[1].contains(QStringLiteral("It was kept in")));
    }

    void saveAfterReadChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Found by fuzzing: two due numbers equal in their first 15 digits
        // swapped places at every save.
        QTest::newRow("equal as written") << QByteArray("-1.2555555555555555\xA4o\xA4" "f\xE9\r\n"
                                                        "-1.2555555555555553\xA4o\xA4old\r\n");
        QTest::newRow("equal as written, text order differs")
            << QByteArray("39824.54166666667\xA4" "b\xA4x\r\n"
                          "39824.54166666668\xA4" "A\xA4x\r\n");
    }

    void saveAfterReadChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        const AlarmFile::Parsed first = AlarmFile::parse(bytes);
        const QByteArray saved = AlarmFile::serialize(first.table, QLocale::c());
        const AlarmFile::Parsed second = AlarmFile::parse(saved);
        QCOMPARE(second.table.usedCount(), first.table.usedCount());
        QCOMPARE(AlarmFile::serialize(second.table, QLocale::c()), saved);
    }

    // Files no clock would write: read without a crash or a hang, keeping
    // every good line the table can hold.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kept");

        const QByteArray good = line("39824.5", "first") + line("39825.5", "second");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("10 MB line between good ones")
            << line("39824.5", "first") + line("39824.75", QByteArray(10 * 1024 * 1024, 'x').constData())
                   + line("39825.5", "second")
            << 3;
        QTest::newRow("10 MB without a line end") << QByteArray(10 * 1024 * 1024, '7') << 0;
        QByteArray junk(1024 * 1024, '\0');
        quint32 seed = 12345;
        for (char& c : junk) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        // Junk that happens to look like a line is a line; the good ones are all there.
        QTest::newRow("binary junk around good lines") << junk + "\r\n" + good + junk << -2;
        QByteArray many;
        for (int i = 0; i < 10000; ++i)
            many += line(QByteArray::number(40000 + i).constData(), "m");
        QTest::newRow("10,000 lines") << many << 100;
        QTest::newRow("separators only") << QByteArray(100000, '\xA4') << 0;
        QTest::newRow("NUL bytes in a message") << QByteArray("39824.5\xA4" "a\0b\xA4/s.wav\r\n", 20) + good << 3;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kept);
        writeBytes(m_path, bytes);
        AlarmFile file = makeFile();
        AlarmTable table;
        file.load(table);
        if (kept < 0) {
            // At least this many, and the two good ones among them.
            QVERIFY(table.usedCount() >= -kept);
            QStringList messages(table.AlarmMessage.begin(), table.AlarmMessage.end());
            QVERIFY(messages.contains(QStringLiteral("first")));
            QVERIFY(messages.contains(QStringLiteral("second")));
            kept = table.usedCount();
        }
        QCOMPARE(table.usedCount(), kept);
        // Saving what was read keeps it all.
        QVERIFY(file.save(table));
        AlarmTable again;
        file.load(again);
        QCOMPARE(again.usedCount(), kept);
    }
};

TKW_TEST_MAIN(TestAlarmFile)
#include "tst_alarmfile.moc"
