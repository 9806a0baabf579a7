#include "DesktopNotification.h"

#include "ProgramIcon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QVariantMap>

#include <cstdio>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kIconName = QStringLiteral("org.tickwell.Tickwell");

// The notification protocol's "image-data" hint: width, height, rowstride, has alpha,
// bits per sample, channels, RGBA bytes.
struct ImageData {
    QImage image;
};

QDBusArgument& operator<<(QDBusArgument& out, const ImageData& data)
{
    const QImage rgba = data.image.convertToFormat(QImage::Format_RGBA8888);
    out.beginStructure();
    out << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ImageData&)
{
    return in; // only ever sent
}
} // namespace

Q_DECLARE_METATYPE(ImageData)

DesktopNotification::DesktopNotification(QObject* parent)
    : QObject(parent)
{
    qDBusRegisterMetaType<ImageData>();
}

DesktopNotification::~DesktopNotification()
{
    withdraw();
}

QDBusMessage DesktopNotification::notifyMessage(const Content& content, uint replacesId, bool markup)
{
    QString body = content.message;
    if (markup)
        body = body.toHtmlEscaped();
    // A missed alarm's record offers nothing: the popup is answered in its window.
    QStringList actions;
    if (!content.missed) {
        actions << QStringLiteral("default") << QStringLiteral("Show") << QStringLiteral("ok") << QStringLiteral("OK");
        if (content.offerSnooze)
            actions << QStringLiteral("snooze") << QStringLiteral("Snooze");
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(content.missed ? 1 : 2)));
    // The popup sounds itself; a second sound from the server would clash.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), kIconName);
    if (content.missed)
        hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The icon travels with the request: the program may not be installed
    // where the server looks for icons.
    const QPixmap icon = programIconPixmap(48);
    if (!icon.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData { icon.toImage() }));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QString summary = content.missed ? QStringLiteral("Missed alarm") : QStringLiteral("Tickwell Alarm");
    // A ringing alarm stays until answered; a missed one expires as the
    // server likes and stays in its history.
    const int expires = content.missed ? -1 : 0;
    call << QStringLiteral("Tickwell") << replacesId << kIconName << summary << body << actions << hints << expires;
    return call;
}

namespace {
// Without an address, D-Bus would launch a bus of its own for the display,
// which outlives the popup and knows no notification server anyway.
bool sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}
} // namespace

void DesktopNotification::post(const Content& content)
{
    if (!sessionBusNamed()) {
        report(QStringLiteral("no session bus"));
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        report(QStringLiteral("no session bus"));
        return;
    }
    if (!m_connected) {
        // Any sender: naming the service would look up its owner, and wait.
        bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
            SLOT(onActionInvoked(uint, QString)));
        bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onClosed(uint, uint)));
        m_connected = true;
    }
    if (m_knowsCapabilities) {
        send(content);
        return;
    }
    // Whether the body is read as markup decides how it is escaped.
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, CallTimeoutMs), this);
    m_pending = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, content] {
        watcher->deleteLater();
        m_pending = nullptr;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            report(reply.error().message());
            return;
        }
        m_knowsCapabilities = true;
        m_markup = reply.value().contains(QStringLiteral("body-markup"));
        send(content);
    });
}

void DesktopNotification::send(const Content& content)
{
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(notifyMessage(content, m_id, m_markup), CallTimeoutMs), this);
    m_pending = watcher;
    const bool keep = content.missed;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, keep] {
        watcher->deleteLater();
        m_pending = nullptr;
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            report(reply.error().message());
        // A missed alarm's record is left in the server's history.
        else
            m_id = keep ? 0 : reply.value();
    });
}

void DesktopNotification::withdraw()
{
    // Closing right after posting: the answer carries the id to withdraw.
    // Asking for the capabilities leads to a second call, hence two rounds.
    for (int round = 0; round < 2 && m_pending; ++round) {
        QDBusPendingCallWatcher* waited = m_pending;
        waited->waitForFinished();
        if (m_pending == waited)
            break;
    }
    if (m_id == 0)
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kInterface,
        QStringLiteral("CloseNotification"));
    close << m_id;
    m_id = 0;
    // Waited for, briefly: the program may end right after.
    QDBusConnection::sessionBus().call(close, QDBus::Block, CallTimeoutMs);
}

void DesktopNotification::onActionInvoked(uint id, const QString& key)
{
    if (id != 0 && id == m_id)
        Q_EMIT actionInvoked(key);
}

void DesktopNotification::onClosed(uint id, uint)
{
    // Gone from the desktop by the user's hand or the server's: the popup
    // stays, and nothing is left to withdraw.
    if (id != 0 && id == m_id)
        m_id = 0;
}

void DesktopNotification::report(const QString& what)
{
    if (m_reported)
        return;
    m_reported = true;
    std::fprintf(stderr, "klaxor: no desktop notification: %s\n", qPrintable(what));
}
