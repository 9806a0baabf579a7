#pragma once

#include "SnoozeRequest.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per user and program file, and the mailbox through which
// a second start hands its command word to the running copy.
//
// Both live in the user's runtime folder ($XDG_RUNTIME_DIR, which only its
// owner may enter): the lock file, and the mailbox's local socket, whose name
// holds the user id and the mailbox id. The mailbox also checks the peer
// credentials of every caller, so only the same user is ever heard.
namespace SingleInstance {

// The user's runtime folder; empty when the system offers none that is safe.
QString runtimeFolder();

// The lock of the program file given (resolved, so a link to the program
// counts as the same program); empty without a runtime folder.
QString lockFilePath(const QString& programFile);

// The local socket of the mailbox with this id; empty without a runtime folder.
QString mailboxPath(qint64 id);

// The mailbox id of a mailbox record: its leading decimal digits. 0 (no
// mailbox) when there are none or they do not make a positive 64-bit number.
qint64 idFromRecord(const QString& record);

// Whether the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

// How long a second start waits for the running copy to take its command.
constexpr int SendTimeoutMs = 500;

// Delivers text to the mailbox and waits until the receiver has handled it,
// at most timeoutMs in all. True when the receiver acknowledged in time.
bool send(qint64 id, const QString& text, int timeoutMs = SendTimeoutMs);

} // namespace SingleInstance

// The previous-instance test: a lock file held for the whole run. A copy
// that crashed leaves a lock that the next start recognises and takes over.
class InstanceLock
{
public:
    enum class Result {
        Acquired,      // this is the only copy
        HeldByAnother, // another copy of the same program file runs for this user
        Unavailable,   // no lock can be made here; run as the only copy
    };

    explicit InstanceLock(const QString& programFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result tryLock();
    QString fileName() const { return m_path; }

    // The running program's own file.
    static QString currentProgramFile();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The receiving end of the hand-over. A caller sends a short text ended by a
// line feed and gets "OK" and a line feed back once every receiver of
// commandReceived has returned. A snooze request, longer, goes to the snooze
// handler instead, whose answer word is sent back. Anything else (too long,
// a malformed request, no line feed in time, another user) is dropped
// unanswered.
class Mailbox : public QObject
{
    Q_OBJECT

public:
    // A few dozen bytes: the only command is "WakeUp".
    static constexpr int MaxCommandBytes = 48;
    static constexpr int MaxConnections = 8;
    static constexpr int DefaultIdleTimeoutMs = 2000;

    explicit Mailbox(QObject* parent = nullptr);
    ~Mailbox() override;

    // Opens the mailbox with this id for the current user; a socket left by a
    // crashed copy with the same id is replaced.
    bool listen(qint64 id);
    bool isListening() const;
    QString errorString() const;
    QString socketPath() const;

    // A connection that sends nothing complete within this time is dropped.
    void setIdleTimeout(int msecs) { m_idleTimeoutMs = msecs; }
    int openConnections() const { return m_openConnections; }

    // Takes a snooze request and answers with one of the SnoozeReply words.
    // Without a handler a snooze request is garbage like any other long line.
    using SnoozeHandler = std::function<QByteArray(const SnoozeRequest&)>;
    void setSnoozeHandler(SnoozeHandler handler) { m_snoozeHandler = std::move(handler); }
    const SnoozeHandler& snoozeHandler() const { return m_snoozeHandler; }

Q_SIGNALS:
    // The text, decoded as 8-bit characters, without its line feed.
    void commandReceived(const QString& text);

private:
    void acceptConnections();

    QLocalServer* m_server;
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    int m_openConnections = 0;
    SnoozeHandler m_snoozeHandler;
};

// Reads the mailbox record and hands the running copy the command text. What
// happens over there is not examined: nothing reached is no error.
void SendToPrevInstance(const QString& command);
