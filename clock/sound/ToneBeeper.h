#pragma once

#include "Beep.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QAudioFormat;
class QAudioSink;
class ToneSource;

// A short tone of our own through the default sound output: the X bell is
// silent on most Linux desktops. Without a sound output, or when the output
// cannot be opened, it rings the window system's bell instead.
//
// Opening an output stream for every beep makes the beeps late by uneven
// amounts, and some audio back ends drop a beep now and then. So one stream
// stays open while beeps follow each other: it plays silence, and each beep
// puts the tone into it. A new stream can take a second to settle, so
// prepare() opens it ahead of the first beep; it closes a few seconds after
// the last one.
class ToneBeeper final : public QObject, public Beeper
{
public:
    static constexpr int ToneHz = 880;
    static constexpr int ToneMsecs = 150;
    static constexpr int BufferMsecs = 150;
    static constexpr int IdleCloseMsecs = 5000;

    explicit ToneBeeper(QObject* parent = nullptr);
    ~ToneBeeper() override;

    void prepare() override;
    void beep() override;

    // The tone's samples in the given format, every channel alike, faded in
    // and out so it starts and ends without a click. Empty for a format it
    // cannot write.
    static QByteArray tone(const QAudioFormat& format, int hz, int msecs);
    // One frame of silence in the given format; empty for a format it cannot write.
    static QByteArray silence(const QAudioFormat& format);

private:
    // The stream is open and playing; false when there is no usable output.
    bool openStream();
    void closeStream();

    QAudioSink* m_sink = nullptr;
    ToneSource* m_source = nullptr;
    QByteArray m_deviceId;
    QTimer m_idle;
};
