/*
 * Watches the application's focus window and calls the activation callback only when focus moves
 * to the dialog's window straight from another window of this program.
 */
#include "OwnActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

OwnActivation::OwnActivation(QWidget* dialog, std::function<void()> activate)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_activate(std::move(activate))
    , m_lastFocus(QGuiApplication::focusWindow())
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &OwnActivation::focusWindowChanged);
}

void OwnActivation::focusWindowChanged(QWindow* focus)
{
    // Kept in a QPointer, so a window destroyed since the last change reads as null.
    const QPointer<QWindow> previous = m_lastFocus;
    m_lastFocus = focus;
    // Coming from another program, the program had no focus window in between.
    if (!focus || focus != m_dialog->windowHandle() || !previous || previous == focus)
        return;
    m_activate();
}
