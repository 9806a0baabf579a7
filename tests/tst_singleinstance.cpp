/*
 * Exercises the single-instance machinery: the per-program lock, the local-socket mailbox that a
 * running copy listens on, and the send path a second copy uses to reach it. Each case builds its
 * own InstanceLock or Mailbox in-process and often pairs it with the instance_helper program
 * started through QProcess, so locking and messaging are checked across real processes. Most cases
 * share the mailbox id kId and therefore one socket path, and rely on each Mailbox going away with
 * its test's scope before the next one listens. Raw sockets, a fork and temporary environment
 * variables reach cases the public calls cannot: leftover sockets, malformed input, other users
 * and runtime folders open to others.
 */
#include "Settings.h"
#include "Mailbox.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString helperPath()
{
    // The helper is expected beside the test binary; initTestCase fails the whole run early if it
    // is absent.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instance_helper");
}

// Runs the helper to its end while this process keeps serving its events.
int runHelper(const QStringList& args, QByteArray* out = nullptr)
{
    // Returns -1 when the helper does not start in time, -2 when it does not end in time,
    // otherwise its exit code; callers compare against 0, so either failure shows up as a
    // mismatch.
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(helperPath(), args);
    if (!p.waitForStarted(testDeadline(5000)))
        return -1;
    // The spy's wait runs the event loop, so an in-process Mailbox can accept and answer the
    // helper meanwhile; a blocking waitForFinished would stall it and the helper would time out.
    if (!finished.wait(testDeadline(10000)))
        return -2;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return p.exitCode();
}

// A caller that speaks the raw protocol without waiting: the mailbox runs in
// this very thread.
struct RawCaller {
    // connectToServer is asynchronous, so callers write straight away and let the socket send once
    // connected, then poll reply and state with QTRY macros.
    QLocalSocket socket;
    QByteArray reply;

    explicit RawCaller(const QString& path)
    {
        // Replies may come in several chunks; appending each keeps the whole answer for one
        // comparison such as "OK\n".
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [this] { reply += socket.readAll(); });
        socket.connectToServer(path);
    }
    // Also true when the connect itself failed, since that leaves the socket unconnected too.
    bool closedByServer() const { return socket.state() == QLocalSocket::UnconnectedState; }
};

// One id shared by most cases, so each gets the same mailbox path from
// SingleInstance::mailboxPath(kId).
constexpr qint64 kId = 424242;

// A snooze request line as a popup sends it, fields joined by the separator.
QByteArray snoozeLine(const QStringList& fields)
{
    // For fields {"1", "45000.5", "Tea", ""} this gives the name, then the separator before each
    // of the four fields, then a line feed; the separator takes two bytes in UTF-8, which the "not
    // UTF-8" row writes out by hand.
    return (QStringLiteral("Snooze") + QChar(0x00A4) + fields.join(QChar(0x00A4))).toUtf8() + '\n';
}

sockaddr_un socketAddress(const QByteArray& path)
{
    // Value-initialised, so the byte after the copied path stays zero and terminates it.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Stops one byte short of the array, so a path longer than sun_path is cut rather than
    // overrunning it.
    for (size_t i = 0; i < sizeof addr.sun_path - 1 && i < size_t(path.size()); ++i)
        addr.sun_path[i] = path.at(qsizetype(i));
    return addr;
}

