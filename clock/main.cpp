#include "AppFonts.h"
#include "AppPaths.h"
#include "Main.h"
#include "Platform.h"
#include "frmMain.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    if (!requireDisplay("TKW"))
        return 1;
    preferX11Platform();
    preferImagesInRequests();
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tickwell.Tickwell"));
    // Only the close procedure ends the clock, never a last dialog closing.
    app.setQuitOnLastWindowClosed(false);
    setPanelName(QStringLiteral("Tickwell"));
    AppPaths::init();
    AppFonts::loadBundled();
    const std::unique_ptr<frmMain> window(modTKW::Main());
    if (!window)
        return 0;
    return app.exec();
}
