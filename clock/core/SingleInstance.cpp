#include "SingleInstance.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

const QByteArray kAck = QByteArrayLiteral("OK\n");

QString userId()
{
#if defined(Q_OS_UNIX)
    return QString::number(uint(geteuid()));
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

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

bool peerIsSameUser(qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#else
    Q_UNUSED(socketDescriptor);
    return true; // the pipe is created for the current user only
#endif
}

QString runtimeFolder()
{
    // Qt checks the folder is the user's own and closed to others, and makes
    // one in the temporary folder when the session has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        return folder;
#if defined(Q_OS_UNIX)
    // $XDG_RUNTIME_DIR names a folder this user cannot even look at (a
    // session inherited from another user): use the folder Qt falls back to
    // otherwise, on the same terms, so copies started either way still meet.
    const passwd* pw = getpwuid(geteuid());
    const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : userId();
    const QString fallback = QDir::tempPath() + QStringLiteral("/runtime-") + name;
    const QByteArray path = QFile::encodeName(fallback);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077))
        return QString();
    return fallback;
#else
    return QString();
#endif
}

QString lockFilePath(const QString& programFile)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(programFile);
    const QString resolved = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(resolved.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("tickwell-") + userId() + QLatin1Char('-')
                                 + QString::fromLatin1(hash) + QStringLiteral(".lock"));
}

QString mailboxPath(qint64 id)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || id <= 0)
        return QString();
    return QDir(folder).filePath(QStringLiteral("tickwell-mailbox-") + userId() + QLatin1Char('-')
                                 + QString::number(id));
}

qint64 idFromRecord(const QString& record)
{
    qsizetype digits = 0;
    while (digits < record.size() && record.at(digits) >= QLatin1Char('0') && record.at(digits) <= QLatin1Char('9'))
        ++digits;
    if (digits == 0)
        return 0;
    bool ok = false;
    const qint64 id = record.left(digits).toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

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

InstanceLock::InstanceLock(const QString& programFile)
    : m_path(SingleInstance::lockFilePath(programFile))
{
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::currentProgramFile()
{
    return QCoreApplication::applicationFilePath();
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_path.isEmpty())
        return Result::Unavailable;
    if (!m_lock)
        m_lock = std::make_unique<QLockFile>(m_path);
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return Result::Acquired;
    // A lock whose owner is gone is taken over by tryLock(); one that stays
    // is held by a living copy.
    return m_lock->error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
}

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
