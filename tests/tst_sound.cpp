/*
 * Exercises the WAV sound path: QtSoundPlayer accepting, refusing and finishing files, SoundStream
 * decoding several WAV sample formats into float or 16-bit frames, its reported length and its
 * ringing repeat, the replaceable SoundPlayer instance, and the folder Modules loads the sound
 * module from. The WAV files are built byte by byte by the helpers in the anonymous namespace.
 * They are written into a temporary folder that init creates and cleanup deletes around each test
 * function, so every test starts with an empty folder. The one test that needs a real audio output
 * skips itself when the machine has none.
 */
#include "FakeSoundPlayer.h"
#include "Modules.h"
#include "SoundOutput.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {
// Writes v as four bytes, least significant first, as RIFF headers require whatever the host's
// byte order; for example 16 becomes 10 00 00 00.
void appendLe32(QByteArray* out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out->append(b, 4);
}

// Two-byte counterpart of appendLe32, for the 16-bit header fields.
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
    // Sample bytes are frames for msecs at rate, two bytes each: 500 ms at 8000 Hz gives
    // 8000*500/1000*2 = 8000 bytes. The division comes before the doubling, so 250 ms at 22050 Hz
    // truncates 5512.5 frames to 5512 and yields 11024 bytes.
    const quint32 dataSize = rate * quint32(msecs) / 1000 * 2;
    QByteArray body;
    body.append("WAVE");
    body.append("fmt ");
    // Size of the fmt chunk body, which is the 16 bytes of PCM header fields that follow.
    appendLe32(&body, 16);
    appendLe16(&body, 1); // PCM
    appendLe16(&body, 1); // mono
    appendLe32(&body, rate);
    appendLe32(&body, rate * 2); // bytes per second
    appendLe16(&body, 2); // bytes per frame
    appendLe16(&body, 16); // bits per sample
    // An empty extraChunk writes no LIST chunk at all, so the default gives a plain file with fmt
    // followed directly by data.
    if (!extraChunk.isEmpty()) {
        body.append("LIST");
        appendLe32(&body, quint32(extraChunk.size()));
        body.append(extraChunk);
        // The pad byte is not counted in the chunk size written above, so a reader must skip it on
        // its own; the "odd chunk before data" row depends on this.
        if (extraChunk.size() % 2)
            body.append('\0');
    }
    body.append("data");
    // Only the declared size can change; the payload appended is always dataSize zero bytes.
    appendLe32(&body, declaredData >= 0 ? quint32(declaredData) : dataSize);
    body.append(QByteArray(int(dataSize), '\0'));
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own size field, which is the whole body starting
    // at WAVE.
    appendLe32(&wav, quint32(body.size()));
    return wav + body;
}
// A WAV file in any format, for the decoder: the sample bytes as given.
QByteArray formatWav(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& samples)
{
    QByteArray body("WAVEfmt ");
    // 0xFFFE is WAVE_FORMAT_EXTENSIBLE, whose fmt chunk is 40 bytes: the 16 ordinary ones, then an
    // extension size of 22, valid bits, a channel mask and a 16-byte sub-format GUID.
    const bool extensible = tag == 0xFFFE;
    appendLe32(&body, extensible ? 40 : 16);
    appendLe16(&body, tag);
    appendLe16(&body, channels);
    appendLe32(&body, rate);
    // Byte rate and block align follow from channels and bits: stereo 16-bit at 96000 Hz gives
    // 384000 bytes a second and 4-byte frames. For 4-bit mono the block align comes out as 1*4/8 =
    // 0.
    appendLe32(&body, rate * channels * bits / 8);
    appendLe16(&body, quint16(channels * bits / 8));
    appendLe16(&body, bits);
    if (extensible) {
        appendLe16(&body, 22);
        appendLe16(&body, bits);
        // Channel mask 0 assigns no speaker positions.
        appendLe32(&body, 0);
        appendLe16(&body, 1); // PCM sub-format, in the GUID of every WAVE sub-format
        body.append(QByteArray("\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71", 14));
    }
    body.append("data");
    // The data chunk declares exactly the sample bytes given.
    appendLe32(&body, quint32(samples.size()));
    body.append(samples);
    QByteArray wav("RIFF");
    appendLe32(&wav, quint32(body.size()));
    return wav + body;
}
} // namespace

