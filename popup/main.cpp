#include "AlarmText.h"
#include "AppFonts.h"
#include "Platform.h"
#include "frmKlaxor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The arguments are the alarm's words, never options for Qt: a message
    // such as "-display tv" or "-style=bold" must neither be taken out of the
    // text nor change how the window opens. So Qt sees the program name only.
    const QString argumentText = AlarmText::argumentText(argc, argv);
    int qtArgc = argc > 0 ? 1 : 0;
    if (!requireDisplay("klaxor"))
        return 1;
    preferX11Platform();
    QApplication app(qtArgc, argv);
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tickwell.Tickwell"));
    QApplication::setApplicationName(QStringLiteral("Klaxor"));
    AppFonts::loadBundled();

    frmKlaxor window;
    if (!window.Form_Load(argumentText))
        return 0;
    window.show();
    return window.exec() >= 0 ? 0 : 1;
}
