#include "ActiveForm.h"

#include "NativeWindow.h"
#include "NotificationArea.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

ActiveForm::ActiveForm(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_onTop(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
{
    Q_ASSERT(window->isWindow());
    setObjectName(QStringLiteral("ActiveForm1"));
    window->installEventFilter(this);
    m_trayWatch.setInterval(1000);
    connect(&m_trayWatch, &QTimer::timeout, this, &ActiveForm::checkNotificationArea);
}

void ActiveForm::setOnTop(bool on)
{
    if (on == m_onTop)
        return;
    m_onTop = on;

    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = m_window->windowHandle()) {
        // QWidget::setWindowFlags() would re-create the native window: hidden,
        // then shown again wherever the window manager likes. Only a hint
        // changes, so the existing native window is told instead (on X11 a
        // _NET_WM_STATE_ABOVE request), and it keeps its place and state.
        m_window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        // No native window yet: the flag is simply used when one is made.
        m_window->setWindowFlags(flags);
    }
}

void ActiveForm::RestoreFromTray()
{
    m_inTray = false;
    hideTrayIcon();
    // The platform window still counts itself minimized and may map the
    // window as it leaves that state: without the iconic hint it is mapped
    // normally, once, and keeps the state the window manager gave it.
    if (QWindow* handle = m_window->windowHandle(); handle && m_window->isHidden()) {
        NativeWindow::clearIconicStartHint(m_window);
        handle->setWindowStates(Qt::WindowNoState);
    }
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool ActiveForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show && m_window->isVisible()) {
        m_inTray = false; // back on screen, whoever showed it
        hideTrayIcon();
        // The show event comes just before the window is mapped. A window
        // shown normally is mapped normally, whatever an earlier minimize
        // left behind.
        if (!m_window->isMinimized())
            NativeWindow::clearIconicStartHint(m_window);
        QMetaObject::invokeMethod(this, &ActiveForm::syncOnTop, Qt::QueuedConnection);
    } else if (event->type() == QEvent::WindowActivate) {
        syncOnTop();
    } else if (event->type() == QEvent::WindowStateChange) {
        if (m_trayOnMinimize && m_window->isMinimized() && m_window->isVisible() && NotificationArea::isAvailable()) {
            // State changes arrive synchronously for setWindowState(), so the
            // window is hidden before that call returns.
            m_inTray = true;
            showTrayIcon();
            m_window->hide();
        } else if (m_inTray && m_window->isHidden() && !m_window->isMinimized()) {
            // The window manager reports the withdrawn window as normal; in the
            // tray it stays minimized, which is how the tray state is told.
            m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
        } else if (!m_window->isMinimized()) {
            syncOnTop(); // restored by the window manager
        }
    }
    return QObject::eventFilter(watched, event);
}

void ActiveForm::syncOnTop()
{
    // A window manager may drop the state on the way out of the minimized or
    // withdrawn state; asking again for what it already has changes nothing.
    if (m_window->isVisible() && !m_window->isMinimized())
        NativeWindow::requestAbove(m_window, m_onTop);
}

void ActiveForm::setTrayMenu(QMenu* menu)
{
    m_trayMenu = menu;
    if (m_trayIcon)
        m_trayIcon->setContextMenu(menu);
}

void ActiveForm::setTrayToolTip(const QString& text)
{
    m_trayToolTip = text;
    if (m_trayIcon)
        m_trayIcon->setToolTip(text);
}

void ActiveForm::removeTrayIcon()
{
    hideTrayIcon();
}

void ActiveForm::checkNotificationArea()
{
    if (!m_inTray || NotificationArea::isAvailable())
        return;
    m_inTray = false;
    hideTrayIcon();
    m_window->showMinimized();
}

void ActiveForm::checkNotificationAreaOn(QTimer* tick)
{
    m_trayWatch.stop();
    m_trayWatchShared = true;
    connect(tick, &QTimer::timeout, this, &ActiveForm::checkNotificationArea);
}

void ActiveForm::showTrayIcon()
{
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(this);
        m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::DoubleClick:
                // The first click of a double click has already brought it back.
                if (m_inTray)
                    RestoreFromTray();
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT TrayMenuRequest();
                break;
            default:
                break;
            }
        });
    }
    m_trayIcon->setIcon(m_window->windowIcon());
    // The caption changes while minimized; the tooltip keeps the name.
    m_trayIcon->setToolTip(m_trayToolTip.isEmpty() ? m_window->windowTitle() : m_trayToolTip);
    // Trays that speak StatusNotifier show this menu themselves and never ask.
    m_trayIcon->setContextMenu(m_trayMenu);
    m_trayIcon->show();
    if (!m_trayWatchShared)
        m_trayWatch.start();
}

void ActiveForm::hideTrayIcon()
{
    m_trayWatch.stop();
    if (m_trayIcon)
        m_trayIcon->hide();
}
