#pragma once

#include "Sound.h"

#include <QStringList>

// A player that makes no sound and remembers what it was asked to play.
// Installs itself for its lifetime.
class FakeSoundPlayer final : public SoundPlayer
{
public:
    FakeSoundPlayer() { SoundPlayer::setInstance(this); }
    ~FakeSoundPlayer() override { SoundPlayer::setInstance(nullptr); }

    QStringList requested; // every path passed to play(), accepted or not
    QStringList played; // the paths that started a sound
    bool playing = false; // a test sets it to say "a sound is still playing"
    bool keepsPlaying = false; // true: an accepted sound stays playing until finish() or stop()
    bool acceptsFiles = true; // false: every file counts as unplayable
    int stops = 0;
    Ringing ringing; // how the last accepted sound was to ring

    bool play(const QString& wavPath) override
    {
        requested << wavPath;
        if (playing || !acceptsFiles)
            return false;
        played << wavPath;
        ringing = {};
        playing = keepsPlaying;
        return true;
    }
    bool play(const QString& wavPath, const Ringing& shape) override
    {
        const bool accepted = play(wavPath);
        if (accepted)
            ringing = shape;
        return accepted;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    bool isPlaying() const override { return playing; }

    void finish() { playing = false; }
    void reset()
    {
        requested.clear();
        played.clear();
        playing = false;
        keepsPlaying = false;
        acceptsFiles = true;
        stops = 0;
        ringing = {};
    }
};
