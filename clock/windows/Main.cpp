#include "Main.h"

#include "Settings.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Problems with the alarm file are reported from inside the clock tick: the
// box must not hold the tick up, so it is shown and left open.
void showAlarmFileProblem(const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tickwell"), message, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("alarmFileProblem"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace

namespace modTKW {

frmMain* Main()
{
    EggAlarmSounding = false;
    StopwatchRunning = false;
    OnTopOption = SettingsStore::instance().alwaysOnTop();
    alarmFile().setReporter(showAlarmFileProblem);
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
