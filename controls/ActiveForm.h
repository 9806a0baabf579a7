#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QMenu;
class QSystemTrayIcon;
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
    // Tells the window manager again what OnTop says. Run whenever the window
    // is shown, restored or activated, so the two never part.
    void syncOnTop();

    // While true, minimizing the window hides it and shows its icon in the
    // notification area: minimized and hidden is the tray state, kept even
    // when the window manager reports otherwise. A desktop without a
    // notification area keeps the window minimized on the taskbar instead,
    // as a hidden window without an icon could never be reached.
    bool trayOnMinimize() const { return m_trayOnMinimize; }
    void setTrayOnMinimize(bool on) { m_trayOnMinimize = on; }

    // Brings the window back shown normally, raised and active.
    void RestoreFromTray();

    bool isInTray() const { return m_inTray; }
    // The icon's menu and tooltip; the icon itself shows only while the
    // window is in the tray, with the window's icon as its picture.
    void setTrayMenu(QMenu* menu);
    void setTrayToolTip(const QString& text);
    QString trayToolTip() const { return m_trayToolTip; }
    // Made at the first trip to the tray; nullptr before.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    // Takes the icon away at once, as when the program ends.
    void removeTrayIcon();
    // Run every second while in the tray: when the notification area has
    // gone (its program ended), the window comes back minimized to the
    // taskbar rather than staying hidden with no icon.
    void checkNotificationArea();
    // The check rides on a timer of the window's own that ticks every second
    // anyway, instead of a timer that would wake the program on its own.
    void checkNotificationAreaOn(QTimer* tick);

Q_SIGNALS:
    // The user asked the notification-area icon for its menu, where the
    // platform says so (trays that show the menu themselves may not).
    void TrayMenuRequest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTrayIcon();
    void hideTrayIcon();

    QWidget* m_window;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
    QString m_trayToolTip;
    QTimer m_trayWatch;
    bool m_trayWatchShared = false;
    bool m_onTop;
    bool m_trayOnMinimize = false;
    bool m_inTray = false;
};
