/*
 * Checks that an alarm file being saved by a separate helper process is never left half-written.
 * Each of 25 rounds starts a fresh helper, waits for its "ready" line, sleeps for a seeded random
 * time and then kills it. The file on disk must then match, byte for byte, one of two expected
 * serialized tables. It must also load back through AlarmFile with 100 entries in use.
 */
#include "AlarmFile.h"
#include "CrashTables.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>


class TestCrashSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesAWholeFile()
    {
        // The default locale is pinned before the two expected byte strings are built from the
        // fixed test tables.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QByteArray a = AlarmFile::serialize(crashTestTable(0));
        const QByteArray b = AlarmFile::serialize(crashTestTable(1));
        // The two tables must serialize differently, or an old file could not be told apart from a
        // new one.
        QVERIFY(a != b);

        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/alarmsave_helper");
        QVERIFY(QFile::exists(helper));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("alarms.dat"));
        // The fixed seed makes the kill delays the same on every run.
        QRandomGenerator rng(4711);
        int sawA = 0;
        int sawB = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess saver;
            saver.start(helper, {path});
            QVERIFY(saver.waitForStarted());
            QVERIFY(saver.waitForReadyRead(testDeadline(10000)));
            QCOMPARE(saver.readLine().trimmed(), QByteArray("ready"));
            // Kill it somewhere in the middle of some save.
            QThread::usleep(rng.bounded(1, 30000));
            saver.kill();
            QVERIFY(saver.waitForFinished(testDeadline(10000)));

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(bytes == a || bytes == b, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(bytes.size())));
            (bytes == a ? sawA : sawB)++;

            // And the program reads it back whole.
            AlarmFile reader(path);
            AlarmTable table;
            QCOMPARE(reader.load(table), AlarmFile::LoadResult::Read);
            QCOMPARE(table.usedCount(), 100);
        }
        // The split between old and new files is only reported, never checked.
        qInfo("whole old/new file after kill: %d / %d", sawA, sawB);
    }
};

TKW_TEST_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