// What a copy killed while listening leaves: the socket file, nobody behind it.
bool leaveDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = socketAddress(QFile::encodeName(path));
    // Short-circuits: with no descriptor it neither binds nor listens and reports false.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 1) == 0;
    // Closing the listener does not unlink the socket file on Unix, which is what leaves a path
    // that refuses connections.
    if (fd >= 0)
        ::close(fd);
    // True only if every step worked and the file is really there.
    return ok && QFile::exists(path);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(QFile::exists(helperPath())); }

    void idFromRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<qint64>("id");
        // The record is read as its leading run of ASCII digits, so "12ab" gives 12 and "5.9"
        // gives 5.
        QTest::newRow("number") << "31337" << qint64(31337);
        QTest::newRow("digits then text") << "12ab" << qint64(12);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("text") << "Handle" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        // A sign, a leading space, other digit scripts or no digits at all give 0.
        QTest::newRow("negative") << "-5" << qint64(0);
        QTest::newRow("leading space") << " 5" << qint64(0);
        QTest::newRow("decimal point") << "5.9" << qint64(5);
        // Overflow gives 0, while exactly the qint64 maximum on the next row is kept.
        QTest::newRow("too big") << "99999999999999999999999" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0663\u0664") << qint64(0);
    }

    void idFromRecord()
    {
        QFETCH(QString, record);
        QFETCH(qint64, id);
        QCOMPARE(SingleInstance::idFromRecord(record), id);
    }

    void lockIsPerResolvedProgramFile()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("TKW-link"));
        // The link and its target must map to the same lock and mailbox, so the key comes from the
        // resolved file, not the path as given.
        QVERIFY(QFile::link(helperPath(), link));
        QCOMPARE(SingleInstance::lockFilePath(link), SingleInstance::lockFilePath(helperPath()));
        // Lock files live in the sandbox's runtime folder here.
        QCOMPARE(QFileInfo(SingleInstance::lockFilePath(link)).absolutePath(),
                 testSandbox().root() + QStringLiteral("/runtime"));
        QVERIFY(SingleInstance::lockFilePath(QCoreApplication::applicationFilePath())
                != SingleInstance::lockFilePath(helperPath()));
        // The mailbox and its record go by the same key.
        QCOMPARE(SingleInstance::mailboxPath(kId, link), SingleInstance::mailboxPath(kId, helperPath()));
        // A mailbox path built without a program file differs from the per-program one.
        QVERIFY(SingleInstance::mailboxPath(kId, helperPath()) != SingleInstance::mailboxPath(kId));
        QVERIFY(SingleInstance::lockFilePath(helperPath()).contains(SingleInstance::programKey(helperPath())));
        // The key is 16 lowercase hex digits and is part of the lock file's name.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(SingleInstance::programKey(link)).hasMatch());
    }

    void oneCopyHoldsTheLock()
    {
        const QString program = QStringLiteral("/opt/one/TKW");
        // Held through a pointer so reset can release the lock mid-test.
        auto first = std::make_unique<InstanceLock>(program);
        QCOMPARE(first->tryLock(), InstanceLock::Result::Acquired);
        InstanceLock second(program);
        // A second object for the same program, even in the same process, is refused.
        QCOMPARE(second.tryLock(), InstanceLock::Result::HeldByAnother);
        InstanceLock otherProgram(QStringLiteral("/opt/two/TKW"));
        QCOMPARE(otherProgram.tryLock(), InstanceLock::Result::Acquired);

        // Held by another process as well.
        QByteArray out;
        // The helper reports "held" and exits 0 while this process holds the lock.
        QCOMPARE(runHelper({QStringLiteral("lock"), program}, &out), 0);
        QCOMPARE(out, QByteArray("held"));

        first.reset();
        // A refused object can try again and win once the holder has gone.
        QCOMPARE(second.tryLock(), InstanceLock::Result::Acquired);
    }

    void lockOfACrashedCopyIsTakenOver()
    {
        const QString program = QStringLiteral("/opt/crash/TKW");
        QProcess holder;
        holder.start(helperPath(), {QStringLiteral("lock"), program});
        QVERIFY(holder.waitForReadyRead(testDeadline(5000)));
        // The helper prints "locked" once it holds the lock and keeps running.
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        InstanceLock meanwhile(program);
        QCOMPARE(meanwhile.tryLock(), InstanceLock::Result::HeldByAnother);

        // Killed, the holder cannot remove its lock file; the next check shows the file still
        // exists.
        holder.kill(); // no chance to clean up
        QVERIFY(holder.waitForFinished(testDeadline(5000)));
        QVERIFY(QFile::exists(SingleInstance::lockFilePath(program)));

        InstanceLock next(program);
        // The lock is taken over even though the file stayed, so a crash never blocks later
        // copies.
        QCOMPARE(next.tryLock(), InstanceLock::Result::Acquired);
    }

    void twoCopiesStartedTogetherOneWins()
    {
        // As at log-on, when both the per-user and the machine-wide entry start a copy.
        for (int round = 0; round < 15; ++round) {
            // A fresh program path each round keeps one round's lock from affecting the next.
            const QString program = QStringLiteral("/opt/race%1/TKW").arg(round);
            QProcess a;
            QProcess b;
            a.start(helperPath(), {QStringLiteral("lock"), program});
            b.start(helperPath(), {QStringLiteral("lock"), program});
            QVERIFY(a.waitForReadyRead(testDeadline(5000)));
            QVERIFY(b.waitForReadyRead(testDeadline(5000)));
            const QByteArray ra = a.readLine().trimmed();
            const QByteArray rb = b.readLine().trimmed();
            // Exactly one of each pair may win; the message shows both answers on failure.
            QVERIFY2((ra == "locked" && rb == "held") || (ra == "held" && rb == "locked"), ra + " / " + rb);
            // Closing their input is how both helpers are told to end before the round waits for
            // them.
            a.closeWriteChannel();
            b.closeWriteChannel();
            QVERIFY(a.waitForFinished(testDeadline(5000)));
            QVERIFY(b.waitForFinished(testDeadline(5000)));
        }
    }

    void unsafeRuntimeFolderIsNeverUsed_data()
    {
        QTest::addColumn<QString>("session"); // XDG_RUNTIME_DIR: "own", "open", "unreachable" or none
        // Mode given to the fallback folder after it is first made; 0 removes it so it is made
        // anew, -1 points the cache at a file.
        QTest::addColumn<int>("fallbackMode"); // of the cache's folder, made beforehand; 0: fresh; -1: the cache is a file
        QTest::addColumn<bool>("tmpTaken"); // <tmp>/runtime-<user> made first, open to others
        QTest::addColumn<QString>("used"); // "session", "cache" or none
        QTest::newRow("own session folder") << "own" << 0 << false << "session";
        QTest::newRow("open session folder") << "open" << 0 << false << "cache";
        QTest::newRow("unreachable session folder") << "unreachable" << 0 << false << "cache";
        // When the session folder fails and the fallback is open to others, no folder is used at
        // all.
        QTest::newRow("unreachable session folder, fallback open to others") << "unreachable" << 0755 << false << QString();
        QTest::newRow("no session folder") << QString() << 0 << false << "cache";
        QTest::newRow("no session folder, fallback kept") << QString() << 0700 << false << "cache";
        QTest::newRow("no session folder, tmp taken by another") << QString() << 0 << true << "cache";
        QTest::newRow("no session folder, fallback open to others") << QString() << 0755 << false << QString();
        QTest::newRow("no session folder, no cache folder") << QString() << -1 << false << QString();
    }

    void unsafeRuntimeFolderIsNeverUsed()
    {
        QFETCH(QString, session);
        QFETCH(int, fallbackMode);
        QFETCH(bool, tmpTaken);
        QFETCH(QString, used);
        // The cases change three environment variables; the guard below puts them back whatever
        // way the case ends.
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
            qputenv("XDG_CACHE_HOME", savedCache);
            // TMPDIR is unset rather than set to an empty value when it was not set before.
            savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
        });
        QTemporaryDir tmp(testSandbox().root() + QStringLiteral("/tmp-XXXXXX"));
        QTemporaryDir own(testSandbox().root() + QStringLiteral("/own-XXXXXX"));
        QTemporaryDir open(testSandbox().root() + QStringLiteral("/open-XXXXXX"));
        QTemporaryDir cache(testSandbox().root() + QStringLiteral("/cache-XXXXXX"));
        // Gives others read and search access, making this the "open" session folder.
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0705) == 0);
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // <tmp>/runtime-<user name>, the folder Qt would make for its own runtime fallback under
        // TMPDIR.
        const QString tmpFallback = tmp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
        if (tmpTaken) {
            QVERIFY(QDir().mkpath(tmpFallback));
            QVERIFY(::chmod(QFile::encodeName(tmpFallback).constData(), 0755) == 0);
        }
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        // Its name, from a first call; then as the row has it.
        const QString fallback = SingleInstance::runtimeFolder();
        QVERIFY(fallback.startsWith(cache.path() + QStringLiteral("/tickwell-runtime")));
        if (fallbackMode > 0)
            QVERIFY(::chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode)) == 0);
        else
            QVERIFY(QDir(fallback).removeRecursively());
        // The helper binary is a regular file, so no folder can be made beneath it.
        if (fallbackMode < 0)
            qputenv("XDG_CACHE_HOME", QFile::encodeName(helperPath())); // a file
        if (session == QLatin1String("own"))
            qputenv("XDG_RUNTIME_DIR", own.path().toLocal8Bit());
        else if (session == QLatin1String("open"))
            qputenv("XDG_RUNTIME_DIR", open.path().toLocal8Bit());
        else if (session == QLatin1String("unreachable")) // cannot be looked at nor made
            qputenv("XDG_RUNTIME_DIR", QByteArrayLiteral("/proc/self/no-such-folder/run"));

        InstanceLock lock(QStringLiteral("/opt/unsafe/TKW"));
        const InstanceLock::Result result = lock.tryLock();
        Mailbox box;
        // The mailbox picks its folder the same way as the lock; both are checked below.
        const bool listening = box.listen(kId);

        QVERIFY(!lock.fileName().startsWith(open.path()));
        // Qt's own fallback is never made, nor used when another made it.
        QCOMPARE(QFileInfo::exists(tmpFallback), tmpTaken);
        QVERIFY(!lock.fileName().startsWith(tmp.path()));
        if (used.isEmpty()) {
            // Whether another copy runs cannot be told; no mailbox.
            QCOMPARE(result, InstanceLock::Result::Unavailable);
            QVERIFY(!listening);
            return;
        }
        const QString folder = used == QLatin1String("session") ? own.path() : fallback;
        QCOMPARE(result, InstanceLock::Result::Acquired);
        QCOMPARE(QFileInfo(lock.fileName()).absolutePath(), folder);
        QVERIFY(listening);
        QCOMPARE(QFileInfo(box.socketPath()).absolutePath(), folder);
        struct stat st {};
        // lstat, so a symbolic link in place of the folder would fail the mode check.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        // The folder used must be mode 0700 and owned by this user, whatever it was before.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(st.st_uid, geteuid());
    }

    void wakeUpIsHandledBeforeTheSenderGoes()
    {
        Mailbox box;
        QVERIFY(box.listen(kId));
        QStringList handled;
        connect(&box, &Mailbox::commandReceived, this, [&](const QString& t) { handled << t; });
        // The helper sends WakeUp with a 5000 ms limit; exit 0 means it got its answer.
        QCOMPARE(runHelper({QStringLiteral("send"), QString::number(kId), QStringLiteral("WakeUp"),
                            QStringLiteral("5000"), QCoreApplication::applicationFilePath()}),
                 0);
        // Checked right after the helper ends, so the command was emitted before the sender left.
        QCOMPARE(handled, QStringList{QStringLiteral("WakeUp")});
        // The served connection is closed afterwards rather than kept open.
        QTRY_COMPARE(box.openConnections(), 0);
    }

    void textsArriveAsSent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("WakeUp") << QByteArray("WakeUp\n") << QStringLiteral("WakeUp");
        QTest::newRow("other case") << QByteArray("wakeup\n") << QStringLiteral("wakeup");
        // Only the line feed ends a command; a carriage return stays in the text.
        QTest::newRow("carriage return kept") << QByteArray("WakeUp\r\n") << QStringLiteral("WakeUp\r");
        QTest::newRow("empty") << QByteArray("\n") << QString();
        // A byte that is not valid UTF-8 arrives as its Latin-1 character here.
        QTest::newRow("8-bit") << QByteArray("R\xe9veil\n") << QString::fromUtf8("R\u00e9veil");
        QTest::newRow("NUL inside") << QByteArray("Wake\0Up\n", 8) << QString::fromLatin1("Wake\0Up", 7);
        // One command per connection; what follows the first line is never delivered.
        QTest::newRow("only the first line") << QByteArray("WakeUp\nDieNow\n") << QStringLiteral("WakeUp");
        // MaxCommandBytes bytes plus the line feed is still accepted.
        QTest::newRow("just within the limit") << QByteArray(Mailbox::MaxCommandBytes, 'x') + '\n'
                                               << QString(Mailbox::MaxCommandBytes, QLatin1Char('x'));
    }

    void textsArriveAsSent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        Mailbox box;
        QVERIFY(box.listen(kId));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        RawCaller caller(SingleInstance::mailboxPath(kId));
        caller.socket.write(bytes);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), text);
        // Each accepted command is answered with "OK\n" and then the server hangs up.
        QTRY_COMPARE(caller.reply, QByteArray("OK\n"));
        QTRY_VERIFY(caller.closedByServer());
        // Counted again after the close, so a second line never turned into a second command.
        QCOMPARE(received.count(), 1);
    }

    void badInputIsDroppedUnanswered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("line too long") << QByteArray(Mailbox::MaxCommandBytes + 1, 'x') + '\n';
        // Never reaches a line feed, so it ends by the length limit or the idle timeout.
        QTest::newRow("a megabyte without a line feed") << QByteArray(1 << 20, '\x7f');
        QTest::newRow("binary, no line feed") << QByteArray::fromHex("00ff10feca");
        QTest::newRow("nothing at all") << QByteArray();
        // Valid snooze lines elsewhere carry four fields after the name; three is refused.
        QTest::newRow("snooze, too few fields") << snoozeLine({"1", "45000.5", "Tea"});
        QTest::newRow("snooze, too long") << snoozeLine({"1", "45000.5", QString(SnoozeRequest::MaxBytes, QLatin1Char('m')), ""});
        QTest::newRow("snooze, not UTF-8") << QByteArray("Snooze\xc2\xa4" "1\xc2\xa4" "45000\xc2\xa4\xff\xfe\xc2\xa4\n");
        QTest::newRow("snooze, odd id") << snoozeLine({"1/../2", "45000.5", "Tea", ""});
        // 3000000 days is past year 9999, per the row name.
        QTest::newRow("snooze, due past 9999") << snoozeLine({"1", "3000000", "Tea", ""});
        // Not 0, yet 0 to the second: alarms.dat would drop it at the next load.
        QTest::newRow("snooze, due 0.17 s after the epoch") << snoozeLine({"1", "0.000002", "Tea", ""});
        // The smallest positive subnormal double; positive yet still refused.
        QTest::newRow("snooze, due the least double") << snoozeLine({"1", "4.9e-324", "Tea", ""});
        QTest::newRow("snooze, carriage return in the sound") << snoozeLine({"1", "45000.5", "Tea", "/a\r.wav"});
    }

    void badInputIsDroppedUnanswered()
    {
        QFETCH(QByteArray, bytes);
        Mailbox box;
        // 50 ms lets rows that never finish a line be cut off quickly.
        box.setIdleTimeout(50);
        int snoozed = 0;
        // Counts calls so a refused snooze line is proven never to reach the handler.
        box.setSnoozeHandler([&](const SnoozeRequest&) {
            ++snoozed;
            return QByteArray(SnoozeReply::Ok);
        });
        QVERIFY(box.listen(kId));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        RawCaller caller(SingleInstance::mailboxPath(kId));
        caller.socket.write(bytes);
        // Bad input ends with the server closing, with nothing written back and nothing emitted.
        QTRY_VERIFY(caller.closedByServer());
        QCOMPARE(received.count(), 0);
        QVERIFY(caller.reply.isEmpty());
        QCOMPARE(snoozed, 0);
        QTRY_COMPARE(box.openConnections(), 0);

        // And the mailbox still works.
        RawCaller next(SingleInstance::mailboxPath(kId));
        next.socket.write("WakeUp\n");
        QTRY_COMPARE(received.count(), 1);
    }

    void manyQuickCallers()
    {
        Mailbox box;
        // Stalled callers are dropped after 100 ms, so the connection count can fall back to 0.
        box.setIdleTimeout(100);
        QVERIFY(box.listen(kId));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        // Far more at once than it serves: the extra ones are turned away.
        std::vector<std::unique_ptr<RawCaller>> callers;
        // Case by case: every third writes one byte and stalls, every seventh aborts at once, and
        // a number like 21 does both.
        for (int i = 0; i < 300; ++i) {
            callers.push_back(std::make_unique<RawCaller>(SingleInstance::mailboxPath(kId)));
            QLocalSocket& s = callers.back()->socket;
            if (i % 3 == 0 && s.state() == QLocalSocket::ConnectedState)
                s.write("x"); // starts, never finishes
            if (i % 7 == 0)
                s.abort(); // gone at once
            // Every tenth round lets the server accept a batch, so the limit is checked while
            // connections pile up.
            if (i % 10 == 0)
                QCoreApplication::processEvents();
            // After every single caller the server holds no more than MaxConnections.
            QVERIFY(box.openConnections() <= Mailbox::MaxConnections);
        }
        QTRY_COMPARE(box.openConnections(), 0);
        QCOMPARE(received.count(), 0);
        // Destroying the callers closes whatever sockets are left before the real send.
        callers.clear();

        // A normal sender must still get through after the flood.
        QCOMPARE(runHelper({QStringLiteral("send"), QString::number(kId), QStringLiteral("WakeUp"),
                            QStringLiteral("5000"), QCoreApplication::applicationFilePath()}),
                 0);
        QCOMPARE(received.count(), 1);
    }

    void sendWithoutReceiverEndsAtOnce()
    {
        // Each fails well before its limit: one that waited for it took the
        // whole limit, which no busy machine needs for a failed connect.
        constexpr int limit = 5000;
        const auto failsAtOnce = [](qint64 id) {
            QElapsedTimer t;
            t.start();
            // Success here means send failed and took less than the limit.
            return !SingleInstance::send(id, QStringLiteral("WakeUp"), limit) && t.elapsed() < limit;
        };
        QVERIFY(failsAtOnce(kId));
        // Id 0 is tried as well, with nothing listening for it.
        QVERIFY(failsAtOnce(0));
        // A socket left behind by a crashed copy.
        const QString file = SingleInstance::mailboxPath(kId);
        // A socket file with no listener refuses the connect at once.
        QVERIFY(leaveDeadSocket(file));
        QVERIFY(failsAtOnce(kId));
        QFile::remove(file);
        // A plain file where the socket would be.
        QFile placeholder(file);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        // A plain file where the socket should be must fail just as fast.
        QVERIFY(failsAtOnce(kId));
        QFile::remove(file);
    }

    void silentReceiverIsGivenUpOn()
    {
        // The connection is accepted by the system but nothing is ever read or answered.
        QLocalServer mute; // takes the call, never answers
        QVERIFY(mute.listen(SingleInstance::mailboxPath(kId)));
        // With a 100 ms limit, send gives up and reports failure.
        QVERIFY(!SingleInstance::send(kId, QStringLiteral("WakeUp"), 100));
    }

    void mailboxReplacesSocketOfCrashedCopy()
    {
        const QString path = SingleInstance::mailboxPath(kId);
        QVERIFY(leaveDeadSocket(path));
        // A leftover ".new" socket as well, beside the main one.
        QVERIFY(leaveDeadSocket(path + QStringLiteral(".new"))); // died while opening its own
        Mailbox box;
        QVERIFY(box.listen(kId));
        // Listening clears the leftover ".new" file too.
        QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        RawCaller caller(path);
        caller.socket.write("WakeUp\n");
        QTRY_COMPARE(received.count(), 1);
    }

    void socketIsTheUsersOnly()
    {
        Mailbox box;
        QVERIFY(box.listen(kId));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(box.socketPath()).constData(), &st), 0);
        // No group or other permission bits on the socket.
        QCOMPARE(int(st.st_mode & 077), 0);
        QCOMPARE(st.st_uid, geteuid());
        QCOMPARE(::stat(QFile::encodeName(SingleInstance::runtimeFolder()).constData(), &st), 0);
        // The runtime folder holding it has none either.
        QCOMPARE(int(st.st_mode & 077), 0);
    }

    void anotherUserIsNotHeard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("WakeUp") << QByteArray("WakeUp\n");
        QTest::newRow("snooze") << snoozeLine({"1", "45000.5", "Tea", "/a.wav"});
    }

    void anotherUserIsNotHeard()
    {
        QFETCH(QByteArray, bytes);
        // Switching to another user needs root, so the case is skipped otherwise.
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        Mailbox box;
        int snoozed = 0;
        box.setSnoozeHandler([&](const SnoozeRequest&) {
            ++snoozed;
            return QByteArray(SnoozeReply::Ok);
        });
        QVERIFY(box.listen(kId));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        // Open both doors on purpose, so only the credential check is left.
        const QByteArray path = QFile::encodeName(box.socketPath());
        const QByteArray folder = QFile::encodeName(SingleInstance::runtimeFolder());
        const QByteArray root = QFile::encodeName(testSandbox().root());
        ::chmod(folder.constData(), 0711);
        ::chmod(root.constData(), 0711);
        ::chmod(path.constData(), 0777);
        // Restores the two folders only; the socket's mode does not matter once the mailbox goes.
        const auto closeDoors = qScopeGuard([&] {
            ::chmod(folder.constData(), 0700);
            ::chmod(root.constData(), 0700);
        });

        // Computed before the fork, so the child needs no allocation to connect.
        sockaddr_un addr = socketAddress(path);
        // The child reports through a pipe: Qt may reap it before we could.
        int report[2];
        // Non-blocking so the poll below can read an empty pipe without stalling; close-on-exec
        // keeps the pipe out of processes started later.
        QCOMPARE(::pipe2(report, O_NONBLOCK | O_CLOEXEC), 0);
        const pid_t child = fork();
        if (child == 0) {
            // Only async-signal-safe calls from here.
            auto done = [&](char code) {
                (void)::write(report[1], &code, 1);
                // _exit skips destructors and atexit handlers in the forked copy; the code after
                // done is never reached.
                _exit(0);
            };
            // setgid must come first, since after setuid the process could no longer change its
            // group.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                done('u');
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                done('c'); // the doors were meant to be open
            if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
                done('0'); // already dropped
            char reply[4];
            // A result of 0 or less means the server closed without a word.
            const ssize_t n = ::read(fd, reply, sizeof reply); // closed unanswered
            // Reports '0' when dropped unanswered, 'a' when any reply came; 'u' and 'c' mark setup
            // failures.
            done(n <= 0 ? '0' : 'a');
        }
        QVERIFY(child > 0);
        ::close(report[1]);
        char code = 0;
        const auto reported = [&] {
            // An empty pipe makes read fail, leaving code 0 so the poll tries again.
            if (!code && ::read(report[0], &code, 1) != 1)
                code = 0;
            return code != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reported(), testDeadline(10000));
        ::close(report[0]);
        // The call from another user must be dropped without an answer.
        QCOMPARE(code, '0');
        // Gives any late command a chance to be emitted before the counts are checked.
        QTest::qWait(20);
        QCOMPARE(received.count(), 0);
        QCOMPARE(snoozed, 0);
    }

    void sendToPrevInstanceFollowsTheRecord_data()
    {
        // A %1 in the record is replaced by kId when it is stored.
        QTest::addColumn<QString>("record"); // %1: the mailbox id
        QTest::addColumn<QString>("recordOf"); // "this" program file, "other", or "plain": the key without one
        QTest::addColumn<bool>("reached");
        QTest::newRow("id") << "%1" << "this" << true;
        // Only the leading digits count, so text after the id is ignored.
        QTest::newRow("id and junk") << "%1 (old)" << "this" << true;
        QTest::newRow("no record") << QString() << "this" << false;
        QTest::newRow("no digits") << "none" << "this" << false;
        // Id 1 has no mailbox listening, so nothing is reached.
        QTest::newRow("stale id") << "1" << "this" << false;
        QTest::newRow("only the plain record") << "%1" << "plain" << false;
        QTest::newRow("the record of another program folder") << "%1" << "other" << false;
    }

    void sendToPrevInstanceFollowsTheRecord()
    {
        QFETCH(QString, record);
        QFETCH(QString, recordOf);
        QFETCH(bool, reached);
        IniSettingsStore store;
        // Removing the settings file stops a previous row's record from carrying over.
        QFile::remove(store.fileName(QStringLiteral("Tickwell")));
        const QString program = QCoreApplication::applicationFilePath();
        if (!record.isNull()) {
            const QString text = record.contains(QLatin1String("%1")) ? record.arg(kId) : record;
            if (recordOf == QLatin1String("plain"))
                QVERIFY(store.setActiveWindowHandle(text));
            else
                QVERIFY(store.setActiveWindowHandleOf(
                    SingleInstance::programKey(recordOf == QLatin1String("this") ? program : helperPath()), text));
        }
        Mailbox box;
        QVERIFY(box.listen(kId));
        QSignalSpy received(&box, &Mailbox::commandReceived);
        // The helper exits 0 whether or not it reached the mailbox; only the received count tells.
        QCOMPARE(runHelper({QStringLiteral("prev"), QStringLiteral("WakeUp"), program}), 0);
        QCOMPARE(received.count(), reached ? 1 : 0);
    }
};

TKW_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
