#include "SnoozeHandOver.h"

#include "AppPaths.h"
#include "LogonStart.h"
#include "MailboxClient.h"
#include "ProcessLauncher.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "SnoozeRequest.h"

#include <QDir>

namespace {
// "FAILED" and its line feed, with room to spare; more is not an answer.
constexpr int kMaxReply = 16;
} // namespace

SnoozeHandOver::SnoozeHandOver(QObject* parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SnoozeHandOver::attempt);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(Outcome::Failed); });
}

SnoozeHandOver::~SnoozeHandOver()
{
    dropSocket();
}

QString SnoozeHandOver::clockProgram()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("TKW") + executableSuffix());
}

void SnoozeHandOver::start(const QByteArray& line, int timeoutMs)
{
    dropSocket();
    m_retry.stop();
    m_line = line + '\n';
    m_deadline.start(timeoutMs);
    attempt();
}

void SnoozeHandOver::attempt()
{
    if (!isBusy())
        return;
    dropSocket();
    // Read afresh each time: a clock started meanwhile records its own
    // mailbox. Only the clock beside this popup is asked, by its own record:
    // one in another program folder writes another alarms.dat.
    const QString clock = clockProgram();
    const QString path = SingleInstance::mailboxPath(SingleInstance::recordedId(clock), clock);
    if (path.isEmpty()) {
        lost(true);
        return;
    }
    m_reply.clear();
    m_socket = MailboxClient::open(this, {
        .connected = [this] { connected(); },
        .readyRead = [this] { readReply(); },
        .disconnected = [this] { lost(false); },
        // Refused or missing: no clock listens there. Anything else (a full
        // queue, a closed connection) is a clock that is busy or going away.
        .failed = [this](bool nobodyThere) { lost(nobodyThere); },
    });
    if (!m_socket) {
        // No way to reach a clock: starting one would not help.
        finish(Outcome::Failed);
        return;
    }
    m_socket->connectToMailbox(path);
}

void SnoozeHandOver::connected()
{
    // The same check the clock makes: only our own user's clock is told.
    if (!SingleInstance::peerIsSameUser(m_socket->socketDescriptor())) {
        lost(false);
        return;
    }
    m_socket->write(m_line);
}

void SnoozeHandOver::readReply()
{
    m_reply += m_socket->read(kMaxReply + 1 - m_reply.size());
    const qsizetype end = m_reply.indexOf('\n');
    if (end < 0) {
        if (m_reply.size() > kMaxReply)
            lost(false);
        return;
    }
    const QByteArray word = m_reply.left(end);
    if (word == SnoozeReply::Busy) {
        // A clock just starting, its alarms not read yet: asked again, as
        // after a lost connection, until the deadline.
        dropSocket();
        if (!m_retry.isActive())
            m_retry.start(RetryMs);
        return;
    }
    if (word == SnoozeReply::Ok)
        finish(Outcome::Taken);
    else if (word == SnoozeReply::Full)
        finish(Outcome::Full);
    else
        finish(Outcome::Failed);
}

void SnoozeHandOver::lost(bool nobodyThere)
{
    if (!m_socket && !nobodyThere)
        return;
    // An answer may have come with the closing.
    if (m_socket && m_socket->bytesAvailable() > 0) {
        readReply();
        if (!isBusy())
            return;
    }
    dropSocket();
    if (nobodyThere && !m_clockStarted) {
        // The clock is the only writer of alarms.dat: start it and hand the
        // alarm over as soon as it listens.
        m_clockStarted = true;
        QString reason;
        if (!ProcessLauncher::instance().startDetached(clockProgram(), {}, &reason))
            qWarning("Klaxor: the clock could not be started to take the snoozed alarm: %s", qPrintable(reason));
    }
    if (isBusy() && !m_retry.isActive())
        m_retry.start(RetryMs);
}

void SnoozeHandOver::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->close();
    m_socket = nullptr;
}

void SnoozeHandOver::finish(Outcome outcome)
{
    dropSocket();
    m_retry.stop();
    m_deadline.stop();
    Q_EMIT finished(outcome);
}
