#pragma once

// The egg timer's beep. Tests install a fake one.
class Beeper
{
public:
    virtual ~Beeper() = default;

    // Gets the sound output ready: beeps follow soon.
    virtual void prepare() {}
    // One short beep; returns at once.
    virtual void beep() = 0;

    static Beeper& instance();
    // nullptr restores the real one; the caller keeps ownership.
    static void setInstance(Beeper* beeper);
};
