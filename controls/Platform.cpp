/*
 * Prepares the process around QApplication's creation: on Linux two environment defaults are set
 * before Qt reads them, requireDisplay checks that some window system can be reached, and
 * setPanelName names the program once Qt is running.
 */
#include "Platform.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <QtGlobal>

#include <cstdio>

void preferX11Platform()
{
#if defined(Q_OS_LINUX)
    // Only fills in a platform nobody chose: a QT_QPA_PLATFORM already set, even to wayland, wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
#endif
}

void preferImagesInRequests()
{
#if defined(Q_OS_LINUX)
    // IsSet rather than IsEmpty, so a user who set the variable to any value, even an empty one,
    // keeps it.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
#endif
}

bool displayAvailable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true; // Windows and macOS always have their one window system.
#endif
}

bool requireDisplay(const char* programName)
{
    if (displayAvailable())
        return true;
    std::fprintf(stderr,
                 "%s: no graphical display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                 "Tickwell is a desktop program.\n",
                 programName);
    return false;
}

void setPanelName(const QString& name)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The QWindow is destroyed at the end of this block; only its create(), made before the
        // name changes, matters.
        QWindow first;
        first.create();
    }
    QCoreApplication::setApplicationName(name);
}
