#pragma once

#include "SingleInstance.h"
#include "SnoozeRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace SingleInstance {

// How long a second start waits for the running copy to take its command.
constexpr int SendTimeoutMs = 500;

// Delivers text to the mailbox of the program file's copy and waits until
// the receiver has handled it, at most timeoutMs in all. True when the
// receiver acknowledged in time.
bool send(qint64 id, const QString& text, int timeoutMs = SendTimeoutMs,
          const QString& programFile = currentProgramFile());

} // namespace SingleInstance

// The receiving end of the hand-over. A caller sends a short text ended by a
// line feed and gets "OK" and a line feed back once every receiver of
// commandReceived has returned. A snooze request, longer, goes to the snooze
// handler instead, whose answer word is sent back. Anything else (too long,
// a malformed request, no line feed in time, another user) is dropped
// unanswered.
//
// The mailbox and the second start's sender use a plain local stream socket
// rather than Qt Network: the clock would otherwise load that library and
// its eight dependencies at every start for this alone.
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

    // Opens the mailbox with this id for the current user and the program
    // file's copy; a socket left by a crashed copy with the same id is replaced.
    bool listen(qint64 id, const QString& programFile = SingleInstance::currentProgramFile());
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
    void close();

    int m_socket = -1;
    QPointer<QSocketNotifier> m_notifier;
    QString m_path;
    QString m_error;
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    int m_openConnections = 0;
    SnoozeHandler m_snoozeHandler;
};

// Reads the mailbox record of the program file's copy and hands that copy
// the command text. What happens over there is not examined: nothing
// reached is no error.
void SendToPrevInstance(const QString& command, const QString& programFile = SingleInstance::currentProgramFile());
