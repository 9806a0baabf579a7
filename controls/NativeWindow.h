#pragma once

#include <QMargins>

class QWidget;

// What a top-level window tells the window manager, and asks of it, where Qt
// leaves a gap. On a platform other than X11 each of these does nothing.
namespace NativeWindow {

// Marks the window to be mapped in the normal state. A minimize leaves the
// iconic start-up hint on the window, and nothing takes it off when the
// window manager restores the window: the next show would map it minimized.
void clearIconicStartHint(QWidget* window);

// The frame the window manager will draw round the window, asked before the
// window is first mapped (it answers within a few milliseconds); empty when
// it cannot tell.
QMargins frameExtentsBeforeMap(QWidget* window);

// Asks the window manager to keep the mapped window above all others, or to
// stop doing so. Asking for what is already so changes nothing.
void requestAbove(QWidget* window, bool above);

} // namespace NativeWindow
