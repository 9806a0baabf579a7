/*
 * Picks the beeper in order: a test's override, then one shared by the sound module, then a static
 * beeper that rings the window system's bell. setInstance() only stores the pointer.
 */
#include "Beep.h"

#include "Modules.h"

#include <QApplication>

namespace {
Beeper* g_override = nullptr;

// Without the sound library: the window system's bell.
class BellBeeper final : public Beeper
{
public:
    void beep() override { QApplication::beep(); }
};
}

Beeper& Beeper::instance()
{
    if (g_override)
        return *g_override;
    if (Beeper* real = Modules::shared<Beeper>("tickwell-sound", "tkwNewBeeper"))
        return *real;
    static BellBeeper bell;
    return bell;
}

void Beeper::setInstance(Beeper* beeper)
{
    g_override = beeper;
}
