#pragma once

// Whether a key is held down right now, asked of the keyboard itself rather
// than of the events one window has seen: at start-up no window has had any.
// Tests install a fake one.
class KeyState
{
public:
    virtual ~KeyState() = default;

    // True while the Up arrow key is down. False where the platform cannot
    // tell (Wayland, offscreen), which is also the answer when no key is held.
    virtual bool upArrowDown() const;

    static KeyState& instance();
    // nullptr restores the real one; the caller keeps ownership.
    static void setInstance(KeyState* state);
};
