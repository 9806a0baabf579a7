#include "Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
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
}

QtSoundPlayer::~QtSoundPlayer()
{
    delete m_effect;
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

bool QtSoundPlayer::play(const QString& wavPath)
{
    qint64 duration = -1;
    if (isPlaying() || !inspectWav(wavPath, &duration))
        return false;

    // A fresh effect for every sound: no state of an earlier failure or
    // source can leak into this one.
    m_effect = new QSoundEffect(this);
    m_started = false;
    connect(m_effect, &QSoundEffect::statusChanged, this, &QtSoundPlayer::onStatusChanged);
    connect(m_effect, &QSoundEffect::playingChanged, this, &QtSoundPlayer::onPlayingChanged);
    m_effect->setLoopCount(1);
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(wavPath).absoluteFilePath()));
    m_guard.start(guardMsecs(duration));
    // Queued by the effect until the sample has loaded.
    m_effect->play();
    return true;
}

void QtSoundPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
    finish();
}

bool QtSoundPlayer::isPlaying() const
{
    return m_effect != nullptr;
}

void QtSoundPlayer::onStatusChanged()
{
    if (m_effect && m_effect->status() == QSoundEffect::Error)
        finish();
}

void QtSoundPlayer::onPlayingChanged()
{
    if (!m_effect)
        return;
    if (m_effect->isPlaying())
        m_started = true;
    else if (m_started)
        finish();
}

void QtSoundPlayer::finish()
{
    m_guard.stop();
    if (!m_effect)
        return;
    QSoundEffect* done = m_effect;
    m_effect = nullptr;
    done->disconnect(this);
    // Not deleted at once: this may run inside one of its own signals.
    done->deleteLater();
}
