#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// The popup's entry in the desktop's notifications (the freedesktop.org
// notification service on the session bus). Every call is asynchronous:
// without a server, or with a slow one, nothing waits for it, and the first
// failure goes to standard error once.
class DesktopNotification : public QObject
{
    Q_OBJECT
public:
    struct Content {
        QString message;
        bool offerSnooze = false;
        // The ringing alarm (critical, never expires, with its actions), or
        // the record of one that rang unanswered (normal, kept in history).
        bool missed = false;
    };

    explicit DesktopNotification(QObject* parent = nullptr);
    ~DesktopNotification() override;

    // Posts, or replaces what this object posted before.
    void post(const Content& content);
    // Takes the notification off the desktop, if one is there.
    void withdraw();

    // The Notify call for the content. markup: the server reads the body
    // as markup, so the text is escaped to show as written.
    static QDBusMessage notifyMessage(const Content& content, uint replacesId, bool markup);

    static constexpr int CallTimeoutMs = 2000;

Q_SIGNALS:
    // "default", "ok" or "snooze".
    void actionInvoked(const QString& key);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    void send(const Content& content);
    void report(const QString& what);

    uint m_id = 0;
    bool m_markup = false;
    bool m_knowsCapabilities = false;
    bool m_reported = false;
    bool m_connected = false;
    QDBusPendingCallWatcher* m_pending = nullptr;
};
