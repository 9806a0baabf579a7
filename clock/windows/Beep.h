#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>

class QAudioFormat;
class QAudioSink;

// The egg timer's beep. Tests install a fake one.
class Beeper
{
public:
    virtual ~Beeper() = default;

    // One short beep; returns at once.
    virtual void beep() = 0;

    static Beeper& instance();
    // nullptr restores the real one; the caller keeps ownership.
    static void setInstance(Beeper* beeper);
};

// A short tone of our own through the default sound output: the X bell is
// silent on most Linux desktops. Without a sound output, or when the output
// cannot be opened, it rings the window system's bell instead.
class ToneBeeper final : public QObject, public Beeper
{
public:
    static constexpr int ToneHz = 880;
    static constexpr int ToneMsecs = 150;

    explicit ToneBeeper(QObject* parent = nullptr);
    ~ToneBeeper() override;

    void beep() override;

    // The tone's samples in the given format, every channel alike, faded in
    // and out so it starts and ends without a click.
    static QByteArray tone(const QAudioFormat& format, int hz, int msecs);

private:
    bool openSink();
    void dropSink();

    QAudioSink* m_sink = nullptr;
    QByteArray m_pcm;
    QBuffer m_buffer;
    QByteArray m_deviceId;
};
