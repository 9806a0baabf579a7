#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>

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

    // How an alarm rings when the user asks for more than one playing.
    struct Ringing {
        // Starts again at once each time it ends, until stop().
        bool repeat = false;
        // Over this long the volume rises from a tenth to full (none: 0),
        // once, across the repeats.
        int fadeInMsecs = 0;
    };
    // play(), shaped so; the same answers.
    virtual bool play(const QString& wavPath, const Ringing& ringing) = 0;
    virtual void stop() = 0;
    // True from an accepted play() until that sound has ended or failed.
    virtual bool isPlaying() const = 0;

    // The amplitude factor msecs into a fade of fadeMsecs: even steps in
    // decibels, which the ear hears as even, from -20 dB up to 0 dB.
    // Inline: the sound module uses it and links nothing of the programs.
    static double fadeInGain(qint64 msecs, int fadeMsecs)
    {
        if (fadeMsecs <= 0 || msecs >= fadeMsecs)
            return 1.0;
        const double share = double(qMax<qint64>(msecs, 0)) / fadeMsecs;
        return std::pow(10.0, share - 1.0); // 10^(dB/20) with dB = -20 * (1 - share)
    }

    static SoundPlayer& instance();
    // nullptr restores the real player; the caller keeps ownership.
    static void setInstance(SoundPlayer* player);
};
