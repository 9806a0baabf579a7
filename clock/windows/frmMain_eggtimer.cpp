// The egg timer panel: a countdown of up to 23:59:59 by times of day, and
// at zero a ringing that blinks "Time's Up !!!" and beeps twice a second
// until it is silenced or, with "EggLimit", for about 30 seconds.
#include "ARButton.h"
#include "Accessibility.h"
#include "ActiveForm.h"
#include "Beep.h"
#include "ButtonPlus.h"
#include "Clock.h"
#include "Settings.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

void frmMain::wireEggTimer()
{
    tmrEggRing.setObjectName(QStringLiteral("tmrEggRing"));
    tmrEggRing.setInterval(EggTimer::Ringing::StepMsecs);
    tmrEggRing.setTimerType(Qt::PreciseTimer);
    connect(ARCmdStartET, &QAbstractButton::clicked, this, &frmMain::ARCmdStartET_Click);
    connect(ARCmdStopET, &QAbstractButton::clicked, this, &frmMain::ARCmdStopET_Click);
    connect(ARCmdShh, &QAbstractButton::clicked, this, &frmMain::ARCmdShh_Click);
    connect(&tmrEgg, &QTimer::timeout, this, &frmMain::tmrEgg_Timer);
    connect(&tmrEggRing, &QTimer::timeout, this, &frmMain::tmrEggRing_Timer);
}

void frmMain::ARCmdStartET_Click()
{
    if (m_eggState != EggState::Idle)
        return;
    const int d = EggTimer::duration(cboHours->currentText().toInt(), cboMinutes->currentText().toInt(),
                                     cboSeconds->currentText().toInt());
    if (d <= 0)
        return;
    showInPlace(ARCmdStopET, {ARCmdStartET, ARCmdShh});
    lblCountDown->show();
    for (QWidget* w : {static_cast<QWidget*>(lblHr), static_cast<QWidget*>(lblMin), static_cast<QWidget*>(lblSec),
                       static_cast<QWidget*>(cboHours), static_cast<QWidget*>(cboMinutes),
                       static_cast<QWidget*>(cboSeconds)})
        w->hide();
    EggTargetTime = Clock::instance().secondsSinceMidnight() + d;
    lblCountDown->setText(QString());
    m_eggState = EggState::Counting;
    // The remaining time shows at once, not a second later.
    tmrEgg_Timer();
    if (m_eggState == EggState::Counting)
        tmrEgg.start();
}

void frmMain::ARCmdStopET_Click()
{
    showInPlace(ARCmdStartET, {ARCmdStopET, ARCmdShh});
    // Its caption stays as it was.
    lblCountDown->hide();
    // The lists come back with the last duration, for the next "Start".
    for (QWidget* w : {static_cast<QWidget*>(lblHr), static_cast<QWidget*>(lblMin), static_cast<QWidget*>(lblSec),
                       static_cast<QWidget*>(cboHours), static_cast<QWidget*>(cboMinutes),
                       static_cast<QWidget*>(cboSeconds)})
        w->show();
    tmrEgg.stop();
    m_eggState = EggState::Idle;
}

void frmMain::ARCmdShh_Click()
{
    // Takes effect at the end of the cycle in progress.
    if (m_eggState == EggState::Ringing)
        m_eggRinging.silence();
}

void frmMain::tmrEgg_Timer()
{
    QCoreApplication::processEvents();
    // A "Stop" handled just now must not be followed by a ringing.
    if (m_unloaded || m_eggState != EggState::Counting)
        return;
    const int r = EggTimer::remaining(EggTargetTime, Clock::instance().secondsSinceMidnight());
    if (EggTimer::timeUp(r)) {
        eggRingBegin();
        return;
    }
    // A sound output can take a second to settle.
    if (r <= EggTimer::PrepareSoundSecs)
        Beeper::instance().prepare();
    const QString text = EggTimer::remainingText(r);
    lblCountDown->setText(text);
    if ((windowState() & Qt::WindowMinimized) && modTKW::CurrentTab == 4 && isVisible())
        setWindowTitle(QStringLiteral("TKW - ") + text);
}

void frmMain::eggBringToFront()
{
    if (isHidden()) {
        // In the tray, or put away while one of our dialogs is open.
        ActiveForm1->RestoreFromTray();
    } else {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        showNormal();
        raise();
        activateWindow();
    }
    // The window manager may keep the focus where the user is working: then
    // the taskbar asks for attention until the window is looked at.
    QTimer::singleShot(250, this, [this] {
        if (m_eggState == EggState::Ringing && !isActiveWindow())
            QApplication::alert(this);
    });
}

void frmMain::eggLockOut(bool locked)
{
    for (QWidget* w : {static_cast<QWidget*>(ARCmdQuit), static_cast<QWidget*>(ARCmdOptions),
                       static_cast<QWidget*>(cmdAbout), static_cast<QWidget*>(ARCmdHelp)})
        w->setEnabled(!locked);
    for (ARButton* tab : ARCmdTabs)
        tab->setEnabled(!locked);
}

void frmMain::eggRingBegin()
{
    m_eggState = EggState::Ringing;
    eggBringToFront();
    if (modTKW::CurrentTab != 4) {
        ARCmdTabs_Click(3);
        if (m_unloaded)
            return;
    }
    tmrEgg.stop();
    // Stays shown, empty.
    lblCountDown->setText(QString());
    showInPlace(ARCmdShh, {ARCmdStartET, ARCmdStopET});
    // Space silences it at once, whatever had the focus.
    ARCmdShh->setFocus();
    // Once, not at every blink.
    Accessibility::announce(lblEggReady, lblEggReady->text());
    if (!m_eggRinging.silenced()) {
        eggLockOut(true);
        modTKW::EggAlarmSounding = true;
    }
    // Read afresh, so a change in the options counts from the next ringing.
    const bool limited = SettingsStore::instance().eggLimit();
    const EggTimer::Ringing::Action first =
        m_eggRinging.begin(EggTimer::ringStopTime(Clock::instance().now(), limited));
    if (first != EggTimer::Ringing::Action::Finish)
        tmrEggRing.start();
    eggRingAct(first);
}

void frmMain::tmrEggRing_Timer()
{
    if (m_eggState != EggState::Ringing) {
        tmrEggRing.stop();
        return;
    }
    eggRingAct(m_eggRinging.step(Clock::instance().now()));
}

void frmMain::eggRingAct(EggTimer::Ringing::Action action)
{
    switch (action) {
    case EggTimer::Ringing::Action::ShowAndBeep:
        lblEggReady->show();
        Beeper::instance().beep();
        break;
    case EggTimer::Ringing::Action::Hide:
        lblEggReady->hide();
        break;
    case EggTimer::Ringing::Action::Finish:
        eggRingEnd();
        break;
    case EggTimer::Ringing::Action::None:
        break;
    }
}

void frmMain::eggRingEnd()
{
    tmrEggRing.stop();
    lblEggReady->hide();
    eggLockOut(false);
    modTKW::EggAlarmSounding = false;
    ARCmdStopET_Click();
}
