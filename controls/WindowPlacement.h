#pragma once

class QMargins;
class QPoint;
class QRect;
class QSize;
class QScreen;
class QWidget;

// The corner of a top-level window's frame, as its platform window knows it:
// that stays right just after the window is shown again, when the widget's
// own record of the frame is not yet up to date.
QPoint outerCorner(const QWidget* window);

// Puts the corner of a top-level window's frame at the point. Once the window
// exists on the screen this goes through its platform window, which takes the
// point as the frame's corner outright, and happens only when the window is
// elsewhere: a move while the window manager is still framing a new window
// can land a frame's height off.
void moveFrameTo(QWidget* window, const QPoint& corner);

// Where the frame's corner goes for a window of the given inner size and
// frame to stand centred in the area.
QPoint centredFrameCorner(const QSize& inner, const QMargins& frame, const QRect& area);

// Centres a top-level window, frame included, on the screen's free area. A
// window not yet shown has no frame of its own to measure, so the frame of
// model (a window of the program that was shown before) stands in for it;
// without one the frame counts as nothing. A null screen means the primary one.
void centreOnScreen(QWidget* window, const QScreen* screen, const QWidget* model = nullptr);
