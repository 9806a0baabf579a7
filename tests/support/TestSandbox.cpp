/*
 * Builds the per-process sandbox that points HOME and the XDG folders into a temporary folder, and
 * gives tests helpers around it: a clock test's fresh program folder, a deadline scaled for slow
 * machines, and a scoped TZ switch checked against the time-zone database. testSandbox() creates
 * the sandbox once, on its first call; freshProgramFolder reads its configHome to delete the
 * settings file.
 */
#include "TestSandbox.h"

#include "AppPaths.h"
#include "Modules.h"
#include "modTKW.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <ctime>

TestSandbox::TestSandbox()
    : m_dir(QDir::tempPath() + QStringLiteral("/tkw-test-XXXXXX"))
{
    // Without its temporary folder the sandbox cannot keep tests off the real user's files, so the
    // run stops.
    if (!m_dir.isValid())
        std::abort();
    const QString dirs[] = {home(), configHome(), configDirs(), dataHome(), root() + QStringLiteral("/runtime")};
    for (const QString& d : dirs)
        QDir().mkpath(d);
    // The XDG rules want a runtime folder that only its owner can enter.
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", configDirs().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root() + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root() + QStringLiteral("/cache")).toLocal8Bit());
    // The tests run outside the program folder; the modules are the build's.
    const QString bin = qEnvironmentVariable("TKW_BIN_DIR");
    if (!bin.isEmpty())
        Modules::setFolderForTesting(bin + QStringLiteral("/modules"));
    // A run in a named zone whose data is missing would quietly be a run in UTC.
    const QByteArray zone = qgetenv("TZ");
    // Only named zones are checked; an empty TZ or one starting with ':' passes unchecked.
    if (!zone.isEmpty() && !zone.startsWith(':') && !localZoneIs(zone)) {
        std::fprintf(stderr, "The time zone TZ=%s is not known here (is tzdata installed?)\n", zone.constData());
        std::abort();
    }
}

bool localZoneIs(const QByteArray& id)
{
    const QTimeZone zone(id);
    if (!zone.isValid())
        return false;
    // A winter noon and a summer noon: both offsets must match the database, so a zone silently
    // read as UTC fails unless the zone itself is UTC all year.
    for (const QDate day : {QDate(2027, 1, 15), QDate(2027, 7, 15)}) {
        const QDateTime local(day, QTime(12, 0));
        if (local.offsetFromUtc() != zone.offsetFromUtc(local))
            return false;
    }
    return true;
}

ScopedTimeZone::ScopedTimeZone(const QByteArray& id)
    : m_before(qgetenv("TZ"))
    , m_hadBefore(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", id);
    // tzset makes the C library reread TZ before localZoneIs compares local time with the zone.
    tzset();
    m_valid = localZoneIs(id);
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadBefore)
        qputenv("TZ", m_before);
    else
        qunsetenv("TZ");
    tzset();
}

QString TestSandbox::home() const
{
    return root() + QStringLiteral("/home");
}

QString TestSandbox::configHome() const
{
    return root() + QStringLiteral("/config");
}

QString TestSandbox::configDirs() const
{
    return root() + QStringLiteral("/etc-xdg");
}

QString TestSandbox::dataHome() const
{
    return root() + QStringLiteral("/data");
}

TestSandbox& testSandbox()
{
    static TestSandbox sandbox;
    return sandbox;
}

std::unique_ptr<QTemporaryDir> freshProgramFolder()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto dir = std::make_unique<QTemporaryDir>();
    AppPaths::setForTesting(dir->path(), dir->path());
    modTKW::resetState();
    QFile::remove(testSandbox().configHome() + QStringLiteral("/TKW.ini"));
    return dir;
}

int testDeadline(int msecs)
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("TKW_TEST_SLOWDOWN", &ok);
    // With TKW_TEST_SLOWDOWN=3 a 500 ms deadline becomes 1500; an unset or unparsable value, 0 or
    // 1 leave it unchanged.
    return ok && factor > 1 ? msecs * factor : msecs;
}
