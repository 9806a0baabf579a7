/*
 * Turns a Windows platform family and major/minor version into a short name, and asks the system
 * for those numbers through SystemInfo. GetOSVersion reads SystemInfo::instance() on every call,
 * which is a static real object unless a test has installed another with setInstance. Outside
 * Windows every query fails or answers false, so the name there is "N/A".
 */
#include "OsVersion.h"

#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif

namespace {
SystemInfo* g_override = nullptr;
}

QString osVersionName(int platformId, int major, int minor)
{
    // NT family: 3.x, 4.x and 5.0 to 5.2 have names; any other major, or a 5.x minor above 2,
    // gives "N/A".
    if (platformId == OsPlatform::WinNT) {
        switch (major) {
        case 3:
            return QStringLiteral("WinNT351");
        case 4:
            return QStringLiteral("WinNT4");
        case 5:
            switch (minor) {
            case 0:
                return QStringLiteral("Win2K");
            case 1:
                return QStringLiteral("WinXP");
            case 2:
                return QStringLiteral("WinNetSrv");
            }
            break;
        }
        return QStringLiteral("N/A");
    }
    // Only 4.0, 4.10 and 4.90 are named; any other version in this family, such as 4.3, is
    // reported as "Win9x" rather than "N/A".
    if (platformId == OsPlatform::Win9x) {
        if (major == 4) {
            switch (minor) {
            case 0:
                return QStringLiteral("Win95");
            case 10:
                return QStringLiteral("Win98");
            case 90:
                return QStringLiteral("WinME");
            }
        }
        return QStringLiteral("Win9x");
    }
    return QStringLiteral("N/A");
}

bool SystemInfo::queryVersion(int* platformId, int* major, int* minor) const
{
#ifdef Q_OS_WIN
    OSVERSIONINFOA info = {};
    // The structure's size must be filled in before the call.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return false;
    *platformId = int(info.dwPlatformId);
    *major = int(info.dwMajorVersion);
    *minor = int(info.dwMinorVersion);
    return true;
#else
    Q_UNUSED(platformId)
    Q_UNUSED(major)
    Q_UNUSED(minor)
    return false;
#endif
}

bool SystemInfo::isThemeActive() const
{
#ifdef Q_OS_WIN
    // Resolved at run time: systems without the theme library simply have no theme.
    using IsThemeActiveFn = BOOL(WINAPI*)();
    // Static, so the lookup happens once, on the first call, and the pointer (or nullptr) is
    // reused after that.
    static const auto fn
        = reinterpret_cast<IsThemeActiveFn>(QLibrary::resolve(QStringLiteral("uxtheme"), "IsThemeActive"));
    return fn && fn();
#else
    return false;
#endif
}

bool SystemInfo::canQueryTheme() const
{
#ifdef Q_OS_WIN
    return QLibrary::resolve(QStringLiteral("uxtheme"), "IsThemeActive") != nullptr;
#else
    return false;
#endif
}

SystemInfo& SystemInfo::instance()
{
    static SystemInfo real;
    // The override is not owned and must stay alive while it is installed.
    return g_override ? *g_override : real;
}

void SystemInfo::setInstance(SystemInfo* info)
{
    g_override = info;
}

QString GetOSVersion()
{
    int platformId = 0;
    int major = 0;
    int minor = 0;
    if (!SystemInfo::instance().queryVersion(&platformId, &major, &minor))
        return QStringLiteral("N/A");
    return osVersionName(platformId, major, minor);
}