// QtTest runs these slots in declaration order. Between init and cleanup each test function owns a
// fresh temporary folder, and writeFile puts its files there.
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
    void moduleComesOnlyFromItsFolder();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    // Owned by the test. It is created in init and deleted in cleanup, so each test function's
    // files disappear with it.
    QTemporaryDir* m_dir = nullptr;
};

void TestSound::init()
{
    m_dir = new QTemporaryDir;
    // An unusable folder fails the current test before its body runs.
    QVERIFY(m_dir->isValid());
}

void TestSound::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestSound::writeFile(const QString& name, const QByteArray& bytes)
{
    // Writing an existing name again overwrites the earlier file; decode does this when it writes
    // d.wav three times.
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // A failed write aborts the whole run, so no test goes on to fail on a check unrelated to the
    // cause.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each row names a file the player must refuse. When create is false the path is never written, so
// it points at nothing.
void TestSound::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("create");

    QTest::newRow("missing") << "missing.wav" << QByteArray() << false;
    // An empty name becomes an empty QString in refusedFiles, not the temporary folder's path.
    QTest::newRow("empty path") << "" << QByteArray() << false;
    QTest::newRow("empty file") << "empty.wav" << QByteArray() << true;
    QTest::newRow("text") << "notes.wav" << QByteArray("not a sound at all\r\n") << true;
    // Eleven bytes: the RIFF tag and size, then a form type that is cut short.
    QTest::newRow("cut-off header") << "short.wav" << QByteArray("RIFF\x24\0\0\0WAV", 11) << true;
    // A complete RIFF header whose form type is not WAVE.
    QTest::newRow("RIFF but not WAVE") << "movie.wav" << QByteArray("RIFF\x24\0\0\0AVI LIST", 16) << true;
}

void TestSound::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);

    // Three kinds of path: empty, a written file, or a name inside the folder that was never
    // created.
    const QString path = name.isEmpty() ? QString() : (create ? writeFile(name, bytes) : m_dir->filePath(name));
    QtSoundPlayer player;
    QVERIFY(!player.play(path));
    QVERIFY(!player.isPlaying());
    // A refused file leaves the player free for the next sound.
    QVERIFY(player.play(writeFile(QStringLiteral("ok.wav"), silentWav(20))));
}

// Columns are the file, whether SoundStream::open succeeds, and the float format and samples
// expected from it. In the 16-bit row 0x4000 is 16384, half of 32768, so it reads as 0.5, and
// 0xC000 is -16384, so it reads as -0.5.
void TestSound::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<float>>("samples");

    QTest::newRow("16-bit") << formatWav(1, 1, 8000, 16, QByteArray("\x00\x40\x00\xc0", 4)) << true << 1 << 8000
                            << QList<float> { 0.5f, -0.5f };
    // 8-bit PCM is unsigned, with 128 as silence: 0xC0 is 192, which is 64 above the centre and
    // 64/128 = 0.5, while 0x40 gives -0.5. With two channels the pair forms a single frame.
    QTest::newRow("8-bit stereo") << formatWav(1, 2, 22050, 8, QByteArray("\xc0\x40", 2)) << true << 2 << 22050
                                  << QList<float> { 0.5f, -0.5f };
    // 24-bit samples are three bytes, least significant first: 0x400000 over 2^23 is 0.5, and
    // 0xE00000 is -0x200000, which is -0.25.
    QTest::newRow("24-bit") << formatWav(1, 1, 44100, 24, QByteArray("\0\0\x40\0\0\xe0", 6)) << true << 1 << 44100
                            << QList<float> { 0.5f, -0.25f };
    const float quarter = 0.25f;
    // Tag 3 is IEEE float, and the expected sample is the value 0.25 written into the file.
    QTest::newRow("float") << formatWav(3, 1, 48000, 32, QByteArray(reinterpret_cast<const char*>(&quarter), 4)) << true
                           << 1 << 48000 << QList<float> { 0.25f };
    // 0x2000 is 8192, a quarter of 32768, and 0xE000 is -8192.
    QTest::newRow("extensible PCM") << formatWav(0xFFFE, 2, 96000, 16, QByteArray("\0\x20\0\xe0", 4)) << true << 2
                                    << 96000 << QList<float> { 0.25f, -0.25f };
    QTest::newRow("mu-law") << formatWav(7, 1, 8000, 8, QByteArray("\xff\x7f", 2)) << true << 1 << 8000
                            << QList<float> { 0.0f, 0.0f };
    // Six bytes of 16-bit stereo make one and a half frames. Only the whole frame is decoded, so
    // two samples come back.
    QTest::newRow("half a frame dropped") << formatWav(1, 2, 8000, 16, QByteArray("\0\x40\0\x40\0\x40", 6)) << true << 2
                                          << 8000 << QList<float> { 0.5f, 0.5f };
    // Tag 2 with a block align of zero must be refused, not read as raw samples.
    QTest::newRow("ADPCM without its block layout")
        << formatWav(2, 1, 8000, 4, QByteArray(8, '\0')) << false << 0 << 0 << QList<float>();
    QTest::newRow("no channels") << formatWav(1, 0, 8000, 16, QByteArray(8, '\0')) << false << 0 << 0 << QList<float>();
    // chop(8) removes the data tag and its zero size, so the file ends after the fmt chunk while
    // the RIFF size still counts those 8 bytes.
    QByteArray noData = formatWav(1, 1, 8000, 16, QByteArray());
    noData.chop(8);
    QTest::newRow("no data chunk") << noData << false << 0 << 0 << QList<float>();
}

