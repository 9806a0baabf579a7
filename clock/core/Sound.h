#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>

#include <optional>

class QAudioSink;
class QBuffer;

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

// Plays through Qt Multimedia's audio output. The file is checked at once
// (present, non-empty, a RIFF/WAVE header) and read into memory (PCM of 8,
// 16, 24 or 32 bits, or 32-bit float; at most MaxSoundBytes of sound); a
// file that cannot be decoded is accepted and ends in silence. A sound
// counts as playing for at most guardMsecs() of its length, so an audio
// output that never starts (none on the machine) cannot block later sounds.
class QtSoundPlayer final : public QObject, public SoundPlayer
{
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    bool play(const QString& wavPath) override;
    void stop() override;
    bool isPlaying() const override;

    // Whether the file can be handed to the player: it exists, is not empty
    // and starts with a RIFF/WAVE header. The length of its sound in
    // milliseconds goes to durationMsecs, or -1 when the header does not say.
    static bool inspectWav(const QString& path, qint64* durationMsecs = nullptr);

    // How long a sound of this length (-1: unknown) may count as playing.
    // Generous: audio servers report the end of a sound a second or two late,
    // and the guard must never cut off a sound that is really playing.
    static int guardMsecs(qint64 durationMsecs);

    struct Wav {
        QAudioFormat format;
        QByteArray samples;
    };
    // The sound of a WAV file in a form the audio output takes; nullopt for
    // anything else.
    static std::optional<Wav> decodeWav(const QString& path);

    // About six minutes of CD sound; an alarm is played no longer.
    static constexpr qint64 MaxSoundBytes = 64 * 1024 * 1024;
    // How long the output may still be playing once it has taken the last sample.
    static constexpr int DrainMsecs = 500;

private:
    void onSinkStateChanged(QAudio::State state);
    void finish();

    QAudioSink* m_sink = nullptr;
    QBuffer* m_buffer = nullptr;
    bool m_playing = false;
    QTimer m_guard;
    QTimer m_drain;
};
