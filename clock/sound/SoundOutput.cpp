#include "SoundOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

QtSoundPlayer::QtSoundPlayer(QObject* parent)
    : QObject(parent)
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, &QtSoundPlayer::stop);
    m_drain.setSingleShot(true);
    connect(&m_drain, &QTimer::timeout, this, &QtSoundPlayer::finish);
}

QtSoundPlayer::~QtSoundPlayer()
{
    delete m_sink;
}

std::unique_ptr<SoundStream> SoundStream::open(const QString& path)
{
    // Not a pipe or a device: opening one could wait for ever.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    SF_INFO info = {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        return nullptr;
    }
    std::unique_ptr<SoundStream> stream(new SoundStream(file, info.frames, info.samplerate, info.channels));
    stream->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return stream;
}

SoundStream::SoundStream(SNDFILE* file, qint64 frames, int rate, int channels)
    : m_file(file)
    , m_frames(frames)
{
    m_format.setSampleRate(rate);
    m_format.setChannelCount(channels);
    m_format.setSampleFormat(QAudioFormat::Float);
}

SoundStream::~SoundStream()
{
    sf_close(m_file);
}

bool SoundStream::setSampleFormat(QAudioFormat::SampleFormat sampleFormat)
{
    if (sampleFormat != QAudioFormat::Float && sampleFormat != QAudioFormat::Int16)
        return false;
    m_format.setSampleFormat(sampleFormat);
    return true;
}

qint64 SoundStream::durationMsecs() const
{
    if (m_frames < 0 || m_frames == SF_COUNT_MAX)
        return -1;
    return m_frames * 1000 / m_format.sampleRate();
}

bool SoundStream::atEnd() const
{
    return m_ended;
}

qint64 SoundStream::bytesAvailable() const
{
    // Unknown until decoded; a block at least while the sound lasts.
    return m_ended ? 0 : qint64(m_format.bytesPerFrame()) * 4096;
}

qint64 SoundStream::readData(char* data, qint64 maxSize)
{
    const int frameBytes = m_format.bytesPerFrame();
    const sf_count_t frames = maxSize / frameBytes;
    if (m_ended || frames == 0)
        return 0;
    // libsndfile gives every encoding as float. Straight into the caller's
    // buffer when that is what goes out and the buffer is aligned for it.
    const qint64 samples = frames * m_format.channelCount();
    const bool direct
        = m_format.sampleFormat() == QAudioFormat::Float && reinterpret_cast<quintptr>(data) % alignof(float) == 0;
    float* in = reinterpret_cast<float*>(data);
    if (!direct) {
        m_scratch.resize(size_t(samples));
        in = m_scratch.data();
    }
    const sf_count_t got = readFrames(in, frames);
    // Short of what was asked: the end of the sound, or a damaged file,
    // which ends it there too.
    if (got < frames)
        m_ended = true;
    applyFade(in, got);
    const qint64 gotSamples = got * m_format.channelCount();
    if (!direct && m_format.sampleFormat() == QAudioFormat::Float) {
        std::memcpy(data, in, size_t(gotSamples) * sizeof(float));
    } else if (!direct) {
        for (qint64 i = 0; i < gotSamples; ++i) {
            const qint16 v = qint16(std::clamp<long>(std::lrint(in[i] * 32768.0f), -32768, 32767));
            std::memcpy(data + i * 2, &v, 2);
        }
    }
    return got * frameBytes;
}

qint64 SoundStream::readFrames(float* out, qint64 frames)
{
    sf_count_t got = qMax<sf_count_t>(sf_readf_float(m_file, out, frames), 0);
    // A repeat goes on in the same block, so no gap opens between the end
    // and the start. A file that gives nothing after a rewind ends it.
    while (m_ringing.repeat && got < frames) {
        if (sf_seek(m_file, 0, SEEK_SET) < 0)
            break;
        const sf_count_t more
            = qMax<sf_count_t>(sf_readf_float(m_file, out + got * m_format.channelCount(), frames - got), 0);
        if (more == 0)
            break;
        got += more;
    }
    return got;
}

void SoundStream::applyFade(float* samples, qint64 frames)
{
    const int channels = m_format.channelCount();
    const int rate = m_format.sampleRate();
    for (qint64 f = 0; f < frames && m_ringing.fadeInMsecs > 0; ++f) {
        const qint64 at = (m_framesGiven + f) * 1000 / rate;
        if (at >= m_ringing.fadeInMsecs)
            break;
        const float gain = float(SoundPlayer::fadeInGain(at, m_ringing.fadeInMsecs));
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] *= gain;
    }
    m_framesGiven += frames;
}

int QtSoundPlayer::guardMsecs(qint64 durationMsecs)
{
    if (durationMsecs < 0)
        return 30000;
    return int(qMin<qint64>(durationMsecs * 2 + 3000, INT_MAX));
}

bool QtSoundPlayer::play(const QString& wavPath)
{
    return play(wavPath, Ringing{});
}

bool QtSoundPlayer::play(const QString& wavPath, const Ringing& ringing)
{
    if (isPlaying())
        return false;
    std::unique_ptr<SoundStream> stream = SoundStream::open(wavPath);
    if (!stream)
        return false;
    stream->setRinging(ringing);

    m_playing = true;
    // A repeating sound has no end of its own: whoever started it stops it.
    if (!ringing.repeat)
        m_guard.start(guardMsecs(stream->durationMsecs()));
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    // Float keeps every bit of 24- and 32-bit sound; 16 bits where it is not taken.
    const bool playable = !output.isNull()
        && (output.isFormatSupported(stream->format())
            || (stream->setSampleFormat(QAudioFormat::Int16) && output.isFormatSupported(stream->format())));
    if (!playable) {
        // Accepted, but it cannot sound: it ends in silence.
        QTimer::singleShot(0, this, &QtSoundPlayer::finish);
        return true;
    }
    // Played through an audio sink, which pulls the sound from the file as
    // it goes: the effect player of the multimedia module drops the first
    // fifth of a second of every sound, and would read it whole.
    m_stream = stream.release();
    m_stream->setParent(this);
    m_sink = new QAudioSink(output, m_stream->format(), this);
    // Enough ahead that the window opening on a busy machine cannot starve
    // it, little enough that the end of the sound is soon known to be played.
    m_sink->setBufferSize(m_stream->format().bytesForDuration(BufferMsecs * 1000));
    connect(m_sink, &QAudioSink::stateChanged, this, &QtSoundPlayer::onSinkStateChanged);
    m_sink->start(m_stream);
    return true;
}

void QtSoundPlayer::onSinkStateChanged(QAudio::State state)
{
    if (!m_sink)
        return;
    if (state == QAudio::IdleState && m_stream && m_stream->atEnd()) {
        // Everything is handed to the output; let what it still holds play
        // out before letting go, or the end of the sound is lost.
        if (!m_drain.isActive()) {
            const qint64 queued = qMax<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
            m_drain.start(int(m_sink->format().durationForBytes(queued) / 1000) + DrainMsecs);
        }
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        finish();
    }
}

void QtSoundPlayer::stop()
{
    finish();
}

bool QtSoundPlayer::isPlaying() const
{
    return m_playing;
}

void QtSoundPlayer::finish()
{
    m_guard.stop();
    m_drain.stop();
    m_playing = false;
    if (m_sink) {
        QAudioSink* sink = m_sink;
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        // Not deleted at once: this may run inside one of its own signals.
        sink->deleteLater();
    }
    if (m_stream) {
        m_stream->deleteLater();
        m_stream = nullptr;
    }
}
