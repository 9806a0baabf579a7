#include "Beep.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
Beeper* g_override = nullptr;
}

Beeper& Beeper::instance()
{
    if (g_override)
        return *g_override;
    // Owned by the application, so the sound output is released before Qt shuts down.
    static QPointer<ToneBeeper> real;
    if (!real)
        real = new ToneBeeper(QCoreApplication::instance());
    return *real;
}

void Beeper::setInstance(Beeper* beeper)
{
    g_override = beeper;
}

ToneBeeper::ToneBeeper(QObject* parent)
    : QObject(parent)
{
}

ToneBeeper::~ToneBeeper()
{
    dropSink();
}

QByteArray ToneBeeper::tone(const QAudioFormat& format, int hz, int msecs)
{
    const int rate = format.sampleRate();
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    if (rate <= 0 || channels <= 0 || bytes <= 0 || msecs <= 0)
        return {};
    const int frames = int(qint64(rate) * msecs / 1000);
    const int ramp = std::max(1, rate * 5 / 1000); // 5 ms
    QByteArray out(frames * channels * bytes, Qt::Uninitialized);
    char* p = out.data();
    for (int i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
        const double v = 0.4 * envelope * std::sin(2 * std::numbers::pi * hz * i / rate);
        for (int c = 0; c < channels; ++c, p += bytes) {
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
            case QAudioFormat::Float:
                *reinterpret_cast<float*>(p) = float(v);
                break;
            default:
                return {};
            }
        }
    }
    return out;
}

bool ToneBeeper::openSink()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        dropSink();
        return false;
    }
    if (m_sink && device.id() == m_deviceId)
        return true;
    // First use, or the default output changed.
    dropSink();
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    m_pcm = tone(format, ToneHz, ToneMsecs);
    if (m_pcm.isEmpty())
        return false;
    m_buffer.setData(m_pcm);
    m_sink = new QAudioSink(device, format, this);
    m_deviceId = device.id();
    return true;
}

void ToneBeeper::dropSink()
{
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_buffer.close();
    m_deviceId.clear();
}

void ToneBeeper::beep()
{
    if (openSink()) {
        // A beep still sounding is cut short: each cycle begins with its own.
        m_sink->stop();
        m_buffer.close();
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
        const QAudio::Error error = m_sink->error();
        if (error == QAudio::NoError || error == QAudio::UnderrunError)
            return;
        dropSink();
    }
    QApplication::beep();
}
