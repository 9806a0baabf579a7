#include "FakeSoundPlayer.h"
#include "Sound.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
void appendLe32(QByteArray* out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out->append(b, 4);
}

void appendLe16(QByteArray* out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out->append(b, 2);
}

// A PCM WAV file of silence, 16-bit mono, with the header written by hand.
// extraChunk goes between "fmt " and "data" (padded to an even length);
// declaredData, when not negative, overrides the size the data chunk claims.
QByteArray silentWav(
    int msecs, quint32 rate = 8000, const QByteArray& extraChunk = QByteArray(), qint64 declaredData = -1)
{
    const quint32 dataSize = rate * quint32(msecs) / 1000 * 2;
    QByteArray body;
    body.append("WAVE");
    body.append("fmt ");
    appendLe32(&body, 16);
    appendLe16(&body, 1); // PCM
    appendLe16(&body, 1); // mono
    appendLe32(&body, rate);
    appendLe32(&body, rate * 2); // bytes per second
    appendLe16(&body, 2); // bytes per frame
    appendLe16(&body, 16); // bits per sample
    if (!extraChunk.isEmpty()) {
        body.append("LIST");
        appendLe32(&body, quint32(extraChunk.size()));
        body.append(extraChunk);
        if (extraChunk.size() % 2)
            body.append('\0');
    }
    body.append("data");
    appendLe32(&body, declaredData >= 0 ? quint32(declaredData) : dataSize);
    body.append(QByteArray(int(dataSize), '\0'));
    QByteArray wav("RIFF");
    appendLe32(&wav, quint32(body.size()));
    return wav + body;
}
// A WAV file in any format, for the decoder: the sample bytes as given.
QByteArray formatWav(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& samples)
{
    QByteArray body("WAVEfmt ");
    const bool extensible = tag == 0xFFFE;
    appendLe32(&body, extensible ? 40 : 16);
    appendLe16(&body, tag);
    appendLe16(&body, channels);
    appendLe32(&body, rate);
    appendLe32(&body, rate * channels * bits / 8);
    appendLe16(&body, quint16(channels * bits / 8));
    appendLe16(&body, bits);
    if (extensible) {
        appendLe16(&body, 22);
        appendLe16(&body, bits);
        appendLe32(&body, 0);
        appendLe16(&body, 1); // PCM sub-format
        body.append(QByteArray(14, '\0'));
    }
    body.append("data");
    appendLe32(&body, quint32(samples.size()));
    body.append(samples);
    QByteArray wav("RIFF");
    appendLe32(&wav, quint32(body.size()));
    return wav + body;
}
} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusedFiles_data();
    void refusedFiles();
    void decode_data();
    void decode();
    void soundLength_data();
    void soundLength();
    void wavIsAcceptedAndNotRestarted();
    void stopLetsTheNextSoundPlay();
    void undecodableWavEndsInSilence();
    void playsToTheEndThenAcceptsAgain();
    void endsByItselfWithAnOutput();
    void instanceCanBeReplaced();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir* m_dir = nullptr;
};

void TestSound::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestSound::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestSound::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestSound::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("create");

    QTest::newRow("missing") << "missing.wav" << QByteArray() << false;
    QTest::newRow("empty path") << "" << QByteArray() << false;
    QTest::newRow("empty file") << "empty.wav" << QByteArray() << true;
    QTest::newRow("text") << "notes.wav" << QByteArray("not a sound at all\r\n") << true;
    QTest::newRow("cut-off header") << "short.wav" << QByteArray("RIFF\x24\0\0\0WAV", 11) << true;
    QTest::newRow("RIFF but not WAVE") << "movie.wav" << QByteArray("RIFF\x24\0\0\0AVI LIST", 16) << true;
}

void TestSound::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);

    const QString path = name.isEmpty() ? QString() : (create ? writeFile(name, bytes) : m_dir->filePath(name));
    QtSoundPlayer player;
    QVERIFY(!player.play(path));
    QVERIFY(!player.isPlaying());
    // A refused file leaves the player free for the next sound.
    QVERIFY(player.play(writeFile(QStringLiteral("ok.wav"), silentWav(20))));
}

void TestSound::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("sampleFormat");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("samples");

    QTest::newRow("16-bit") << formatWav(1, 1, 8000, 16, QByteArray("\x01\x02\x03\x04", 4)) << true
                            << int(QAudioFormat::Int16) << 1 << QByteArray("\x01\x02\x03\x04", 4);
    QTest::newRow("8-bit stereo") << formatWav(1, 2, 22050, 8, QByteArray("\x80\x7f", 2)) << true
                                  << int(QAudioFormat::UInt8) << 2 << QByteArray("\x80\x7f", 2);
    QTest::newRow("24-bit widened") << formatWav(1, 1, 44100, 24, QByteArray("\x01\x02\x03\x04\x05\x06", 6)) << true
                                    << int(QAudioFormat::Int32) << 1
                                    << QByteArray("\0\x01\x02\x03\0\x04\x05\x06", 8);
    QTest::newRow("float") << formatWav(3, 1, 48000, 32, QByteArray(8, '\0')) << true << int(QAudioFormat::Float)
                           << 1 << QByteArray(8, '\0');
    QTest::newRow("extensible PCM") << formatWav(0xFFFE, 2, 44100, 16, QByteArray(8, '\x11')) << true
                                    << int(QAudioFormat::Int16) << 2 << QByteArray(8, '\x11');
    QTest::newRow("half a frame dropped") << formatWav(1, 2, 8000, 16, QByteArray(6, '\x22')) << true
                                          << int(QAudioFormat::Int16) << 2 << QByteArray(4, '\x22');
    QTest::newRow("ADPCM") << formatWav(2, 1, 8000, 4, QByteArray(8, '\0')) << false << 0 << 0 << QByteArray();
    QTest::newRow("no channels") << formatWav(1, 0, 8000, 16, QByteArray(8, '\0')) << false << 0 << 0
                                 << QByteArray();
    QTest::newRow("absurd rate") << formatWav(1, 1, 5, 16, QByteArray(8, '\0')) << false << 0 << 0 << QByteArray();
    QByteArray noData = formatWav(1, 1, 8000, 16, QByteArray());
    noData.chop(8);
    QTest::newRow("no data chunk") << noData << false << 0 << 0 << QByteArray();
}

