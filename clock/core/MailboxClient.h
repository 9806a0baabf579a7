#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// A connection to a running clock's mailbox, for the popup's snooze. The
// local-socket code is in a module: the popup needs it only when an alarm is
// snoozed, and linked in, Qt Network and the libraries under it would be
// loaded with every popup.
class MailboxClient
{
public:
    // Called from the event loop; any of them may call close().
    struct Handlers {
        std::function<void()> connected;
        std::function<void()> readyRead;
        std::function<void()> disconnected;
        // nobodyThere: refused or missing, so no clock listens there. Otherwise
        // a clock that is busy or going away.
        std::function<void(bool nobodyThere)> failed;
    };

    // nullptr when the module cannot be loaded.
    static MailboxClient* open(QObject* parent, const Handlers& handlers);

    virtual void connectToMailbox(const QString& path) = 0;
    virtual qintptr socketDescriptor() const = 0;
    virtual void write(const QByteArray& data) = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Drops the connection; no handler is called after it, and the object
    // goes once control is back in the event loop.
    virtual void close() = 0;

protected:
    ~MailboxClient() = default;
};
