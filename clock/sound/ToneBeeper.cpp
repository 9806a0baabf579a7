/*
 * Plays a short beep through one long-lived audio sink. openStream() builds a sink on the default
 * output, or reuses one that is healthy and still on that output, and feeds it a ToneSource that
 * yields silence until trigger() rewinds it onto precomputed tone samples. beep() and prepare()
 * both go through openStream() and then restart the single-shot idle timer, whose timeout calls
 * closeStream(); the next beep after that opens a fresh stream. When no stream can be opened,
 * beep() rings the application bell instead.
 */
#include "ToneBeeper.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

// Endless silence into which each beep puts the tone once. The output pulls
// it a little at a time, so the tone is heard one output buffer after the beep.
class ToneSource final : public QIODevice
{
public:
    ToneSource(const QByteArray& tone, const QByteArray& silentFrame, QObject* parent)
        : QIODevice(parent)
        , m_tone(tone)
        , m_silentFrame(silentFrame)
    {
    }

    // The tone starts with the next data the output asks for.
    void trigger() { m_pos = 0; }

    bool isSequential() const override { return true; }
    // Always reports a megabyte more than the base class holds, so the sink never takes the
    // endless stream for finished.
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (1 << 20); }

protected:
    // Hands out whole frames only: maxSize is cut to a multiple of the frame size, e.g. 1001 bytes
    // with 2-byte frames gives 1000. The frame is never empty, because openStream() refuses
    // formats whose silence() is empty. What is left of the tone goes first; the tone is itself a
    // whole number of frames, so done stays frame-aligned and the silence loop ends exactly at
    // maxSize, which is always returned.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frame = m_silentFrame.size();
        maxSize -= maxSize % frame;
        qint64 done = 0;
        if (m_pos < m_tone.size()) {
            done = std::min(maxSize, m_tone.size() - m_pos);
            std::memcpy(data, m_tone.constData() + m_pos, size_t(done));
            m_pos += done;
        }
        for (; done < maxSize; done += frame)
            std::memcpy(data + done, m_silentFrame.constData(), size_t(frame));
        return maxSize;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_tone;
    QByteArray m_silentFrame;
    qint64 m_pos = std::numeric_limits<qint64>::max(); // past the tone: silence
};

ToneBeeper::ToneBeeper(QObject* parent)
    : QObject(parent)
{
    // Each beep or prepare() restarts it, so the stream closes IdleCloseMsecs after the last of
    // them.
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleCloseMsecs);
    connect(&m_idle, &QTimer::timeout, this, &ToneBeeper::closeStream);
}

ToneBeeper::~ToneBeeper()
{
    closeStream();
}

QByteArray ToneBeeper::tone(const QAudioFormat& format, int hz, int msecs)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    if (rate <= 0 || channels <= 0 || bytes <= 0 || msecs <= 0 || silence(format).isEmpty())
        return {};
    // Example: 44100 Hz for 150 ms gives 6615 frames, and the 5 ms ramp is 220 frames; the qint64
    // keeps rate times msecs from overflowing.
    const int frames = int(qint64(rate) * msecs / 1000);
    const int ramp = std::max(1, rate * 5 / 1000); // 5 ms
    QByteArray out(frames * channels * bytes, Qt::Uninitialized);
    char* p = out.data();
    for (int i = 0; i < frames; ++i) {
        // Rises linearly over the first ramp frames and falls over the last ones, reaching 0 at
        // the first and last frame; the peak is 0.4 of full scale.
        const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
        const double v = 0.4 * envelope * std::sin(2 * std::numbers::pi * hz * i / rate);
        for (int c = 0; c < channels; ++c, p += bytes) {
            // Integer samples are written little-endian; UInt8 is centred on 128, so v = 0 writes
            // 128.
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(p) = quint8(std::lround(128 + 127 * v));
                break;
            case QAudioFormat::Int16:
                qToLittleEndian<qint16>(qint16(std::lround(32767 * v)), p);
                break;
            case QAudioFormat::Int32:
                qToLittleEndian<qint32>(qint32(std::lround(2147483647.0 * v)), p);
                break;
            default: // Float: silence() allows nothing else
                *reinterpret_cast<float*>(p) = float(v);
                break;
            }
        }
    }
    return out;
}

QByteArray ToneBeeper::silence(const QAudioFormat& format)
{
    // UInt8 rests at 0x80, its midpoint, and the signed and float formats rest at zero. Any other
    // sample format gives an empty result, which tone() treats as a format it cannot write.
    const int size = format.bytesPerFrame();
    if (size <= 0)
        return {};
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return QByteArray(size, char(0x80));
    case QAudioFormat::Int16:
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return QByteArray(size, '\0');
    default:
        return {};
    }
}

bool ToneBeeper::openStream()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        closeStream();
        return false;
    }
    // A sink that stopped or reported an open or fatal error is rebuilt rather than reused.
    const bool broken = m_sink && (m_sink->state() == QAudio::StoppedState || m_sink->error() == QAudio::OpenError
                                   || m_sink->error() == QAudio::FatalError);
    if (m_sink && !broken && device.id() == m_deviceId)
        return true;
    // First use, the default output changed, or the stream broke.
    closeStream();
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // 16-bit mono at 44.1 kHz is tried first. Otherwise the device's preferred format is used,
    // which tone() may still reject, and then no stream is opened.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const QByteArray pcm = tone(format, ToneHz, ToneMsecs);
    if (pcm.isEmpty())
        return false;
    // bytesForDuration below takes microseconds, hence BufferMsecs times 1000.
    m_sink = new QAudioSink(device, format, this);
    // Small, so the beep is heard soon after it is asked for.
    m_sink->setBufferSize(format.bytesForDuration(BufferMsecs * 1000));
    m_source = new ToneSource(pcm, silence(format), this);
    // Unbuffered: read ahead, the tone would wait behind 16 KB of silence.
    m_source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_deviceId = device.id();
    m_sink->start(m_source);
    // Checked at once: an output that fails to start is closed here, so the next call tries again
    // and beep() rings the bell meanwhile.
    if (m_sink->state() == QAudio::StoppedState || m_sink->error() == QAudio::OpenError
        || m_sink->error() == QAudio::FatalError) {
        closeStream();
        return false;
    }
    return true;
}

void ToneBeeper::closeStream()
{
    // Stopping the idle timer first means a close from any path leaves no timeout pending.
    m_idle.stop();
    // Deleted later: an audio sink's destructor may run pending events, and
    // this can be called from inside the egg timer's handlers.
    if (m_sink) {
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (m_source) {
        m_source->deleteLater();
        m_source = nullptr;
    }
    m_deviceId.clear();
}

void ToneBeeper::prepare()
{
    // Opens the stream without triggering the tone, so the output has time to settle before the
    // first beep.
    if (openStream())
        m_idle.start();
}

void ToneBeeper::beep()
{
    if (!openStream()) {
        QApplication::beep();
        return;
    }
    // Rewinds the source; the output plays it once what it already buffered has gone.
    m_source->trigger();
    m_idle.start();
}