void TestSound::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QList<float>, samples);

    // A failed open gives an empty pointer, so bool(stream) is compared with the decodes column.
    const auto stream = SoundStream::open(writeFile(QStringLiteral("d.wav"), bytes));
    QCOMPARE(bool(stream), decodes);
    if (!decodes)
        return;
    // Whatever the file's encoding, the stream first offers float samples at the file's own
    // channel count and rate.
    QCOMPARE(stream->format().sampleFormat(), QAudioFormat::Float);
    QCOMPARE(stream->format().channelCount(), channels);
    QCOMPARE(stream->format().sampleRate(), rate);
    // Read into a buffer that is not aligned for floats, as a caller may hand one.
    QByteArray buffer(1 + 64 * sizeof(float), '\0');
    // Asks for room for 64 floats; the stream returns only as many bytes as the file holds.
    const qint64 got = stream->read(buffer.data() + 1, 64 * sizeof(float));
    QCOMPARE(got, qint64(samples.size() * sizeof(float)));
    QList<float> read(samples.size());
    // Copying out of the offset buffer keeps the test itself from reading floats through a
    // misaligned pointer.
    std::memcpy(read.data(), buffer.constData() + 1, size_t(got));
    QCOMPARE(read, samples);
    // After the last sample the stream reports its end, and a further read returns 0 bytes.
    QVERIFY(stream->atEnd());
    QCOMPARE(stream->read(buffer.data(), 4), qint64(0));

    // 16 bits where the output takes no float: the same sound.
    const auto wide = SoundStream::open(writeFile(QStringLiteral("d.wav"), bytes));
    // Int16 is accepted and UInt8 refused. A fresh stream is opened so that the converted read
    // starts from the first sample.
    QVERIFY(wide->setSampleFormat(QAudioFormat::Int16));
    QVERIFY(!wide->setSampleFormat(QAudioFormat::UInt8));
    QCOMPARE(wide->format().bytesPerFrame(), 2 * channels);
    QList<qint16> shorts(samples.size());
    QCOMPARE(wide->read(reinterpret_cast<char*>(shorts.data()), shorts.size() * 2), qint64(shorts.size() * 2));
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(shorts[i], qint16(samples[i] * 32768));

    // Ringing: three times over with no gap, all within the first
    // millisecond of a fade, so at a tenth.
    const auto ringing = SoundStream::open(writeFile(QStringLiteral("d.wav"), bytes));
    // With ringing on, the stream goes back to its first sample instead of ending, so three passes
    // fill the buffer and atEnd stays false.
    ringing->setRinging({true, 1000});
    QList<float> thrice(samples.size() * 3);
    QCOMPARE(ringing->read(reinterpret_cast<char*>(thrice.data()), thrice.size() * sizeof(float)),
        qint64(thrice.size() * sizeof(float)));
    QVERIFY(!ringing->atEnd());
    for (int i = 0; i < thrice.size(); ++i)
        QCOMPARE(thrice[i], samples[i % samples.size()] * 0.1f);
}

