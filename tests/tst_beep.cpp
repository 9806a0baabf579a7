/*
 * Tests ToneBeeper's PCM generation and the replaceable Beeper instance. tone() must produce an
 * interleaved buffer of the right size for each sample format, with identical channels, moderate
 * loudness, the expected pitch, and quiet first and last samples. silence() must give one frame of
 * the format's zero level, and both functions return empty data for a format they cannot write.
 * The last tests check that beeping returns quickly whatever audio is available, and that a
 * FakeBeeper takes the place of the instance while it lives.
 */
#include "ToneBeeper.h"
#include "FakeBeeper.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QAudioFormat>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// Sample i of channel c as -1 to 1.
double sampleAt(const QByteArray& pcm, const QAudioFormat& f, int frame, int channel)
{
    // Frames are interleaved: for stereo float, frame 10 channel 1 starts at (10 * 2 + 1) * 4 = 84
    // bytes.
    const char* p = pcm.constData() + (frame * f.channelCount() + channel) * f.bytesPerSample();
    switch (f.sampleFormat()) {
    case QAudioFormat::UInt8:
        // Unsigned 8-bit centres on 128, so 128 reads as 0 and 255 as 1.
        return (quint8(*p) - 128) / 127.0;
    case QAudioFormat::Int16:
        return qFromLittleEndian<qint16>(p) / 32767.0;
    case QAudioFormat::Int32:
        return qFromLittleEndian<qint32>(p) / 2147483647.0;
    case QAudioFormat::Float:
        // Float samples are read in native byte order, unlike the integer formats, which are read
        // as little-endian.
        return *reinterpret_cast<const float*>(p);
    default:
        return 0;
    }
}

} // namespace

class TestBeep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tone_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleFormat");
        QTest::newRow("16-bit mono 44.1 kHz") << 44100 << 1 << int(QAudioFormat::Int16);
        QTest::newRow("float stereo 48 kHz") << 48000 << 2 << int(QAudioFormat::Float);
        QTest::newRow("8-bit mono 8 kHz") << 8000 << 1 << int(QAudioFormat::UInt8);
        QTest::newRow("32-bit stereo 96 kHz") << 96000 << 2 << int(QAudioFormat::Int32);
    }

    void tone()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, sampleFormat);
        const QAudioFormat f = format(rate, channels, QAudioFormat::SampleFormat(sampleFormat));
        const QByteArray pcm = ToneBeeper::tone(f, 880, 150);
        // For example 44100 * 150 / 1000 = 6615 frames, which at 16-bit mono is 13230 bytes.
        const int frames = rate * 150 / 1000;
        QCOMPARE(pcm.size(), frames * channels * f.bytesPerSample());

        double peak = 0;
        int crossings = 0;
        double previous = 0;
        for (int i = 0; i < frames; ++i) {
            const double v = sampleAt(pcm, f, i, 0);
            for (int c = 1; c < channels; ++c)
                QCOMPARE(sampleAt(pcm, f, i, c), v);
            peak = std::max(peak, std::abs(v));
            // A crossing is a sign change from one sample to the next; i > 0 keeps the initial
            // previous of 0 from counting.
            if ((previous < 0) != (v < 0) && i > 0)
                ++crossings;
            previous = v;
        }
        // Loud enough to hear, well short of clipping.
        QVERIFY2(peak > 0.3 && peak < 0.5, qPrintable(QString::number(peak)));
        // 880 Hz for 150 ms crosses zero about 264 times.
        QVERIFY2(std::abs(crossings - 264) <= 4, qPrintable(QString::number(crossings)));
        // Faded in and out: no click at either end.
        QVERIFY(std::abs(sampleAt(pcm, f, 0, 0)) < 0.02);
        QVERIFY(std::abs(sampleAt(pcm, f, frames - 1, 0)) < 0.02);
    }

    void noToneForAFormatItCannotWrite()
    {
        // A default QAudioFormat and a zero duration both give an empty buffer rather than an
        // error.
        QVERIFY(ToneBeeper::tone(QAudioFormat(), 880, 150).isEmpty());
        QVERIFY(ToneBeeper::tone(format(44100, 1, QAudioFormat::Int16), 880, 0).isEmpty());
    }

    void silence()
    {
        // One frame of the zero level: 0x80 in each of two unsigned 8-bit channels, and all-zero
        // bytes for 16-bit and float.
        QCOMPARE(ToneBeeper::silence(format(8000, 2, QAudioFormat::UInt8)), QByteArray(2, char(0x80)));
        QCOMPARE(ToneBeeper::silence(format(44100, 2, QAudioFormat::Int16)), QByteArray(4, '\0'));
        QCOMPARE(ToneBeeper::silence(format(48000, 1, QAudioFormat::Float)), QByteArray(4, '\0'));
        QVERIFY(ToneBeeper::silence(QAudioFormat()).isEmpty());
    }

    void beepsWithOrWithoutASoundOutput()
    {
        // Whatever this machine has (often no sound server at all), a beep
        // returns at once and never fails.
        ToneBeeper beeper;
        QElapsedTimer timer;
        timer.start();
        beeper.prepare();
        for (int i = 0; i < 3; ++i)
            beeper.beep();
        QVERIFY(timer.elapsed() < testDeadline(2000));
    }

    void instanceCanBeReplaced()
    {
        Beeper* real = &Beeper::instance();
        {
            FakeBeeper fake;
            // While the fake exists, instance() returns it, so beeps from code that uses the
            // instance land in fake.beeps.
            QCOMPARE(&Beeper::instance(), static_cast<Beeper*>(&fake));
            Beeper::instance().beep();
            QCOMPARE(fake.beeps, 1);
        }
        // Once the fake is destroyed, instance() returns the original object again.
        QCOMPARE(&Beeper::instance(), real);
    }
};

TKW_TEST_MAIN(TestBeep)
#include "tst_beep.moc"
