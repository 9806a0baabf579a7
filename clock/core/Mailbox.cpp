#include "Mailbox.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kAck = QByteArrayLiteral("OK\n");

std::optional<sockaddr_un> socketAddress(const QByteArray& file)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (file.isEmpty() || size_t(file.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    return address;
}

// Closes the descriptor when it goes out of scope.
class SocketHandle
{
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {
    }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Waits until the socket is ready for the events or has failed; false when
// the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry {fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// One caller of the mailbox: collects at most a few dozen bytes (a snooze
// request: a few kilobytes) up to a line feed, then hands the text on.
// Deletes itself, closing its socket, when done.
class MailboxConnection : public QObject
{
public:
    MailboxConnection(int fd, Mailbox* mailbox, int idleTimeoutMs, std::function<void(const QString&)> deliver)
        : QObject(mailbox)
        , m_fd(fd)
        , m_mailbox(mailbox)
        , m_deliver(std::move(deliver))
        , m_readable(fd, QSocketNotifier::Read)
    {
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &MailboxConnection::drop);
        m_idle.start(idleTimeoutMs);
        connect(&m_readable, &QSocketNotifier::activated, this, &MailboxConnection::read);
    }

    ~MailboxConnection() override
    {
        m_readable.setEnabled(false);
        ::close(m_fd);
    }

    void read()
    {
        if (m_done || m_dropping)
            return;
        while (!m_buffer.contains('\n')) {
            // A snooze request may be longer than any command word.
            const int limit = isSnooze() ? SnoozeRequest::MaxBytes : Mailbox::MaxCommandBytes;
            if (m_buffer.size() > limit) {
                drop(); // too long for any command: garbage
                return;
            }
            char chunk[1024];
            const size_t wanted = size_t(qMin<qsizetype>(sizeof chunk, limit + 1 - m_buffer.size()));
            const ssize_t got = ::recv(m_fd, chunk, wanted, 0);
            if (got > 0) {
                m_buffer.append(chunk, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            drop(); // the caller hung up or the socket failed before a whole line
            return;
        }
        const qsizetype end = m_buffer.indexOf('\n');
        // Whatever follows the line is never read; unheard, it would wake
        // the event loop over and over while a handler runs one.
        m_readable.setEnabled(false);
        // The handlers may run an event loop, in which this mailbox can go.
        const QPointer<MailboxConnection> self(this);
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
        if (!self)
            return;
        // The sender waits for this: it means the command has been handled.
        // What is sent is still read by the sender after the close.
        (void)::send(m_fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        drop();
    }

    void drop()
    {
        if (m_dropping)
            return;
        m_dropping = true;
        m_idle.stop();
        m_readable.setEnabled(false);
        ::shutdown(m_fd, SHUT_RDWR);
        deleteLater();
    }

private:
    bool isSnooze() const
    {
        return m_mailbox->snoozeHandler() && m_buffer.startsWith(SnoozeRequest::prefix());
    }

    int m_fd;
    Mailbox* m_mailbox;
    std::function<void(const QString&)> m_deliver;
    QSocketNotifier m_readable;
    QTimer m_idle;
    QByteArray m_buffer;
    bool m_done = false;
    bool m_dropping = false;
};

} // namespace

namespace SingleInstance {

bool send(qint64 id, const QString& text, int timeoutMs, const QString& programFile)
{
    const std::optional<sockaddr_un> address = socketAddress(QFile::encodeName(mailboxPath(id, programFile)));
    if (!address)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int fd = socket.get();
    if (fd < 0)
        return false;
    // A receiver with a full queue of callers is tried again until the
    // deadline; nothing listening ends the call at once.
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        const qint64 left = deadline.remainingTime();
        ::poll(nullptr, 0, left < 0 ? 10 : int(qMin<qint64>(10, left)));
    }
    QByteArray message = text.toLatin1().left(Mailbox::MaxCommandBytes);
    message.replace('\n', ' ');
    message += '\n';
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    // Whatever arrived, the receiver may have handled the text before closing.
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= kAck.size()) {
        char chunk[8];
        const ssize_t n = ::recv(fd, chunk, size_t(kAck.size()), 0);
        if (n > 0)
            reply.append(chunk, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLIN, deadline))
            continue;
        else
            break;
    }
    return reply.startsWith(kAck);
}

} // namespace SingleInstance

Mailbox::Mailbox(QObject* parent)
    : QObject(parent)
{
}

Mailbox::~Mailbox()
{
    // The connections go first, while this object is still whole.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
    close();
}

bool Mailbox::listen(qint64 id, const QString& programFile)
{
    if (m_socket >= 0) {
        m_error = QStringLiteral("the mailbox is open already");
        return false;
    }
    const QString path = SingleInstance::mailboxPath(id, programFile);
    if (path.isEmpty()) {
        m_error = QStringLiteral("there is no safe runtime folder for the mailbox");
        return false;
    }
    // Made under a name of its own and renamed into place once only its
    // owner may use it. The rename replaces a socket left by a copy that
    // died with the same process id, the only one that can have left it.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray unfinished = file + ".new";
    const std::optional<sockaddr_un> address = socketAddress(unfinished);
    if (!address) {
        m_error = QStringLiteral("the mailbox's name is too long: %1").arg(path);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = QStringLiteral("no socket for the mailbox: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::unlink(unfinished.constData());
    const char* step = "bind";
    bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    if (made) {
        step = "chmod";
        made = ::chmod(unfinished.constData(), S_IRUSR | S_IWUSR) == 0;
    }
    if (made) {
        step = "listen";
        made = ::listen(fd, 50) == 0;
    }
    if (made) {
        step = "rename";
        made = ::rename(unfinished.constData(), file.constData()) == 0;
    }
    if (!made) {
        const int error = errno;
        ::close(fd);
        ::unlink(unfinished.constData());
        m_error = QStringLiteral("%1 %2: %3")
                      .arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    m_socket = fd;
    m_path = path;
    m_error.clear();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Mailbox::acceptConnections);
    return true;
}

void Mailbox::close()
{
    if (m_socket < 0)
        return;
    delete m_notifier;
    ::close(m_socket);
    m_socket = -1;
    QFile::remove(m_path);
    m_path.clear();
}

bool Mailbox::isListening() const
{
    return m_socket >= 0;
}

QString Mailbox::errorString() const
{
    return m_error;
}

QString Mailbox::socketPath() const
{
    return m_path;
}

void Mailbox::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // all taken; on any other failure the next notice tries again
        }
        if (m_openConnections >= MaxConnections || !SingleInstance::peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        ++m_openConnections;
        auto* connection = new MailboxConnection(fd, this, m_idleTimeoutMs,
                                                 [this](const QString& text) { Q_EMIT commandReceived(text); });
        connect(connection, &QObject::destroyed, this, [this] { --m_openConnections; });
    }
}

void SendToPrevInstance(const QString& command, const QString& programFile)
{
    // The record of this program file only: a copy in another folder keeps
    // its own, and its mailbox would not answer under this one's key anyway.
    const qint64 id = SingleInstance::recordedId(programFile);
    if (id > 0)
        SingleInstance::send(id, command, SingleInstance::SendTimeoutMs, programFile);
}
