#include "Main.h"

#include "Settings.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QCoreApplication>

namespace modTKW {

frmMain* Main()
{
    EggAlarmSounding = false;
    StopwatchRunning = false;
    OnTopOption = SettingsStore::instance().alwaysOnTop();
    auto* window = new frmMain;
    if (!window->Form_Load()) {
        delete window;
        return nullptr;
    }
    // Ending is left to the event loop, so a handler still running below the
    // close (a tab switch letting events through) returns into live objects.
    QObject::connect(window, &frmMain::unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window->show();
    return window;
}

} // namespace modTKW
