// The popup's connection to the clock's mailbox, over a local socket.
#include "MailboxClient.h"

#include <QLocalSocket>
#include <QObject>

namespace {

// Joins a QLocalSocket to MailboxClient: each socket signal goes to its matching handler, and
// reads, writes and the descriptor pass straight to the socket.
class LocalMailboxClient final : public QObject, public MailboxClient
{
public:
    LocalMailboxClient(QObject* parent, const Handlers& handlers)
        : QObject(parent)
        , m_handlers(handlers)
        , m_socket(new QLocalSocket(this))
    {
        connect(m_socket, &QLocalSocket::connected, this, [this] { m_handlers.connected(); });
        connect(m_socket, &QLocalSocket::readyRead, this, [this] { m_handlers.readyRead(); });
        connect(m_socket, &QLocalSocket::disconnected, this, [this] { m_handlers.disconnected(); });
        connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
            // True only when no mailbox listens at the path (not found or refused). Any other
            // socket error reports false.
            m_handlers.failed(error == QLocalSocket::ServerNotFoundError
                              || error == QLocalSocket::ConnectionRefusedError);
        });
    }

    void connectToMailbox(const QString& path) override { m_socket->connectToServer(path); }
    // Qt gives -1 here while the socket is not connected.
    qintptr socketDescriptor() const override { return m_socket->socketDescriptor(); }
    void write(const QByteArray& data) override { m_socket->write(data); }
    QByteArray read(qint64 maxSize) override { return m_socket->read(maxSize); }
    qint64 bytesAvailable() const override { return m_socket->bytesAvailable(); }

    void close() override
    {
        // Called from the socket's own signals: it goes once they are done.
        m_socket->disconnect(this);
        m_socket->abort();
        deleteLater();
    }

private:
    Handlers m_handlers;
    QLocalSocket* m_socket;
};

}

// The library's exported factory. The client lives under the given parent until its close()
// deletes it.
extern "C" Q_DECL_EXPORT MailboxClient* tkwNewMailboxClient(QObject* parent, const MailboxClient::Handlers& handlers)
{
    return new LocalMailboxClient(parent, handlers);
}
