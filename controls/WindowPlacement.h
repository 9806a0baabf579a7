#pragma once

class QScreen;
class QWidget;

// Centres a top-level window, frame included, on the screen's free area. A
// window not yet shown has no frame of its own to measure, so the frame of
// model (a window of the program that was shown before) stands in for it;
// without one the frame counts as nothing. A null screen means the primary one.
void centreOnScreen(QWidget* window, const QScreen* screen, const QWidget* model = nullptr);