void TestSound::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    QFETCH(int, sampleFormat);
    QFETCH(int, channels);
    QFETCH(QByteArray, samples);

    const auto wav = QtSoundPlayer::decodeWav(writeFile(QStringLiteral("d.wav"), bytes));
    QCOMPARE(wav.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(int(wav->format.sampleFormat()), sampleFormat);
    QCOMPARE(wav->format.channelCount(), channels);
    QCOMPARE(wav->samples, samples);
}

void TestSound::soundLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("msecs");

    QTest::newRow("500 ms at 8 kHz") << silentWav(500) << qint64(500);
    QTest::newRow("250 ms at 22050 Hz") << silentWav(250, 22050) << qint64(249);
    QTest::newRow("odd chunk before data") << silentWav(500, 8000, QByteArray("INFOabc", 7)) << qint64(500);
    QTest::newRow("data claims more than the file holds")
        << silentWav(100, 8000, QByteArray(), 0x7fffffff) << qint64(100);
    QByteArray noData = silentWav(100);
    noData.truncate(36);
    QTest::newRow("no data chunk") << noData << qint64(-1);
}

void TestSound::soundLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, msecs);

    qint64 found = -2;
    QVERIFY(QtSoundPlayer::inspectWav(writeFile(QStringLiteral("x.wav"), bytes), &found));
    QCOMPARE(found, msecs);
}

void TestSound::wavIsAcceptedAndNotRestarted()
{
    const QString first = writeFile(QStringLiteral("first.wav"), silentWav(20));
    const QString second = writeFile(QStringLiteral("second.wav"), silentWav(20));
    QtSoundPlayer player;
    QVERIFY(player.play(first));
    QVERIFY(player.isPlaying());
    // A sound still playing is neither restarted nor replaced.
    QVERIFY(!player.play(first));
    QVERIFY(!player.play(second));
    QVERIFY(player.isPlaying());
}

void TestSound::stopLetsTheNextSoundPlay()
{
    const QString path = writeFile(QStringLiteral("long.wav"), silentWav(3000));
    QtSoundPlayer player;
    QVERIFY(player.play(path));
    player.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY(player.play(path));
    QVERIFY(player.isPlaying());
    player.stop();
    player.stop(); // stopping twice, or with nothing playing, is harmless
    QVERIFY(!player.isPlaying());
}

void TestSound::undecodableWavEndsInSilence()
{
    // A WAVE header with nothing sensible behind it: accepted, then fails while loading.
    QByteArray broken("RIFF\xff\xff\0\0WAVEfmt \x02\0\0\0\x63\x63junkjunkjunk", 32);
    const QString path = writeFile(QStringLiteral("broken.wav"), broken);
    QtSoundPlayer player;
    QVERIFY(player.play(path));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
    QVERIFY(player.play(writeFile(QStringLiteral("ok.wav"), silentWav(20))));
}

void TestSound::playsToTheEndThenAcceptsAgain()
{
    // Without an audio output the sound never starts; the player must still
    // come free, or the first sound would silence the program for good.
    const QString path = writeFile(QStringLiteral("short.wav"), silentWav(200));
    QtSoundPlayer player;
    QVERIFY(player.play(path));
    QVERIFY(!player.play(path));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), QtSoundPlayer::guardMsecs(200) + 3000);
    QVERIFY(player.play(path));
}

void TestSound::endsByItselfWithAnOutput()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("No audio output on this machine");
    const QString path = writeFile(QStringLiteral("short.wav"), silentWav(300));
    QtSoundPlayer player;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(player.play(path));
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
    // Ended by the output reaching the end, not by the guard.
    QVERIFY2(elapsed.elapsed() < QtSoundPlayer::guardMsecs(300), qPrintable(QString::number(elapsed.elapsed())));
}

void TestSound::instanceCanBeReplaced()
{
    SoundPlayer* real = &SoundPlayer::instance();
    QVERIFY(dynamic_cast<QtSoundPlayer*>(real));
    {
        FakeSoundPlayer fake;
        QCOMPARE(&SoundPlayer::instance(), &fake);
        fake.keepsPlaying = true;
        QVERIFY(SoundPlayer::instance().play(QStringLiteral("a.wav")));
        QVERIFY(!SoundPlayer::instance().play(QStringLiteral("b.wav")));
        QCOMPARE(fake.requested, QStringList({ QStringLiteral("a.wav"), QStringLiteral("b.wav") }));
        QCOMPARE(fake.played, QStringList({ QStringLiteral("a.wav") }));
    }
    QCOMPARE(&SoundPlayer::instance(), real);
}

TKW_TEST_MAIN(TestSound)
#include "tst_sound.moc"
