#include "frmKlaxor.h"

#include "Accessibility.h"
#include "ActiveForm.h"
#include "AlarmTable.h"
#include "AlarmText.h"
#include "AppFonts.h"
#include "ButtonPlus.h"
#include "Clock.h"
#include "DateSerial.h"
#include "DesktopNotification.h"
#include "MessageBoxes.h"
#include "MessageLabel.h"
#include "OsVersion.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "SnoozeHandOver.h"
#include "SnoozeRequest.h"
#include "Sound.h"
#include "SystemColours.h"
#include "Twips.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {
const QString kNoArgument = QStringLiteral("This program is meant to be run with a command line argument.");
const QString kNotSnoozed = QStringLiteral("The alarm could not be snoozed.");
const QString kListFull = QStringLiteral("Not snoozed: the alarm list is full.");
} // namespace

frmKlaxor::frmKlaxor(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmKlaxor"));
    setWindowTitle(QStringLiteral("Tickwell Alarm !!!"));
    setWindowIcon(programIcon());
    useTooltipColours(this);
    setFixedSize(twips(ClientWidth), twips(DesignClientHeight));
    // An alert: a screen reader reads its message as soon as it opens.
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::AlertMessage);

    lblAlarmMsg = new MessageLabel(QStringLiteral("lblAlarmMsg"), this);
    lblAlarmMsg->setObjectName(QStringLiteral("lblAlarmMsg"));
    lblAlarmMsg->setFont(AppFonts::tahoma(9));
    lblAlarmMsg->setAttribute(Qt::WA_TranslucentBackground);
    lblAlarmMsg->setContentsMargins(0, 0, 0, 0);

    ARCmdOK = new ButtonPlus(QStringLiteral("OK"), this);
    ARCmdOK->setObjectName(QStringLiteral("ARCmdOK"));
    ARCmdOK->setFont(AppFonts::msSansSerif(8.25));
    ARCmdOK->setGeometry(twipsRect(ButtonLeft, 2520, ButtonWidth, ButtonHeight));
    ARCmdOK->setDefault(true);
    ARCmdOK->setAutoDefault(true);
    connect(ARCmdOK, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(lblAlarmMsg, ARCmdOK);

    ActiveForm1 = new ActiveForm(this);
}

frmKlaxor::~frmKlaxor() = default;

bool frmKlaxor::Form_Load(const QString& argumentText)
{
    // 1.
    ARCmdOK->setBackColor(systemColour(SystemColour::InfoBackground));
    // 2.
    QStringList arguments;
    const int count = AlarmText::ParseCommandLine(argumentText, arguments);
    if (count == 0) {
        MessageBoxes::instance().inform(nullptr, QStringLiteral("Klaxor"), kNoArgument);
        return false;
    }
    // 3-4.
    loadAlarm(AlarmText::messageFromArgument(arguments[1]), AlarmText::soundFromArguments(arguments),
              AlarmText::dueFromArguments(arguments));
    return true;
}

