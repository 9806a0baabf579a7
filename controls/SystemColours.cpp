/*
 * Turns a colour code into a QColor: a code with the top bit clear carries its colour, while one
 * with the top bit set names a system colour read from the given palette's active group, or its
 * disabled group for grey text. useTooltipColours gives a widget the tooltip background and text
 * colours those lookups return.
 */
#include "SystemColours.h"

#include <QWidget>

QColor systemColour(quint32 code, const QPalette& palette)
{
    // For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    if ((code & 0x80000000u) == 0) {
        // &H00BBGGRR: red is the low byte. The top byte (palette flags) carries no colour.
        return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
    }

    // Every listed code reads the active group except GrayText, which reads the disabled text
    // colour.
    QPalette::ColorGroup group = QPalette::Active;
    QPalette::ColorRole role;
    switch (code) {
    case SystemColour::ActiveTitle:
    case SystemColour::HighlightBackground:
        role = QPalette::Highlight;
        break;
    case SystemColour::WindowBackground:
        role = QPalette::Base;
        break;
    case SystemColour::WindowText:
        role = QPalette::Text;
        break;
    case SystemColour::ActiveTitleText:
    case SystemColour::HighlightText:
        role = QPalette::HighlightedText;
        break;
    case SystemColour::ButtonFace:
        role = QPalette::Button;
        break;
    case SystemColour::ButtonShadow:
        role = QPalette::Dark;
        break;
    case SystemColour::GrayText:
        group = QPalette::Disabled;
        role = QPalette::Text;
        break;
    case SystemColour::ButtonText:
        role = QPalette::ButtonText;
        break;
    case SystemColour::InactiveTitleText:
        // A light grey that still differs from the button face, as the
        // inactive caption text does on the desktop it was designed for.
        role = QPalette::Midlight;
        break;
    case SystemColour::ButtonHighlight:
        role = QPalette::Light;
        break;
    case SystemColour::InfoText:
        role = QPalette::ToolTipText;
        break;
    case SystemColour::InfoBackground:
        role = QPalette::ToolTipBase;
        break;
    default:
        // An unlisted system code gives an invalid QColor, which callers can test with isValid().
        return QColor();
    }
    return palette.color(group, role);
}

void useTooltipColours(QWidget* window)
{
    // Makes the widget fill its background with the Window role set below; without it a child
    // widget would show its parent's background instead.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, systemColour(SystemColour::InfoBackground));
    pal.setColor(QPalette::WindowText, systemColour(SystemColour::InfoText));
    window->setPalette(pal);
}
