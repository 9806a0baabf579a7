#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QtGlobal>

class QWidget;

// Colour numbers as the windows are designed with them: &H80000000 plus an
// index names a system colour, anything else is a fixed &H00BBGGRR value.
namespace SystemColour {
constexpr quint32 ActiveTitle = 0x80000002;
constexpr quint32 WindowBackground = 0x80000005;
constexpr quint32 WindowText = 0x80000008;
constexpr quint32 ActiveTitleText = 0x80000009;
constexpr quint32 HighlightBackground = 0x8000000D;
constexpr quint32 HighlightText = 0x8000000E;
constexpr quint32 ButtonFace = 0x8000000F;
constexpr quint32 ButtonShadow = 0x80000010;
constexpr quint32 GrayText = 0x80000011;
constexpr quint32 ButtonText = 0x80000012;
constexpr quint32 InactiveTitleText = 0x80000013;
constexpr quint32 ButtonHighlight = 0x80000014;
constexpr quint32 InfoText = 0x80000017;
constexpr quint32 InfoBackground = 0x80000018;
} // namespace SystemColour

// The colour a colour number stands for: system colours come from the
// palette's active group, fixed values are taken as they are. An unknown
// system colour gives an invalid QColor.
QColor systemColour(quint32 code, const QPalette& palette = QGuiApplication::palette());

// Gives a window the tooltip background and text colours all windows of
// both programs are drawn in.
void useTooltipColours(QWidget* window);