void frmKlaxor::loadAlarm(const QString& message, const QString& soundFile, const QDateTime& due)
{
    m_soundFile = soundFile;
    // Read at each opening, like every other option; without it the window
    // is the plain one with OK alone.
    const SettingsStore& store = SettingsStore::instance();
    if (store.snooze() && !ARCmdSnooze)
        createSnoozeButton(store.snoozeMinutes());
    const QDateTime now = Clock::instance().now();
    m_plan = RingPlan::make(store, due, now);
    m_notifyPending = store.notify();
    m_message = message;
    // The alarm as the file holds it, for the clock to store again.
    m_storedMessage = message;
    m_storedMessage.replace(QStringLiteral("\r\n"), StoredLineBreak);
    m_storedMessage.replace(QLatin1Char('\n'), StoredLineBreak);
    m_storedMessage.replace(QLatin1Char('\r'), StoredLineBreak);
    // 5. Measuring is done with the label's own font, which it has from the start.
    // 6.
    lblAlarmMsg->setGeometry(twipsRect(LabelLeft, LabelTop, LabelWidth, LabelHeight));
    // 7. Stays on for the window's whole life, whatever the clock's option says.
    ActiveForm1->setOnTop(true);
    // 8.
    WrapAlarmMessage(message);
    // 9. Loading the sound library takes longer than the window's own start:
    // started first, the sound would keep the alarm off the screen that long.
    // Opened after its ring would have ended, the alarm stays silent.
    if (m_plan.kind == RingPlan::Kind::Missed) {
        showRingStatus(RingText::missed(due));
    } else if (!m_soundFile.isEmpty() && m_soundState == SoundState::None) {
        m_soundState = SoundState::Waiting;
    }
    if (m_plan.kind == RingPlan::Kind::Ring && !m_ringLimit) {
        // Counted from now, on the monotonic clock: setting the wall clock
        // neither cuts the ring short nor makes it ring for ever.
        m_ringStarted = now;
        m_ringLimit = new QTimer(this);
        m_ringLimit->setSingleShot(true);
        m_ringLimit->setTimerType(Qt::CoarseTimer);
        connect(m_ringLimit, &QTimer::timeout, this, &frmKlaxor::ringTimedOut);
        m_ringLimit->start(int(m_plan.ringMsecs)); // an hour at most
    }
    if (m_soundState == SoundState::Waiting || m_notifyPending)
        QTimer::singleShot(SoundAtLatestMs, this, &frmKlaxor::afterFirstFrame);
    // 10.
    SetButtonColours(this);
    ARCmdOK->setFocus();
}

void frmKlaxor::WrapAlarmMessage(const QString& message)
{
    const QFontMetrics metrics(lblAlarmMsg->font());
    const QString text = AlarmText::wrap(message, metrics, twips(LabelWidth));
    lblAlarmMsg->setText(text);
    // Read as written, not as the lines it was broken into.
    lblAlarmMsg->setAccessibleName(message);
    // The height its lines need as drawn, so no descender is cut.
    lblAlarmMsg->adjustSize();
    lblAlarmMsg->move(twips(LabelLeft), twips(LabelTop));
    placeButtons(buttonTop());
}

int frmKlaxor::buttonTop() const
{
    int below = lblAlarmMsg->y() + lblAlarmMsg->height();
    if (lblRingStatus && !lblRingStatus->isHidden())
        below = lblRingStatus->y() + lblRingStatus->height();
    return below + twips(ButtonGap);
}

void frmKlaxor::createSnoozeButton(int minutes)
{
    m_snoozeMinutes = minutes;
    ARCmdSnooze = new ButtonPlus(QStringLiteral("&Snooze"), this);
    ARCmdSnooze->setObjectName(QStringLiteral("ARCmdSnooze"));
    ARCmdSnooze->setFont(ARCmdOK->font());
    ARCmdSnooze->setGeometry(twipsRect(SnoozeLeft, 2520, ButtonWidth, ButtonHeight));
    ARCmdSnooze->setBackColor(systemColour(SystemColour::InfoBackground));
    ARCmdSnooze->setAccessibleName(QStringLiteral("Snooze"));
    ARCmdSnooze->setAccessibleDescription(snoozeDescription(minutes));
    ARCmdSnooze->setToolTip(snoozeDescription(minutes));
    ARCmdOK->move(twips(SnoozeOkLeft), ARCmdOK->y());
    setTabOrder(ARCmdOK, ARCmdSnooze);
    connect(ARCmdSnooze, &QPushButton::clicked, this, &frmKlaxor::ARCmdSnooze_Click);
    ARCmdSnooze->installEventFilter(this);
    m_handOver = new SnoozeHandOver(this);
    connect(m_handOver, &SnoozeHandOver::finished, this,
            [this](SnoozeHandOver::Outcome outcome) { snoozeFinished(int(outcome)); });
}

