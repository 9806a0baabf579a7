#pragma once

#include "KeyState.h"

// Reports whatever the test holds down. Installs itself for its lifetime.
class FakeKeyState final : public KeyState
{
public:
    FakeKeyState() { KeyState::setInstance(this); }
    ~FakeKeyState() override { KeyState::setInstance(nullptr); }

    bool upHeld = false;
    mutable int queries = 0;

    bool upArrowDown() const override
    {
        ++queries;
        return upHeld;
    }
};
