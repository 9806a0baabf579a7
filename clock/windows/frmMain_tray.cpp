// Window states, the notification-area icon with its menu, and the second
// start that wakes the running copy instead of opening a second window.
#include "frmMain.h"

#include "frmAbout.h"

#include "ActiveForm.h"
#include "Clock.h"
#include "DateSerial.h"
#include "Formats.h"
#include "Settings.h"
#include "Mailbox.h"
#include "MessageBoxes.h"
#include "modTKW.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

namespace {
const QString kNormal = QStringLiteral("Normal");
const QString kMinimized = QStringLiteral("Minimized");
const QString kInTray = QStringLiteral("InTray");
} // namespace

void frmMain::setUpTray()
{
    mnuPopup1 = new QMenu(QStringLiteral("Popup1"), this);
    mnuPopup1->setObjectName(QStringLiteral("mnuPopup1"));
    mnuRestore = mnuPopup1->addAction(QStringLiteral("&Restore"));
    mnuRestore->setObjectName(QStringLiteral("mnuRestore"));
    mnuPopup1->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    mnuAbout = mnuPopup1->addAction(QStringLiteral("&About Moravel..."));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    mnuPopup1->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    mnuClose = mnuPopup1->addAction(QStringLiteral("E&xit"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    connect(mnuRestore, &QAction::triggered, this, &frmMain::mnuRestore_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(mnuClose, &QAction::triggered, this, &frmMain::mnuClose_Click);

    ActiveForm1->setTrayMenu(mnuPopup1);
    ActiveForm1->setTrayToolTip(QStringLiteral("Tickwell"));
    connect(ActiveForm1, &ActiveForm::TrayMenuRequest, this, &frmMain::ActiveForm1_TrayMenuRequest);
    // The clock tick wakes every second anyway.
    ActiveForm1->checkNotificationAreaOn(&Timer1);
    connect(txtCommand, &QLineEdit::textChanged, this, &frmMain::txtCommand_Change);
    // An ended program leaves no icon behind.
    connect(this, &frmMain::unloaded, ActiveForm1, &ActiveForm::removeTrayIcon);
}

QString frmMain::trayToolTipText(const AlarmTable& table, const QDateTime& now)
{
    int next = -1;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (!table.isUsed(i) || table.AlarmOff[i])
            continue;
        if (next < 0 || DateSerial::orderKey(table.AlarmDue[i]) < DateSerial::orderKey(table.AlarmDue[next]))
            next = i;
    }
    const DateSerial::WallClock when = next >= 0 ? DateSerial::toWallClock(table.AlarmDue[next]) : DateSerial::WallClock();
    if (!when.isValid())
        return QStringLiteral("Tickwell");
    const qint64 days = now.date().daysTo(when.date);
    QString day;
    if (days <= 0)
        day = QStringLiteral("Today"); // one past due fires at the next tick
    else if (days == 1)
        day = QStringLiteral("Tomorrow");
    else if (days < 7)
        day = QLocale().dayName(when.date.dayOfWeek());
    else
        day = Formats::shortDate(when.date);
    QString message = table.AlarmMessage[next];
    message.replace(StoredLineBreak, QLatin1String(" "));
    message = message.simplified();
    // A tray shows a line or two; the whole message is in the list.
    constexpr int limit = 40;
    if (message.size() > limit) {
        int cut = limit;
        if (message.at(cut - 1).isHighSurrogate())
            --cut;
        message = message.left(cut).trimmed() + QChar(0x2026);
    }
    return QStringLiteral("Next alarm: ") + day + QLatin1Char(' ') + Formats::longTime(when.time)
        + QStringLiteral(", ") + message;
}

void frmMain::showNextAlarmInTray()
{
    const QDateTime now = Clock::instance().now();
    m_trayToolTipDay = now.date();
    ActiveForm1->setTrayToolTip(trayToolTipText(modTKW::Alarms, now));
}

bool frmMain::handOverToRunningCopy()
{
    m_instanceLock = std::make_unique<InstanceLock>(SingleInstance::currentProgramFile());
    switch (m_instanceLock->tryLock()) {
    case InstanceLock::Result::Acquired:
        return false;
    case InstanceLock::Result::HeldByAnother:
        m_instanceLock.reset();
        SendToPrevInstance(QStringLiteral("WakeUp"));
        return true;
    case InstanceLock::Result::Unavailable:
        break;
    }
    // Whether another copy runs cannot be told, and two would each write
    // alarms.dat and each pop up every alarm: this one ends, saying why.
    const QString path = m_instanceLock->fileName();
    m_instanceLock.reset();
    const QString reason = path.isEmpty()
        ? QStringLiteral("There is no private folder for its lock: $XDG_RUNTIME_DIR is not set or not private, "
                         "and none can be made in the cache folder.")
        : QStringLiteral("Its lock file cannot be made: %1").arg(path);
    qWarning("Tickwell: not started, as it cannot tell whether it runs already. %s", qPrintable(reason));
    MessageBoxes::instance().inform(nullptr, QStringLiteral("Tickwell"),
                                    QStringLiteral("Tickwell cannot tell whether it is running already, so it does "
                                                   "not start: two running copies would both change the alarms.\n\n")
                                        + reason,
                                    MessageBoxes::Icon::Warning);
    return true;
}

void frmMain::recordMailbox()
{
    const qint64 id = QCoreApplication::applicationPid();
    m_mailbox = new Mailbox(this);
    m_mailbox->setObjectName(QStringLiteral("mailbox"));
    connect(m_mailbox, &Mailbox::commandReceived, txtCommand, &QLineEdit::setText);
    m_mailbox->setSnoozeHandler([this](const SnoozeRequest& request) { return AddSnoozedAlarm(request); });
    if (!m_mailbox->listen(id))
        qWarning("Tickwell: a second start cannot reach this copy: %s", qPrintable(m_mailbox->errorString()));
    // Written through at once, so a copy started right after finds it: the
    // record of this program file, which the programs read, and the plain
    // one as before.
    const QString handle = QString::number(id);
    SettingsStore::instance().setActiveWindowHandleOf(SingleInstance::programKey(SingleInstance::currentProgramFile()),
                                                      handle);
    SettingsStore::instance().setActiveWindowHandle(handle);
}

QString frmMain::CurrentWindowState() const
{
    if (!(windowState() & Qt::WindowMinimized))
        return kNormal;
    return isVisible() ? kMinimized : kInTray;
}

void frmMain::txtCommand_Change()
{
    // An ended program is not brought back while it winds down.
    if (txtCommand->text() != QLatin1String("WakeUp") || m_unloaded)
        return;
    const QString state = CurrentWindowState();
    if (state == kInTray) {
        ActiveForm1->RestoreFromTray();
    } else {
        if (state == kMinimized)
            setWindowState(windowState() & ~Qt::WindowMinimized);
        showNormal();
        raise();
        activateWindow();
    }
    raiseOwnDialogs();
    txtCommand->clear();
}

void frmMain::raiseOwnDialogs()
{
    // An open dialog of the program stays in front of the main window, the
    // modal one (which holds the input) in front of all.
    QWidget* const modal = QApplication::activeModalWidget();
    QWidget* front = nullptr;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (w != this && w != modal && w->isVisible() && qobject_cast<QDialog*>(w)) {
            w->raise();
            front = w;
        }
    }
    if (modal && modal != this && modal->isVisible()) {
        modal->raise();
        front = modal;
    }
    if (front)
        front->activateWindow();
}

void frmMain::SendToTray()
{
    // 1. From the taskbar the window first comes back, so the minimize below
    //    takes it into the tray rather than leaving it where it is.
    if (windowState() & Qt::WindowMinimized) {
        hide();
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    // 2-4. Only this minimize goes to the tray; the minimize button keeps
    //      using the taskbar.
    ActiveForm1->setTrayOnMinimize(true);
    setWindowState(windowState() | Qt::WindowMinimized);
    ActiveForm1->setTrayOnMinimize(false);
}

void frmMain::ActiveForm1_TrayMenuRequest()
{
    // Some trays have shown the attached menu already.
    if (!mnuPopup1->isVisible())
        mnuPopup1->popup(QCursor::pos());
}

void frmMain::mnuRestore_Click()
{
    ActiveForm1->RestoreFromTray();
}

void frmMain::mnuAbout_Click()
{
    showAboutFromTray();
}

void frmMain::showAboutFromTray()
{
    // Modeless and centred on the screen; the main window stays where it is,
    // in the tray.
    frmAbout::showModeless(this);
}

void frmMain::mnuClose_Click()
{
    modTKW::ExitRequest = QStringLiteral("DieNow");
    bool ignored = false;
    Form_Unload(ignored);
}