QString frmKlaxor::snoozeDescription(int minutes)
{
    return minutes == 1 ? QStringLiteral("Brings this alarm back in 1 minute.")
                        : QStringLiteral("Brings this alarm back in %1 minutes.").arg(minutes);
}

void frmKlaxor::placeButtons(int top)
{
    ARCmdOK->move(ARCmdOK->x(), top);
    int bottom = top + twips(ButtonHeight);
    if (ARCmdSnooze)
        ARCmdSnooze->move(ARCmdSnooze->x(), top);
    if (lblSnoozeStatus && lblSnoozeStatus->isVisible()) {
        lblSnoozeStatus->move(twips(LabelLeft), bottom + twips(StatusGap));
        bottom = lblSnoozeStatus->y() + lblSnoozeStatus->height();
    }
    // The window manager draws the frame; the client keeps the designed
    // distance below the buttons (and the line under them).
    setFixedSize(width(), bottom + twips(BottomMargin - DesignFrame));
}

void frmKlaxor::ARCmdSnooze_Click()
{
    if (!ARCmdSnooze || m_handOver->isBusy())
        return;
    // The sound stops at the press, whatever the clock answers: the alarm
    // has been answered, so its ring is over too.
    stopSound();
    if (m_ringLimit)
        m_ringLimit->stop();
    // One id for every try of this popup, so an answer lost on the way and
    // a second press never make two alarms.
    if (m_snoozeId.isEmpty())
        m_snoozeId = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid())
                         .arg(QDateTime::currentMSecsSinceEpoch());
    const double due = DateSerial::fromNow(Clock::instance().now(), qint64(m_snoozeMinutes) * 60);
    const QByteArray line = SnoozeRequest{m_snoozeId, due, m_storedMessage, m_soundFile}.encode();
    if (line.isEmpty()) {
        showSnoozeStatus(kNotSnoozed);
        return;
    }
    ARCmdSnooze->setEnabled(false);
    m_handOver->start(line, m_snoozeTimeoutMs > 0 ? m_snoozeTimeoutMs : SnoozeHandOver::DefaultTimeoutMs);
}

bool frmKlaxor::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+S snoozes at once: a button's own mnemonic first shows a 100 ms
    // press, while the sound goes on.
    if (watched == ARCmdSnooze && event->type() == QEvent::Shortcut && ARCmdSnooze->isEnabled()) {
        ARCmdSnooze->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmKlaxor::snoozeFinished(int outcome)
{
    ARCmdSnooze->setEnabled(true);
    switch (SnoozeHandOver::Outcome(outcome)) {
    case SnoozeHandOver::Outcome::Taken:
        accept();
        return;
    case SnoozeHandOver::Outcome::Full:
        showSnoozeStatus(kListFull);
        return;
    case SnoozeHandOver::Outcome::Failed:
        showSnoozeStatus(kNotSnoozed);
        return;
    }
}

void frmKlaxor::setStatusLine(QLabel*& label, const char* name, const QString& text, bool wrap)
{
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(lblAlarmMsg->font());
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setWordWrap(wrap);
    }
    label->setText(text);
    label->setAccessibleName(text);
    label->setFixedWidth(twips(LabelWidth));
    label->adjustSize();
}

void frmKlaxor::showSnoozeStatus(const QString& text)
{
    setStatusLine(lblSnoozeStatus, "lblSnoozeStatus", text);
    lblSnoozeStatus->show();
    ARCmdSnooze->setAccessibleDescription(text);
    placeButtons(ARCmdOK->y());
    // OK is still there to end the popup.
    ARCmdOK->setFocus();
}

bool frmKlaxor::PlayAlarmSound(const QString& path)
{
    if (path.isEmpty())
        return false;
    return SoundPlayer::instance().play(path);
}

