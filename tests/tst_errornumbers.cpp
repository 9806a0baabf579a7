/*
 * Checks the error-number helpers. A known number maps to its own shown number and description,
 * and any unlisted number falls back to 75 with the generic access-error text. The box text joins
 * these lines, with an optional trail line. A path that cannot be read is sorted into not-found,
 * access-error or permission-denied by the way it fails.
 */
#include "ErrorNumbers.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestErrorNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxText()
    {
        const ErrorInfo missing = ErrorNumbers::fromNumber(ErrorNumbers::FileNotFound);
        QCOMPARE(ErrorNumbers::boxText(missing), QStringLiteral("Error #53\nFile not found"));
        // With a second argument the text gains a third line, "TRAIL = " followed by that value,
        // here 4.
        QCOMPARE(ErrorNumbers::boxText(missing, 4), QStringLiteral("Error #53\nFile not found\nTRAIL = 4"));
    }

    void fromNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("description");
        QTest::newRow("out of memory") << 7 << 7 << "Out of memory";
        QTest::newRow("missing") << 53 << 53 << "File not found";
        QTest::newRow("denied") << 70 << 70 << "Permission denied";
        QTest::newRow("anything else") << 75 << 75 << "Path/File access error";
        // An unlisted number such as 12345 is not kept: it comes back as 75 with the generic
        // access-error text.
        QTest::newRow("unknown number") << 12345 << 75 << "Path/File access error";
    }

    void fromNumber()
    {
        QFETCH(int, number);
        const ErrorInfo e = ErrorNumbers::fromNumber(number);
        QTEST(e.number, "shown");
        QTEST(e.description, "description");
    }

    void forUnreadableFile()
    {
        QTemporaryDir dir;
        // An empty path counts as not found, just like a missing entry inside the fresh temporary
        // folder.
        QCOMPARE(ErrorNumbers::forUnreadableFile(QString()).number, ErrorNumbers::FileNotFound);
        QCOMPARE(ErrorNumbers::forUnreadableFile(dir.filePath(QStringLiteral("none"))).number,
                 ErrorNumbers::FileNotFound);
        // A folder is there and readable, but it is no file: anything else.
        QCOMPARE(ErrorNumbers::forUnreadableFile(dir.path()).number, ErrorNumbers::FileAccessError);
        // The permission case is skipped when the effective user id is 0, since the locked file
        // would still be readable there.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QFile f(locked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Leaving only the owner's write bit makes the file exist but unreadable, which must give
        // PermissionDenied.
        QVERIFY(f.setPermissions(QFile::WriteOwner));
        QCOMPARE(ErrorNumbers::forUnreadableFile(locked).number, ErrorNumbers::PermissionDenied);
    }
};

TKW_TEST_MAIN(TestErrorNumbers)
#include "tst_errornumbers.moc"
