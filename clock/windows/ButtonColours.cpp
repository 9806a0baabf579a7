#include "ButtonColours.h"

#include "ButtonPlus.h"
#include "OsVersion.h"
#include "SystemColours.h"

#include <QWidget>

void SetButtonColours(QWidget* window)
{
    if (!window)
        return;
    const bool xp = GetOSVersion() == QLatin1String("WinXP");
    const QColor face = systemColour(SystemColour::ButtonFace);
    const auto buttons = window->findChildren<ButtonPlus*>();
    for (ButtonPlus* button : buttons) {
        // The theme is asked again for each button, as the windows always did.
        if (xp && SystemInfo::instance().isThemeActive())
            continue;
        button->setBackColor(face);
    }
}
