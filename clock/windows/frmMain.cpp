#include "frmMain.h"

#include "ARButton.h"
#include "Accessibility.h"
#include "ActiveForm.h"
#include "AppPaths.h"
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "Clock.h"
#include "ElapsedCounter.h"
#include "Formats.h"
#include "HandCursor.h"
#include "ListAlarms.h"
#include "NativeWindow.h"
#include "OsVersion.h"
#include "ProgramIcon.h"
#include "Promotion.h"
#include "Settings.h"
#include "Mailbox.h"
#include "SystemColours.h"
#include "TabStrip.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "modTKW.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace {
const QString kTitle = QStringLiteral("Tickwell");
constexpr int kTickMsecs = 1000;
// How far past the turn of the second a tick is aimed, so that timer
// rounding never lands it just before the second turns.
constexpr int kTickLeadMsecs = 3;
} // namespace

int frmMain::msecsToNextSecond()
{
    return kTickMsecs - Clock::instance().msecsIntoSecond() + kTickLeadMsecs;
}

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);
    setWindowIcon(programIcon());
    setFixedSize(twips(ClientWidthTwips), twips(ExpandedHeightTwips - FrameTwips));
    useTooltipColours(this);
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::Window);

    createControls();
    connectButtonRow();
    setUpTray();

    Timer1.setInterval(kTickMsecs);
    Timer1.setTimerType(Qt::PreciseTimer);
    tmrShowUpButton.setInterval(1000);
    tmrEgg.setInterval(1000);
    tmrSWTicker.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    wireStopwatch();
    wireEggTimer();
}

frmMain::~frmMain() = default;

std::array<frmMain::TabPlace, 4> frmMain::tabLayout()
{
    std::array<TabPlace, 4> tabs{};
    for (int i = 0; i < 4; ++i)
        tabs[i] = {i * 964 + 75, 0, 949};
    tabs[0].left -= 7;
    tabs[0].width += 15;
    tabs[1].left += 4;
    for (TabPlace& t : tabs) {
        t.left -= 45;
        t.top += 30;
    }
    return tabs;
}

void frmMain::layoutTabs()
{
    const auto tabs = tabLayout();
    for (int i = 0; i < 4; ++i)
        ARCmdTabs[i]->setGeometry(twipsRect(tabs[i].left, tabs[i].top, tabs[i].width, 330));
}

bool frmMain::Form_Load()
{
    // 1. The promotional sentence, by the seconds of the moment.
    lblPitch->setText(Promotion::Pitches.at(Clock::instance().now().time().second() % 3));
    // 2. Second start: wake the running copy and end without a window.
    if (handOverToRunningCopy())
        return false;
    // 3.
    recordMailbox();
    // 4.
    ActiveForm1->setOnTop(modTKW::OnTopOption);
    // 5.
    layoutTabs();
    // 6.
    cboHours->setCurrentIndex(0);
    cboMinutes->setCurrentIndex(0);
    cboSeconds->setCurrentIndex(0);
    // 7.
    modTKW::ClockTickBusy = false;
    // 8.
    showCurrentTimeAndDate();
    // 9.
    setWindowTitle(kTitle);
    // 10. Panels were given the tooltip background and no border when created.
    // 11.
    ARCmdTabs_Click(0);
    // 12.
    m_elapsedCounter = std::make_unique<ElapsedCounter>();
    // 13.
    const QCursor hand = loadHandCursor(AppPaths::programFolder());
    lblMainURL->setCursor(hand);
    lblTellAFriend->setCursor(hand);
    // 14.
    SetButtonColours(this);
    // 15. The countdown runs from load unless the window starts collapsed.
    tmrShowUpButton.start();
    StartCollapsed();
    // 16.
    ArrangeButtonRow();

    Timer1.start();
    keepTimer1InPhase();
    return true;
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The tick leaves a hidden window alone: what it shows catches up here,
    // not up to a second later.
    showTickDisplay();
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    // Centred at the first showing, frame and all: the window manager is
    // asked for the frame it will draw, as the window is not framed yet. The
    // inner corner is given, which the window manager takes as it is for a
    // window made without a place of its own.
    if (const QScreen* screen = this->screen()) {
        const QMargins frame = NativeWindow::frameExtentsBeforeMap(this);
        const QPoint corner = centredFrameCorner(size(), frame, screen->availableGeometry());
        windowHandle()->setPosition(corner + QPoint(frame.left(), frame.top()));
    }
    // The first activation must not wait for the window manager to hand us
    // the focus: it may never do so, and past-due alarms would never load.
    QMetaObject::invokeMethod(this, &frmMain::Form_Activate, Qt::QueuedConnection);
}

void frmMain::Form_Activate()
{
    if (m_unloaded)
        return;
    modTKW::LoadAlarms();
    m_alarmsLoaded = true;
    ListAlarms(lstAlarms);
}

int frmMain::execOwnDialog(QDialog& dialog)
{
    hide();
    const int result = dialog.exec();
    if (m_unloaded)
        return result;
    show();
    Form_Activate();
    return result;
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Form_Resize: the clock tick writes the time into the title while
    // minimized; the product name comes back with the normal state.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        setWindowTitle(kTitle);
}

void frmMain::showCurrentTimeAndDate()
{
    const QDateTime now = Clock::instance().now();
    lblCurrentTime->setText(Formats::longTime(now.time()));
    lblCurrentDate->setText(Formats::shortDate(Clock::instance().today()));
}

