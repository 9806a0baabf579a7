#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Runs a dialog's activation when the user comes to it from another window of
// the program, and not when they switch in from another program: that is the
// desktop's business, and the dialog stays where the user put it. Lives as
// long as its dialog (its parent).
class OwnActivation : public QObject
{
    Q_OBJECT

public:
    OwnActivation(QWidget* dialog, std::function<void()> activate);

private:
    void focusWindowChanged(QWindow* focus);

    QWidget* m_dialog;
    std::function<void()> m_activate;
    QPointer<QWindow> m_lastFocus;
};
