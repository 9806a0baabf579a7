#include "Mailbox.h"

#include "Settings.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

const QByteArray kAck = QByteArrayLiteral("OK\n");

// One caller of the mailbox: collects at most a few dozen bytes (a snooze
// request: a few kilobytes) up to a line feed, then hands the text on.
// Deletes itself (with its socket) when done.
class MailboxConnection : public QObject
{
public:
    MailboxConnection(QLocalSocket* socket, Mailbox* mailbox, int idleTimeoutMs,
                      std::function<void(const QString&)> deliver)
        : QObject(mailbox)
        , m_socket(socket)
        , m_mailbox(mailbox)
        , m_deliver(std::move(deliver))
    {
        socket->setParent(this);
        socket->setReadBufferSize(Mailbox::MaxCommandBytes + 1);
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &MailboxConnection::drop);
        m_idle.start(idleTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, &MailboxConnection::read);
        connect(socket, &QLocalSocket::disconnected, this, &MailboxConnection::drop);
        connect(socket, &QLocalSocket::errorOccurred, this, &MailboxConnection::drop);
    }

    void read()
    {
        if (m_done)
            return;
        for (;;) {
            if (m_buffer.contains('\n'))
                break;
            // A snooze request may be longer than any command word.
            const int limit = isSnooze() ? SnoozeRequest::MaxBytes : Mailbox::MaxCommandBytes;
            if (m_buffer.size() > limit) {
                drop(); // too long for any command: garbage
                return;
            }
            if (limit > Mailbox::MaxCommandBytes)
                m_socket->setReadBufferSize(limit + 1);
            if (m_socket->bytesAvailable() <= 0)
                return;
            m_buffer += m_socket->read(limit + 1 - m_buffer.size());
        }
        const qsizetype end = m_buffer.indexOf('\n');
        QPointer<QLocalSocket> socket = m_socket;
        QByteArray reply = kAck;
        if (isSnooze()) {
            const std::optional<SnoozeRequest> request = SnoozeRequest::decode(QByteArrayView(m_buffer).first(end));
            if (!request) {
                drop();
                return;
            }
            m_done = true;
            m_idle.stop();
            reply = m_mailbox->snoozeHandler()(*request) + '\n';
        } else {
            m_done = true;
            m_idle.stop();
            m_deliver(QString::fromLatin1(m_buffer.left(end)));
        }
        if (!socket)
            return;
        // The sender waits for this: it means the command has been handled.
        socket->write(reply);
        socket->flush();
        socket->disconnectFromServer();
        m_idle.start(1000); // in case the sender never lets go
    }

    void drop()
    {
        if (m_dropping)
            return;
        m_dropping = true;
        m_idle.stop();
        m_socket->abort();
        deleteLater();
    }

private:
    bool isSnooze() const
    {
        return m_mailbox->snoozeHandler() && m_buffer.startsWith(SnoozeRequest::prefix());
    }

    QLocalSocket* m_socket;
    Mailbox* m_mailbox;
    std::function<void(const QString&)> m_deliver;
    QTimer m_idle;
    QByteArray m_buffer;
    bool m_done = false;
    bool m_dropping = false;
};

} // namespace

namespace SingleInstance {

bool send(qint64 id, const QString& text, int timeoutMs)
{
    const QString path = mailboxPath(id);
    if (path.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    QByteArray message = text.toLatin1().left(Mailbox::MaxCommandBytes);
    message.replace('\n', ' ');
    socket.write(message + '\n');
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= kAck.size()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.read(kAck.size());
    }
    // Whatever arrived, the receiver may have handled the text before closing.
    if (socket.bytesAvailable() > 0)
        reply += socket.read(kAck.size());
    return reply.startsWith(kAck);
}

} // namespace SingleInstance

Mailbox::Mailbox(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &Mailbox::acceptConnections);
}

Mailbox::~Mailbox()
{
    // The connections go first, while this object is still whole.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

bool Mailbox::listen(qint64 id)
{
    const QString path = SingleInstance::mailboxPath(id);
    if (path.isEmpty())
        return false;
    // Only a copy that died with the same process id can have left this.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool Mailbox::isListening() const
{
    return m_server->isListening();
}

QString Mailbox::errorString() const
{
    return m_server->errorString();
}

QString Mailbox::socketPath() const
{
    return m_server->fullServerName();
}

void Mailbox::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= MaxConnections || !SingleInstance::peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        auto* connection = new MailboxConnection(socket, this, m_idleTimeoutMs,
                                                 [this](const QString& text) { Q_EMIT commandReceived(text); });
        connect(connection, &QObject::destroyed, this, [this] { --m_openConnections; });
        // Bytes that came with the connection raise no readyRead of their own.
        QMetaObject::invokeMethod(connection, [connection] { connection->read(); }, Qt::QueuedConnection);
    }
}

void SendToPrevInstance(const QString& command)
{
    const qint64 id = SingleInstance::idFromRecord(SettingsStore::instance().activeWindowHandle());
    if (id > 0)
        SingleInstance::send(id, command);
}
