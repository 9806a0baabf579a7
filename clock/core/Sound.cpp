#include "Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <climits>

namespace {
SoundPlayer* g_override = nullptr;
}

SoundPlayer& SoundPlayer::instance()
{
    if (g_override)
        return *g_override;
    // Owned by the application, so the audio output is released before Qt shuts down.
    static QPointer<QtSoundPlayer> real;
    if (!real)
        real = new QtSoundPlayer(QCoreApplication::instance());
    return *real;
}

void SoundPlayer::setInstance(SoundPlayer* player)
{
    g_override = player;
}

QtSoundPlayer::QtSoundPlayer(QObject* parent)
    : QObject(parent)
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, &QtSoundPlayer::stop);
    m_drain.setSingleShot(true);
    m_drain.setInterval(DrainMsecs);
    connect(&m_drain, &QTimer::timeout, this, &QtSoundPlayer::finish);
}

QtSoundPlayer::~QtSoundPlayer()
{
    delete m_sink;
}

bool QtSoundPlayer::inspectWav(const QString& path, qint64* durationMsecs)
{
    if (durationMsecs)
        *durationMsecs = -1;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;

    // Walk the chunks for the byte rate ("fmt ") and the size of the sound ("data").
    quint32 byteRate = 0;
    qint64 dataSize = -1;
    while (dataSize < 0) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = file.pos();
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(qMin<qint64>(size, 16));
            if (fmt.size() >= 12)
                byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
        } else if (chunk.startsWith("data")) {
            dataSize = qMin<qint64>(size, file.size() - body);
        }
        // Chunks are padded to an even length.
        if (!file.seek(body + size + (size & 1)))
            break;
    }
    if (durationMsecs && byteRate > 0 && dataSize >= 0)
        *durationMsecs = dataSize * 1000 / byteRate;
    return true;
}

int QtSoundPlayer::guardMsecs(qint64 durationMsecs)
{
    if (durationMsecs < 0)
        return 30000;
    return int(qMin<qint64>(durationMsecs * 2 + 3000, INT_MAX));
}

std::optional<QtSoundPlayer::Wav> QtSoundPlayer::decodeWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;

    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray data;
    bool haveData = false;
    while (!haveData) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = file.pos();
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(qMin<qint64>(size, 40));
            if (fmt.size() < 16)
                return std::nullopt;
            tag = qFromLittleEndian<quint16>(fmt.constData());
            channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            rate = qFromLittleEndian<quint32>(fmt.constData() + 4);
            bits = qFromLittleEndian<quint16>(fmt.constData() + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format.
            if (tag == 0xFFFE && fmt.size() >= 26)
                tag = qFromLittleEndian<quint16>(fmt.constData() + 24);
        } else if (chunk.startsWith("data")) {
            data = file.read(qMin<qint64>(size, MaxSoundBytes));
            haveData = true;
        }
        if (!file.seek(body + size + (size & 1)))
            break;
    }
    if (!haveData || channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        return std::nullopt;

    Wav wav;
    wav.format.setSampleRate(int(rate));
    wav.format.setChannelCount(channels);
    if (tag == 1 && bits == 8) {
        wav.format.setSampleFormat(QAudioFormat::UInt8);
    } else if (tag == 1 && bits == 16) {
        wav.format.setSampleFormat(QAudioFormat::Int16);
    } else if (tag == 1 && bits == 32) {
        wav.format.setSampleFormat(QAudioFormat::Int32);
    } else if (tag == 3 && bits == 32) {
        wav.format.setSampleFormat(QAudioFormat::Float);
    } else if (tag == 1 && bits == 24) {
        // No 24-bit samples in the audio output: widen them to 32.
        wav.format.setSampleFormat(QAudioFormat::Int32);
        QByteArray wide;
        wide.reserve(data.size() / 3 * 4);
        for (qsizetype i = 0; i + 2 < data.size(); i += 3) {
            wide.append('\0');
            wide.append(data.constData() + i, 3);
        }
        data = wide;
    } else {
        return std::nullopt;
    }
    // Whole frames only.
    const int frame = wav.format.bytesPerFrame();
    data.truncate(data.size() - data.size() % frame);
    wav.samples = data;
    return wav;
}

bool QtSoundPlayer::play(const QString& wavPath)
{
    qint64 duration = -1;
    if (isPlaying() || !inspectWav(wavPath, &duration))
        return false;

    m_playing = true;
    m_guard.start(guardMsecs(duration));
    const std::optional<Wav> wav = decodeWav(wavPath);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (!wav || wav->samples.isEmpty() || output.isNull()) {
        // Accepted, but it cannot sound: it ends in silence.
        QTimer::singleShot(0, this, &QtSoundPlayer::finish);
        return true;
    }
    // Played through an audio sink from memory: the effect player of the
    // multimedia module drops the first fifth of a second of every sound.
    m_buffer = new QBuffer(this);
    m_buffer->setData(wav->samples);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(output, wav->format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, &QtSoundPlayer::onSinkStateChanged);
    m_sink->start(m_buffer);
    return true;
}

void QtSoundPlayer::onSinkStateChanged(QAudio::State state)
{
    if (!m_sink)
        return;
    if (state == QAudio::IdleState && m_buffer && m_buffer->atEnd()) {
        // Everything is handed to the output; let it play out before letting go.
        if (!m_drain.isActive())
            m_drain.start();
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
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
}