// The duration is rounded down from the data bytes. 250 ms at 22050 Hz writes 5512 frames, and
// 5512*1000/22050 is 249.97, which is reported as 249.
void TestSound::soundLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("msecs");

    QTest::newRow("500 ms at 8 kHz") << silentWav(500) << qint64(500);
    QTest::newRow("250 ms at 22050 Hz") << silentWav(250, 22050) << qint64(249);
    QTest::newRow("odd chunk before data") << silentWav(500, 8000, QByteArray("INFOabc", 7)) << qint64(500);
    // The data chunk claims 0x7fffffff bytes but only 100 ms follow; the expected 100 shows the
    // length comes from what the file really holds.
    QTest::newRow("data claims more than the file holds")
        << silentWav(100, 8000, QByteArray(), 0x7fffffff) << qint64(100);
}

void TestSound::soundLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, msecs);

    const auto stream = SoundStream::open(writeFile(QStringLiteral("x.wav"), bytes));
    QVERIFY(stream);
    QCOMPARE(stream->durationMsecs(), msecs);
}

// play returns true only when it starts a sound. While one is playing, a request for the same or
// another file returns false and the first sound goes on.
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
    // Three seconds is long enough that the sound cannot end by itself between play and stop.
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
    // A WAVE header with nothing sensible behind it: silent, and refused at once.
    QByteArray broken("RIFF\xff\xff\0\0WAVEfmt \x02\0\0\0\x63\x63junkjunkjunk", 32);
    const QString path = writeFile(QStringLiteral("broken.wav"), broken);
    QtSoundPlayer player;
    QVERIFY(!player.play(path));
    QVERIFY(!player.isPlaying());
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
    // The wait allows the player's guard time for a 200 ms sound plus three seconds, passed
    // through testDeadline.
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), testDeadline(QtSoundPlayer::guardMsecs(200) + 3000));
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
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), testDeadline(10000));
    // Ended by the output reaching the end, not by the guard.
    QVERIFY2(elapsed.elapsed() < QtSoundPlayer::guardMsecs(300), qPrintable(QString::number(elapsed.elapsed())));
}

void TestSound::instanceCanBeReplaced()
{
    // instance() gives the live player. While a FakeSoundPlayer exists it gives that object
    // instead, and once the fake is destroyed it gives the earlier player again.
    SoundPlayer* real = &SoundPlayer::instance();
    QVERIFY(dynamic_cast<QtSoundPlayer*>(real));
    {
        FakeSoundPlayer fake;
        QCOMPARE(&SoundPlayer::instance(), &fake);
        // keepsPlaying makes the fake report its first sound as still playing, so the second play
        // is refused. requested lists every call, while played lists only the accepted ones.
        fake.keepsPlaying = true;
        QVERIFY(SoundPlayer::instance().play(QStringLiteral("a.wav")));
        QVERIFY(!SoundPlayer::instance().play(QStringLiteral("b.wav")));
        QCOMPARE(fake.requested, QStringList({ QStringLiteral("a.wav"), QStringLiteral("b.wav") }));
        QCOMPARE(fake.played, QStringList({ QStringLiteral("a.wav") }));
    }
    QCOMPARE(&SoundPlayer::instance(), real);
}

void TestSound::moduleComesOnlyFromItsFolder()
{
    // This test links the module, so a lookup by its bare name would find it
    // loaded already, as it would find one on $LD_LIBRARY_PATH.
    const QString modules = Modules::folder();
    // The scope guard puts the real folder back even when a failed check leaves the function
    // early.
    const auto restore = qScopeGuard([&] { Modules::setFolderForTesting(modules); });
    Modules::setFolderForTesting(m_dir->path());
    // Resolving from the empty temporary folder must log this warning; QTest fails the test if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("module .*tickwell-sound cannot be loaded")));
    QVERIFY(!Modules::resolve("tickwell-sound", "tkwNewSoundPlayer"));
    Modules::setFolderForTesting(modules);
    // With the real folder restored, the same lookup finds the symbol.
    QVERIFY(Modules::resolve("tickwell-sound", "tkwNewSoundPlayer"));
}

TKW_TEST_MAIN(TestSound)
#include "tst_sound.moc"
