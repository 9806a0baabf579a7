#pragma once

#include <QObject>

class QWidget;

// The window-support control of each window: keeps its window above the
// others and, for the main window, takes it to and from the notification area.
// It has no face of its own; it lives as long as its window (its parent).
class ActiveForm : public QObject
{
    Q_OBJECT

public:
    explicit ActiveForm(QWidget* window);

    // While true the window stays above all others. Reading gives the last
    // value set; a change keeps the window where it is and as it is.
    bool OnTop() const { return m_onTop; }
    void setOnTop(bool on);

    // While true, minimizing the window hides it: minimized and hidden is the
    // tray state, kept even when the window manager reports otherwise. No
    // notification-area icon is made yet; TrayMenuRequest will come from it.
    bool trayOnMinimize() const { return m_trayOnMinimize; }
    void setTrayOnMinimize(bool on) { m_trayOnMinimize = on; }

    // Brings the window back shown normally, raised and active.
    void RestoreFromTray();

Q_SIGNALS:
    // The user asked the notification-area icon for its menu.
    void TrayMenuRequest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_onTop;
    bool m_trayOnMinimize = false;
    bool m_inTray = false;
};
