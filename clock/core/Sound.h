#pragma once

#include <QString>

// The one way the programs make sound. Tests install a fake one.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Plays the WAV file once and returns at once. A sound still playing is
    // neither restarted nor cut off: then nothing is played and the answer is
    // false. A missing, empty or unplayable file is silent, with no message,
    // and answers false.
    virtual bool play(const QString& wavPath) = 0;
    virtual void stop() = 0;
    // True from an accepted play() until that sound has ended or failed.
    virtual bool isPlaying() const = 0;

    static SoundPlayer& instance();
    // nullptr restores the real player; the caller keeps ownership.
    static void setInstance(SoundPlayer* player);
};
