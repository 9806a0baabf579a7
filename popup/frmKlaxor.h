#pragma once

#include "RingPlan.h"

#include <QDateTime>
#include <QDialog>

class ActiveForm;
class DesktopNotification;
class ButtonPlus;
class QLabel;
class QTimer;
class SnoozeHandOver;

// The alarm popup: the message in a small window above all others, its sound
// played once (or, as the options say, again and again for a while), until OK.
class frmKlaxor : public QDialog
{
    Q_OBJECT
public:
    explicit frmKlaxor(QWidget* parent = nullptr);
    ~frmKlaxor() override;

    // Fills the window from the argument text. False when the text holds no
    // argument: the caller has shown nothing and should end.
    bool Form_Load(const QString& argumentText);
    // The rest of the load for a message (line breaks as line feeds), a
    // sound file (may be empty) and the moment the alarm was due (invalid
    // when the caller did not say).
    void loadAlarm(const QString& message, const QString& soundFile, const QDateTime& due = QDateTime());

    // Breaks the message into lines, shows it and sizes the window around it.
    void WrapAlarmMessage(const QString& message);
    // Starts the sound once and returns at once; true when it started.
    static bool PlayAlarmSound(const QString& path);
    // The loaded alarm's sound starts once the window has been drawn, or
    // this long after loading should it not be drawn (covered, say).
    static constexpr int SoundAtLatestMs = 250;
    // The popup's own rule: no version test, and without a theme query the
    // button keeps the window's colour.
    static void SetButtonColours(QWidget* window);

    // Design values, in twips.
    static constexpr int ClientWidth = 3885;
    static constexpr int DesignClientHeight = 3090;
    static constexpr int LabelLeft = 150;
    static constexpr int LabelTop = 240;
    static constexpr int LabelWidth = 3570;
    static constexpr int LabelHeight = 2370;
    static constexpr int ButtonLeft = 1440;
    static constexpr int ButtonWidth = 975;
    static constexpr int ButtonHeight = 375;
    static constexpr int ButtonGap = 360;
    static constexpr int BottomMargin = 600;
    // Outer height less client height of the window as designed.
    static constexpr int DesignFrame = 2520 + 375 + 600 - 3090;
    // With Snooze offered, the two buttons share the place of OK, centred.
    static constexpr int SnoozeOkLeft = 825;
    static constexpr int SnoozeLeft = 2085;
    static constexpr int StatusGap = 120;

    QLabel* lblAlarmMsg = nullptr;
    ButtonPlus* ARCmdOK = nullptr;
    ActiveForm* ActiveForm1 = nullptr;
    // Only while the option "Snooze" is on.
    ButtonPlus* ARCmdSnooze = nullptr;
    // The one line that says a snooze did not go through; made when needed.
    QLabel* lblSnoozeStatus = nullptr;
    // The line under the message that says the alarm rang unanswered, or
    // was missed; made when needed.
    QLabel* lblRingStatus = nullptr;

    const RingPlan& ringPlan() const { return m_plan; }
    // Ends the ring: the limit has been reached. Public for tests, which
    // do not wait minutes for the timer.
    void ringTimedOut();
    QTimer* ringLimitTimer() const { return m_ringLimit; }
    DesktopNotification* notification() const { return m_notification; }

    QString soundFile() const { return m_soundFile; }

    // Stops the sound and hands the alarm to the clock, due the snooze time
    // from now; the window closes once the clock has it in alarms.dat.
    void ARCmdSnooze_Click();
    // How long a hand-over may take before the popup says it failed.
    void setSnoozeTimeout(int msecs) { m_snoozeTimeoutMs = msecs; }
    static QString snoozeDescription(int minutes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void centreOnScreen();
    void askForAttentionIfRefused();
    void afterFirstFrame();
    void startSound();
    void stopSound();
    void postNotification();
    void notificationAction(const QString& key);
    void showRingStatus(const QString& text);

    void createSnoozeButton(int minutes);
    void placeButtons(int top);
    int buttonTop() const;
    void snoozeFinished(int outcome);
    void showSnoozeStatus(const QString& text);
    // A plain line of the popup's own under the message, made on first use.
    void setStatusLine(QLabel*& label, const char* name, const QString& text, bool wrap = false);

    QString m_soundFile;
    QString m_message;
    QString m_storedMessage;
    QString m_snoozeId;
    int m_snoozeMinutes = 0;
    int m_snoozeTimeoutMs = 0;
    SnoozeHandOver* m_handOver = nullptr;
    bool m_placed = false;
    enum class SoundState { None, Waiting, Started, Cancelled } m_soundState = SoundState::None;
    RingPlan m_plan;
    QDateTime m_ringStarted;
    QTimer* m_ringLimit = nullptr;
    DesktopNotification* m_notification = nullptr;
    bool m_notifyPending = false;
    bool m_firstFrameSeen = false;
};
