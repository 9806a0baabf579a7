#pragma once

#include "OsVersion.h"

// Answers the version and theme queries with whatever the test sets, and
// counts the calls. Installs itself for its lifetime.
class FakeSystemInfo final : public SystemInfo
{
public:
    FakeSystemInfo() { SystemInfo::setInstance(this); }
    ~FakeSystemInfo() override { SystemInfo::setInstance(nullptr); }

    bool queryOk = true;
    int platformId = OsPlatform::WinNT;
    int major = 5;
    int minor = 1;
    bool themeActive = false;
    bool themeQueryAvailable = true;
    mutable int queries = 0;
    mutable int themeQueries = 0;

    bool queryVersion(int* p, int* ma, int* mi) const override
    {
        ++queries;
        if (!queryOk)
            return false;
        *p = platformId;
        *ma = major;
        *mi = minor;
        return true;
    }
    bool isThemeActive() const override
    {
        ++themeQueries;
        return themeActive;
    }
    bool canQueryTheme() const override { return themeQueryAvailable; }
};
