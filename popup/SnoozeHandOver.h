#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class MailboxClient;

// Hands a snoozed alarm to the running clock over its mailbox and waits for
// the clock's answer, without blocking the window. When no clock answers, it
// starts the clock once and keeps asking until the time is up.
class SnoozeHandOver : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Taken,  // the clock has the alarm in alarms.dat
        Full,   // the clock's alarm table has no free slot
        Failed, // not taken: no clock answered in time, or it could not save
    };
    Q_ENUM(Outcome)

    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int RetryMs = 100;

    explicit SnoozeHandOver(QObject* parent = nullptr);
    ~SnoozeHandOver() override;

    // Starts a hand-over of the request line (without its line feed).
    void start(const QByteArray& line, int timeoutMs = DefaultTimeoutMs);
    bool isBusy() const { return m_deadline.isActive(); }

    // The clock program beside this one.
    static QString clockProgram();

Q_SIGNALS:
    void finished(SnoozeHandOver::Outcome outcome);

private:
    void attempt();
    void connected();
    void readReply();
    void lost(bool nobodyThere);
    void dropSocket();
    void finish(Outcome outcome);

    QByteArray m_line;
    QByteArray m_reply;
    MailboxClient* m_socket = nullptr;
    QTimer m_retry;
    QTimer m_deadline;
    bool m_clockStarted = false;
};
