#pragma once

#include "Sound.h"

#include <QAudio>
#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QAudioSink;
struct sf_private_tag; // libsndfile's SNDFILE

// A sound file read through libsndfile, which knows every WAV encoding
// (PCM, float, ADPCM, µ-law, A-law, GSM 6.10, ...) and more besides. It hands
// out the sound a block at a time, converted to samples the audio output
// takes, at the file's own rate and channel count: the sound server
// resamples to its device. Only a block is ever held, so an hour-long sound
// costs no more memory than a short one.
class SoundStream final : public QIODevice
{
public:
    // Open for reading; nullptr when the path names no regular file or
    // libsndfile cannot read it, whatever its name ends in.
    static std::unique_ptr<SoundStream> open(const QString& path);
    ~SoundStream() override;

    // The samples read() gives: 32-bit float unless setSampleFormat() chose
    // 16 bits.
    QAudioFormat format() const { return m_format; }
    // Float or Int16; false for anything else.
    bool setSampleFormat(QAudioFormat::SampleFormat sampleFormat);
    // The length of the sound in milliseconds, or -1 when the file does not say.
    qint64 durationMsecs() const;
    // Read again from the start each time the end is reached, with no gap,
    // and scaled by the fade-in curve over the frames given so far.
    void setRinging(const SoundPlayer::Ringing& ringing) { m_ringing = ringing; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SoundStream(sf_private_tag* file, qint64 frames, int rate, int channels);

    sf_private_tag* m_file;
    qint64 m_frames;
    QAudioFormat m_format;
    bool m_ended = false;
    SoundPlayer::Ringing m_ringing;
    qint64 m_framesGiven = 0;
    std::vector<float> m_scratch;

    qint64 readFrames(float* out, qint64 frames);
    void applyFade(float* samples, qint64 frames);
};

// Plays through Qt Multimedia's audio output, streaming the sound from its
// file. The file is opened at once; one libsndfile cannot read is refused.
// When there is no output, or it takes neither float nor 16-bit samples in
// the file's rate and channel count, the sound is accepted and ends in
// silence. A sound counts as playing for at most guardMsecs() of its
// length, so an audio output that never starts cannot block later sounds.
class QtSoundPlayer final : public QObject, public SoundPlayer
{
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    bool play(const QString& wavPath) override;
    bool play(const QString& wavPath, const Ringing& ringing) override;
    void stop() override;
    bool isPlaying() const override;

    // How long a sound of this length (-1: unknown) may count as playing.
    // Generous: audio servers report the end of a sound a second or two late,
    // and the guard must never cut off a sound that is really playing.
    static int guardMsecs(qint64 durationMsecs);

    // How much sound the output is given ahead of what it plays.
    static constexpr int BufferMsecs = 1000;
    // How long the output may still be playing once its buffer has run dry.
    static constexpr int DrainMsecs = 500;

private:
    void onSinkStateChanged(QAudio::State state);
    void finish();

    QAudioSink* m_sink = nullptr;
    SoundStream* m_stream = nullptr;
    bool m_playing = false;
    QTimer m_guard;
    QTimer m_drain;
};