void frmKlaxor::SetButtonColours(QWidget* window)
{
    if (!window)
        return;
    const auto buttons = window->findChildren<ButtonPlus*>();
    for (ButtonPlus* button : buttons) {
        const SystemInfo& system = SystemInfo::instance();
        if (system.canQueryTheme() && !system.isThemeActive())
            button->setBackColor(systemColour(SystemColour::ButtonFace));
    }
}

void frmKlaxor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    centreOnScreen();
    raise();
    activateWindow();
    // A window manager that prevents focus stealing leaves us on top but
    // inactive: then ask for attention instead.
    QTimer::singleShot(400, this, &frmKlaxor::askForAttentionIfRefused);
}

void frmKlaxor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Queued, so the frame is on the screen before the sound library loads
    // and before the bus is asked for anything.
    if (!m_firstFrameSeen && (m_soundState == SoundState::Waiting || m_notifyPending))
        QTimer::singleShot(0, this, &frmKlaxor::afterFirstFrame);
}

void frmKlaxor::afterFirstFrame()
{
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    startSound();
    // After the sound: the notification must never hold it back.
    if (m_notifyPending)
        QTimer::singleShot(0, this, &frmKlaxor::postNotification);
}

void frmKlaxor::startSound()
{
    if (m_soundState != SoundState::Waiting)
        return;
    m_soundState = SoundState::Started;
    if (m_plan.kind == RingPlan::Kind::Once && m_plan.fadeInMsecs == 0) {
        PlayAlarmSound(m_soundFile);
        return;
    }
    SoundPlayer::Ringing ringing;
    ringing.repeat = m_plan.kind == RingPlan::Kind::Ring;
    ringing.fadeInMsecs = m_plan.fadeInMsecs;
    SoundPlayer::instance().play(m_soundFile, ringing);
}

void frmKlaxor::ringTimedOut()
{
    if (m_ringLimit)
        m_ringLimit->stop();
    stopSound();
    showRingStatus(RingText::notAnswered(m_ringStarted, Clock::instance().now()));
    if (m_notification)
        m_notification->post({m_message, false, true});
}

void frmKlaxor::showRingStatus(const QString& text)
{
    setStatusLine(lblRingStatus, "lblRingStatus", text, true);
    lblRingStatus->move(twips(LabelLeft), lblAlarmMsg->y() + lblAlarmMsg->height() + twips(StatusGap));
    lblRingStatus->show();
    // Read with the alert, after the message.
    setAccessibleDescription(text);
    placeButtons(buttonTop());
}

void frmKlaxor::postNotification()
{
    m_notifyPending = false;
    if (!m_notification) {
        m_notification = new DesktopNotification(this);
        connect(m_notification, &DesktopNotification::actionInvoked, this, &frmKlaxor::notificationAction);
    }
    const bool missed = m_plan.kind == RingPlan::Kind::Missed || (lblRingStatus && !lblRingStatus->isHidden());
    m_notification->post({m_message, ARCmdSnooze != nullptr, missed});
}

void frmKlaxor::notificationAction(const QString& key)
{
    if (key == QLatin1String("ok")) {
        ARCmdOK->click();
    } else if (key == QLatin1String("snooze")) {
        if (ARCmdSnooze && ARCmdSnooze->isEnabled())
            ARCmdSnooze_Click();
    } else if (key == QLatin1String("default")) {
        showNormal();
        raise();
        activateWindow();
    }
}

void frmKlaxor::stopSound()
{
    // One not started yet never starts: the alarm was answered first.
    if (m_soundState == SoundState::Waiting)
        m_soundState = SoundState::Cancelled;
    SoundPlayer::instance().stop();
}

void frmKlaxor::askForAttentionIfRefused()
{
    if (isVisible() && !isActiveWindow())
        QApplication::alert(this);
}

void frmKlaxor::centreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void frmKlaxor::done(int result)
{
    // The sound belongs to the alarm on the screen; it ends with it, and so
    // does its notification.
    stopSound();
    if (m_ringLimit)
        m_ringLimit->stop();
    QDialog::done(result);
    if (m_notification)
        m_notification->withdraw();
}
