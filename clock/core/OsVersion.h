#pragma once

#include <QString>

// Platform family numbers of the version query.
namespace OsPlatform {
constexpr int Win9x = 1;
constexpr int WinNT = 2;
} // namespace OsPlatform

// The name of a Windows version: "WinXP", "Win98", ... or "N/A".
QString osVersionName(int platformId, int major, int minor);

// The operating system's answers, replaceable by tests.
class SystemInfo
{
public:
    virtual ~SystemInfo() = default;

    // Fills the platform family and version; false when the query fails
    // (always so outside Windows).
    virtual bool queryVersion(int* platformId, int* major, int* minor) const;
    // Whether a visual-style theme is active; false where there is no such query.
    virtual bool isThemeActive() const;
    // Whether the system has a theme query at all (never outside Windows).
    virtual bool canQueryTheme() const;

    static SystemInfo& instance();
    // nullptr restores the real one; the caller keeps ownership.
    static void setInstance(SystemInfo* info);
};

// Asks the system on every call; nothing is cached.
QString GetOSVersion();
