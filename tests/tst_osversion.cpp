/*
 * Checks how a platform id and a major and minor version become a short Windows release name. Each
 * case is checked twice: through osVersionName directly, and through GetOSVersion, which is
 * expected to report what the FakeSystemInfo object in scope holds. Table rows cover exact
 * matches, minors that fall back to a family name, and platforms or versions with no name, which
 * give "N/A". Other tests check that a failed query gives "N/A", that every GetOSVersion call
 * queries again, and that the real query finds nothing on other systems.
 */
#include "FakeSystemInfo.h"
#include "OsVersion.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QtTest>

class TestOsVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void failedQueryIsNotAvailable();
    void asksEveryCall();
    void realSystemHereHasNoWindowsVersion();
};

// Each row gives a platform id, a version and the expected name. In these rows NT 3.10 also gives
// WinNT351 and NT 4.90 gives WinNT4. 9x minors other than 0, 10 and 90 give the family name Win9x,
// and NT versions outside 3 to 5.2 give N/A.
void TestOsVersion::names_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("name");

    const int nt = OsPlatform::WinNT;
    const int w9x = OsPlatform::Win9x;
    QTest::newRow("NT 3.51") << nt << 3 << 51 << "WinNT351";
    QTest::newRow("NT 3.10") << nt << 3 << 10 << "WinNT351";
    QTest::newRow("NT 4.0") << nt << 4 << 0 << "WinNT4";
    QTest::newRow("NT 4.90 is still NT4") << nt << 4 << 90 << "WinNT4";
    QTest::newRow("NT 5.0") << nt << 5 << 0 << "Win2K";
    QTest::newRow("NT 5.1") << nt << 5 << 1 << "WinXP";
    QTest::newRow("NT 5.2") << nt << 5 << 2 << "WinNetSrv";
    QTest::newRow("NT 5.7") << nt << 5 << 7 << "N/A";
    QTest::newRow("NT 6.0") << nt << 6 << 0 << "N/A";
    QTest::newRow("NT 6.1") << nt << 6 << 1 << "N/A";
    QTest::newRow("NT 10.0") << nt << 10 << 0 << "N/A";
    QTest::newRow("NT 2.0") << nt << 2 << 0 << "N/A";
    QTest::newRow("9x 4.0") << w9x << 4 << 0 << "Win95";
    QTest::newRow("9x 4.10") << w9x << 4 << 10 << "Win98";
    QTest::newRow("9x 4.90") << w9x << 4 << 90 << "WinME";
    QTest::newRow("9x 4.3") << w9x << 4 << 3 << "Win9x";
    QTest::newRow("9x 4.1") << w9x << 4 << 1 << "Win9x";
    QTest::newRow("9x 5.0") << w9x << 5 << 0 << "Win9x";
    QTest::newRow("9x 5.1 is not XP") << w9x << 5 << 1 << "Win9x";
    QTest::newRow("9x 3.10") << w9x << 3 << 10 << "Win9x";
    // Platform ids other than the two named constants give N/A whatever the version numbers are.
    QTest::newRow("platform 0 (Win32s)") << 0 << 5 << 1 << "N/A";
    QTest::newRow("platform 3 (CE)") << 3 << 4 << 0 << "N/A";
    QTest::newRow("platform -1") << -1 << 5 << 1 << "N/A";
}

void TestOsVersion::names()
{
    QFETCH(int, platform);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, name);

    QCOMPARE(osVersionName(platform, major, minor), name);

    // The same answer must come through the version query.
    FakeSystemInfo info;
    // The fake is filled only after the direct check, so both paths see the same three numbers.
    info.platformId = platform;
    info.major = major;
    info.minor = minor;
    QCOMPARE(GetOSVersion(), name);
}

void TestOsVersion::failedQueryIsNotAvailable()
{
    FakeSystemInfo info; // numbers of XP, which a failed query must not leak
    info.queryOk = false;
    QCOMPARE(GetOSVersion(), QStringLiteral("N/A"));
}

void TestOsVersion::asksEveryCall()
{
    FakeSystemInfo info;
    QCOMPARE(GetOSVersion(), QStringLiteral("WinXP"));
    // Changing the fake between calls must change the answer, so the first result is not kept. The
    // query counter must then show one query per call, three in all.
    info.minor = 2;
    QCOMPARE(GetOSVersion(), QStringLiteral("WinNetSrv"));
    info.queryOk = false;
    QCOMPARE(GetOSVersion(), QStringLiteral("N/A"));
    QCOMPARE(info.queries, 3);
}

void TestOsVersion::realSystemHereHasNoWindowsVersion()
{
#ifdef Q_OS_WIN
    QSKIP("Only meaningful away from Windows");
#else
    // Off Windows the system query must fail and the theme check report false, so GetOSVersion
    // falls through to N/A.
    int p = -5, ma = -5, mi = -5;
    QVERIFY(!SystemInfo::instance().queryVersion(&p, &ma, &mi));
    QVERIFY(!SystemInfo::instance().isThemeActive());
    QCOMPARE(GetOSVersion(), QStringLiteral("N/A"));
#endif
}

TKW_TEST_MAIN(TestOsVersion)
#include "tst_osversion.moc"
