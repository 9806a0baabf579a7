/*
 * Places top-level windows by the outer corner of their frame rather than by the widget's inner
 * geometry. outerCorner and moveFrameTo go through the platform window when one exists, and fall
 * back on the widget's frame geometry and move() otherwise. centreOnScreen takes the frame margins
 * from the window, or from the model when the window shows none yet. It hands them, with the inner
 * size, to centredFrameCorner, whose point it passes to move().
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The gap on each side between frame and inner geometry; before the window is framed both
// rectangles are equal and every margin is zero.
QMargins frameMargins(const QWidget* w)
{
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

QPoint outerCorner(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle())
        return handle->framePosition();
    return window->frameGeometry().topLeft();
}

void moveFrameTo(QWidget* window, const QPoint& corner)
{
    QWindow* handle = window->windowHandle();
    if (!handle) {
        window->move(corner);
        return;
    }
    if (handle->framePosition() != corner)
        handle->setFramePosition(corner);
}

void centreOnScreen(QWidget* window, const QScreen* screen, const QWidget* model)
{
    if (!window)
        return;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame = frameMargins(window);
    if (frame.isNull() && model && model != window)
        frame = frameMargins(model);
    // move() places the frame's corner.
    window->move(centredFrameCorner(window->size(), frame, screen->availableGeometry()));
}

QPoint centredFrameCorner(const QSize& inner, const QMargins& frame, const QRect& area)
{
    const QSize outer = inner.grownBy(frame);
    // For a 1920 by 1080 area at 0,0, the centre is 959,539; an outer size of 400 by 300 takes off
    // 199,149, giving 760,390, so the frame spans 760 to 1159 across.
    return area.center() - QPoint((outer.width() - 1) / 2, (outer.height() - 1) / 2);
}