void frmMain::keepTimer1InPhase()
{
    // One tick just after each second turns: it starts an alarm's popup at
    // the top of its second, and the display turns over with the second, so
    // a tick in between would find nothing new. Timers run on the monotonic
    // clock, while the wall clock is set, slewed and stopped by suspend apart
    // from it, so every tick aims the next one afresh.
    if (Timer1.isActive())
        Timer1.start(msecsToNextSecond());
}

void frmMain::Timer1_Timer()
{
    keepTimer1InPhase();
    if (modTKW::ClockTickBusy)
        return;
    modTKW::ClockTickBusy = true;
    // At midnight "Tomorrow" in the tray's tooltip becomes "Today".
    if (m_alarmsLoaded && Clock::instance().today() != m_trayToolTipDay)
        showNextAlarmInTray();
    // Hidden (in the tray, or while one of our dialogs is open) nobody sees
    // the labels or the caption: only the alarms are looked at, and showing
    // the window brings the display up to date.
    if (isVisible())
        showTickDisplay();
    // 3-4.
    ScanAlarms();
    modTKW::ClockTickBusy = false;
}

void frmMain::showTickDisplay()
{
    const bool minimized = windowState() & Qt::WindowMinimized;
    const Clock& clock = Clock::instance();
    auto minimizedCaption = [&] {
        setWindowTitle(QLatin1Char(' ') + Formats::monthDay(clock.today()) + QLatin1String("  ")
                       + Formats::longTime(clock.now().time()));
    };
    auto normalDisplay = [&] {
        showCurrentTimeAndDate();
        setWindowTitle(kTitle);
    };
    switch (modTKW::CurrentTab) {
    case 1:
    case 2:
        minimized ? minimizedCaption() : normalDisplay();
        break;
    case 3:
        if (modTKW::StopwatchRunning)
            break;
        if (minimized)
            setWindowTitle(QLatin1Char(' ') + Formats::mediumDate(clock.today()) + QLatin1String(" - ")
                           + Formats::longTime(clock.now().time()));
        else
            normalDisplay();
        break;
    case 4:
        if (minimized && !tmrEgg.isActive())
            minimizedCaption();
        break;
    default:
        break;
    }
}

void frmMain::ShowTabSelected(ARButton* tab)
{
    tab->setTextColor(systemColour(SystemColour::ActiveTitleText));
    tab->setBackColor(systemColour(SystemColour::ActiveTitle));
    tab->setHoverTextColor(systemColour(SystemColour::ActiveTitleText));
    tab->setHoverBackColor(systemColour(SystemColour::ActiveTitle));
}

void frmMain::ShowTabUnselected(ARButton* tab)
{
    tab->setTextColor(systemColour(SystemColour::InfoText));
    tab->setBackColor(systemColour(SystemColour::InfoBackground));
    tab->setHoverTextColor(systemColour(0x000000FF));
    tab->setHoverBackColor(systemColour(SystemColour::InactiveTitleText));
}

void frmMain::ARCmdTabs_Click(int index)
{
    if (index < 0 || index > 3)
        return;
    modTKW::CurrentTab = quint8(index + 1);
    for (int p = 1; p <= 4; ++p) {
        Picture1[p]->setVisible(p == index + 1);
        // A clock tick, or even a close, may run here.
        QCoreApplication::processEvents();
        if (m_unloaded)
            return;
    }
    setWindowTitle(kTitle);
    for (int i = 0; i < 4; ++i)
        i == index ? ShowTabSelected(ARCmdTabs[i]) : ShowTabUnselected(ARCmdTabs[i]);
    tabStrip->setCurrentIndex(index);
}

ElapsedCounter& frmMain::elapsedCounter()
{
    if (!m_elapsedCounter) {
        m_elapsedCounter = std::make_unique<ElapsedCounter>();
        if (m_releasedCounterStart)
            m_elapsedCounter->setStart(*m_releasedCounterStart);
    }
    return *m_elapsedCounter;
}

void frmMain::releaseElapsedCounter()
{
    // A refused close keeps the window open: a stopwatch running then goes on
    // counting from where it started.
    if (m_elapsedCounter)
        m_releasedCounterStart = m_elapsedCounter->start();
    m_elapsedCounter.reset();
}

void frmMain::unloadAllWindows()
{
    // Dialogs first go away with the main window; the main window's own
    // unload is a no-op while its close event is already running.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w != this && w->isVisible())
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
    if (!m_inUnloadEvent)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void frmMain::Form_Unload(bool& Cancel)
{
    if (modTKW::EggAlarmSounding)
        Cancel = true;
    if (modTKW::ExitRequest == QLatin1String("DieNow")) {
        releaseElapsedCounter();
        unloadAllWindows();
        return;
    }
    if (!SettingsStore::instance().closeToTray()) {
        releaseElapsedCounter();
        unloadAllWindows();
        return;
    }
    SendToTray();
    Cancel = true;
}

void frmMain::ARCmdQuit_Click()
{
    bool ignored = false;
    Form_Unload(ignored);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    bool cancel = false;
    m_inUnloadEvent = true;
    Form_Unload(cancel);
    m_inUnloadEvent = false;
    if (cancel) {
        // A refused Exit must not leave "DieNow" behind for a later close.
        modTKW::ExitRequest.clear();
        event->ignore();
        return;
    }
    event->accept();
    m_unloaded = true;
    Timer1.stop();
    tmrShowUpButton.stop();
    tmrEgg.stop();
    tmrSWTicker.stop();
    Q_EMIT unloaded();
}
