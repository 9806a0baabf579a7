#pragma once

#include "Beep.h"

#include <functional>

// A beeper that makes no sound and counts. Installs itself for its lifetime.
class FakeBeeper final : public Beeper
{
public:
    FakeBeeper() { Beeper::setInstance(this); }
    ~FakeBeeper() override { Beeper::setInstance(nullptr); }

    int prepares = 0;
    int beeps = 0;
    std::function<void()> onBeep; // runs at each beep, to look at the window then

    void prepare() override { ++prepares; }
    void beep() override
    {
        ++beeps;
        if (onBeep)
            onBeep();
    }
};
