/*
 * Qt Test cases for ActiveForm, a helper placed on a QWidget that keeps the window's stay-on-top
 * flag and can hide the window behind a system tray icon when it is minimized. Most tests build a
 * window, attach a form, show it and wait for exposure, then drive setOnTop, setTrayOnMinimize,
 * RestoreFromTray, checkNotificationArea or the icon's activated signal and check the widget, its
 * native window and the icon. NotificationArea availability is forced on for the whole run and
 * turned off only briefly inside two tests. HideMoveCounter proves that a flag change neither
 * hides nor moves the window, and sendToTray is the shared three-step trip to the tray.
 */
#include "ActiveForm.h"
#include "NotificationArea.h"
#include "TestSandbox.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {
// Reads the widget-level flag, which is present even while no native window exists.
bool hasOnTopHint(const QWidget& w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// What the platform window was told, when there is one.
bool nativeOnTop(const QWidget& w)
{
    // windowHandle() is null before the first show, so the test short-circuits to false there
    // instead of dereferencing it.
    return w.windowHandle() && w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// Counts the hides and moves a window goes through: a stay-on-top change must
// cause neither (re-creating the native window would hide it and let the
// window manager place it anew).
class HideMoveCounter : public QObject
{
public:
    explicit HideMoveCounter(QWidget* w) { w->installEventFilter(this); }
    int hides = 0;
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A bool adds as 0 or 1, so each matching event raises its count by exactly one.
        hides += e->type() == QEvent::Hide;
        moves += e->type() == QEvent::Move;
        // Returning false passes every event on to the widget unchanged; the counter only watches.
        return false;
    }
};
} // namespace

namespace {
// The send-to-tray sequence: on, minimize, off.
void sendToTray(QWidget& window, ActiveForm& form)
{
    // The flag is cleared again right after minimizing, and the tests still find the window
    // hidden, so the flag only has to be on at the moment the minimize happens.
    form.setTrayOnMinimize(true);
    window.setWindowState(Qt::WindowMinimized);
    form.setTrayOnMinimize(false);
}
} // namespace

class TestActiveForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The offscreen platform has no tray; the tray tests say there is one.
    void initTestCase() { NotificationArea::setAvailableForTesting(true); }
    // Passing nullopt stops the forced answer.
    void cleanupTestCase() { NotificationArea::setAvailableForTesting(std::nullopt); }
    void attachesToItsWindow();
    void onTopReadsLastValueSet();
    void onTopKeepsVisibleWindowInPlace_data();
    void onTopKeepsVisibleWindowInPlace();
    void onTopKeepsMinimizedWindowMinimized();
    void onTopLeavesHiddenWindowHidden();
    void onTopBeforeFirstShowIsUsedAtShow();
    void sameValueAgainChangesNothing();
    void trayOnMinimizeHidesOnMinimize();
    void trayStateSurvivesWithdrawnReport();
    void showingOtherwiseEndsTrayState();
    void minimizeWithoutTrayStaysVisible();
    void restoreFromTrayShowsNormally();
    void trayIconShowsOnlyInTray();
    void iconClicks_data();
    void iconClicks();
    void noNotificationAreaKeepsWindowOnTaskbar();
    void notificationAreaGoneBringsWindowToTaskbar();
};

void TestActiveForm::attachesToItsWindow()
{
    QWidget window;
    auto* form = new ActiveForm(&window);
    QCOMPARE(form->parent(), &window);
    QCOMPARE(form->objectName(), QStringLiteral("ActiveForm1"));
    QVERIFY(!form->OnTop());
    QVERIFY(!form->trayOnMinimize());
    // A valid spy shows that TrayMenuRequest is a real signal of the form.
    QVERIFY(QSignalSpy(form, &ActiveForm::TrayMenuRequest).isValid());
}

void TestActiveForm::onTopReadsLastValueSet()
{
    QWidget window;
    ActiveForm form(&window);
    form.setOnTop(true);
    QVERIFY(form.OnTop());
    form.setOnTop(false);
    QVERIFY(!form.OnTop());
    form.setOnTop(true);
    QVERIFY(form.OnTop());
}

void TestActiveForm::onTopKeepsVisibleWindowInPlace_data()
{
    QTest::addColumn<bool>("startOnTop");
    QTest::newRow("switched on") << false;
    // Each row starts from one value and flips to the other, so both directions are checked.
    QTest::newRow("switched off") << true;
}

void TestActiveForm::onTopKeepsVisibleWindowInPlace()
{
    QFETCH(bool, startOnTop);
    QWidget window;
    // An explicit, uncommon position makes any re-placement by the window manager show up as a
    // changed geometry.
    window.setGeometry(137, 91, 260, 180);
    ActiveForm form(&window);
    form.setOnTop(startOnTop);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();
    QWindow* const handleBefore = window.windowHandle();
    // The counter is installed only after exposure, so the hides and moves of the first show are
    // not counted.
    HideMoveCounter counter(&window);

    form.setOnTop(!startOnTop);

    QCOMPARE(hasOnTopHint(window), !startOnTop);
    QCOMPARE(nativeOnTop(window), !startOnTop);
    QVERIFY(window.isVisible());
    // The same QWindow pointer proves the native window was changed in place, not destroyed and
    // re-created.
    QCOMPARE(window.windowHandle(), handleBefore); // not re-created
    QVERIFY(window.windowHandle()->isVisible());
    QCOMPARE(window.geometry(), before);
    // Lets queued window-system events arrive, so a late hide or move would still be caught by the
    // checks that follow.
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), before);
    QCOMPARE(counter.hides, 0);
    QCOMPARE(counter.moves, 0);
}

void TestActiveForm::onTopKeepsMinimizedWindowMinimized()
{
    QWidget window;
    window.setGeometry(60, 70, 200, 150);
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QVERIFY(window.isMinimized());

    // Setting the flag while minimized must not restore the window.
    form.setOnTop(true);

    QVERIFY(hasOnTopHint(window));
    QVERIFY(nativeOnTop(window));
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
}

void TestActiveForm::onTopLeavesHiddenWindowHidden()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();

    // On a hidden window the flag is stored on the widget but must not show it.
    form.setOnTop(true);
    QVERIFY(window.isHidden());
    QVERIFY(hasOnTopHint(window));
    form.setOnTop(false);
    QVERIFY(window.isHidden());
    QVERIFY(!hasOnTopHint(window));
}

void TestActiveForm::onTopBeforeFirstShowIsUsedAtShow()
{
    QWidget window;
    ActiveForm form(&window);
    // Set before any native window exists; the native window must pick it up when created at show.
    form.setOnTop(true);
    QVERIFY(window.isHidden());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(hasOnTopHint(window));
    QVERIFY(nativeOnTop(window));
}

void TestActiveForm::sameValueAgainChangesNothing()
{
    QWidget window;
    // Set before the form is attached, so the form's first OnTop() must come from the window.
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    ActiveForm form(&window);
    QVERIFY(form.OnTop()); // read from the window it is placed on
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Qt::WindowFlags before = window.windowFlags();
    HideMoveCounter counter(&window);
    form.setOnTop(true);
    // Unchanged flags mean a repeated value did not touch the window at all.
    QCOMPARE(window.windowFlags(), before);
    QVERIFY(window.isVisible());
    QCOMPARE(counter.hides, 0);
}

void TestActiveForm::trayOnMinimizeHidesOnMinimize()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The send-to-tray sequence: on, minimize, off.
    form.setTrayOnMinimize(true);
    QVERIFY(form.trayOnMinimize());
    // ORs in the minimized bit so any other state bits stay as they were.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    form.setTrayOnMinimize(false);

    QVERIFY(window.isMinimized());
    QVERIFY(window.isHidden());
}

void TestActiveForm::trayStateSurvivesWithdrawnReport()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sendToTray(window, form);

    // X11 window managers report a withdrawn window as no longer minimized;
    // the platform window is made to say so here.
    window.windowHandle()->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();

    QVERIFY(window.isHidden());
    QVERIFY(window.isMinimized()); // still told apart from a plain hidden window

    form.RestoreFromTray();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    // The native window must also lose the minimized state, not just the widget.
    QVERIFY(!window.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
}

void TestActiveForm::showingOtherwiseEndsTrayState()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sendToTray(window, form);

    // Back by another way than RestoreFromTray, then hidden and set normal on
    // purpose: nothing puts it back to minimized.
    window.showNormal();
    QVERIFY(window.isVisible());
    window.hide();
    window.setWindowState(Qt::WindowNoState);
    QVERIFY(!window.isMinimized());
}

void TestActiveForm::minimizeWithoutTrayStaysVisible()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QVERIFY(window.isMinimized());
    QVERIFY(window.isVisible());
}

void TestActiveForm::restoreFromTrayShowsNormally()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sendToTray(window, form);
    QVERIFY(window.isHidden());

    form.RestoreFromTray();

    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    // WindowActive is masked because the platform may set it when the window is shown.
    QCOMPARE(window.windowState() & ~Qt::WindowActive, Qt::WindowNoState);
}

void TestActiveForm::trayIconShowsOnlyInTray()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral(" Jan 11  1:00:00 PM"));
    ActiveForm form(&window);
    QMenu menu;
    form.setTrayMenu(&menu);
    form.setTrayToolTip(QStringLiteral("Tickwell"));
    // The icon is created lazily, on the first trip to the tray.
    QVERIFY(!form.trayIcon()); // none until the first trip
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    sendToTray(window, form);
    QVERIFY(form.isInTray());
    QSystemTrayIcon* icon = form.trayIcon();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QStringLiteral("Tickwell"));
    QCOMPARE(icon->contextMenu(), &menu);
    // The icon is taken from the window's icon, so it may only be null when the window has none.
    QVERIFY(!icon->icon().isNull() || window.windowIcon().isNull());

    form.RestoreFromTray();
    // The same icon object survives the restore, only hidden, so later trips reuse it.
    QVERIFY(!icon->isVisible());
    QVERIFY(!form.isInTray());

    // Shown back by other means, the icon goes too.
    sendToTray(window, form);
    QVERIFY(icon->isVisible());
    // A restore by any other way than RestoreFromTray hides the icon too.
    window.showNormal();
    QVERIFY(!icon->isVisible());

    sendToTray(window, form);
    // removeTrayIcon hides the icon even while the window is still in the tray.
    form.removeTrayIcon();
    QVERIFY(!icon->isVisible());
}

void TestActiveForm::iconClicks_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("restores");
    QTest::addColumn<bool>("asksForMenu");
    // Trigger and DoubleClick restore the window; Context only asks for the menu; MiddleClick does
    // neither.
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true << false;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true << false;
    QTest::newRow("context") << int(QSystemTrayIcon::Context) << false << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false << false;
}

void TestActiveForm::iconClicks()
{
    QFETCH(int, reason);
    QFETCH(bool, restores);
    QFETCH(bool, asksForMenu);
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sendToTray(window, form);
    QSignalSpy menuRequests(&form, &ActiveForm::TrayMenuRequest);

    // Emitting the icon's signal directly stands in for a click, since the test platform has no
    // real tray.
    Q_EMIT form.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));

    QCOMPARE(window.isVisible(), restores);
    QCOMPARE(form.isInTray(), !restores);
    QCOMPARE(menuRequests.count(), asksForMenu ? 1 : 0);
    // A double click starts with a click: the second report changes nothing.
    Q_EMIT form.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
}

void TestActiveForm::noNotificationAreaKeepsWindowOnTaskbar()
{
    // Turned off before the trip so the form finds no notification area when minimizing.
    NotificationArea::setAvailableForTesting(false);
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    sendToTray(window, form);

    // Switched back on before the checks, so a failing check cannot leave it off for later tests.
    NotificationArea::setAvailableForTesting(true);
    // Without an icon there would be no way back, so the window stays minimized on the taskbar.
    QVERIFY(window.isVisible()); // never hidden without an icon to bring it back
    QVERIFY(window.isMinimized());
    QVERIFY(!form.isInTray());
    QVERIFY(!form.trayIcon() || !form.trayIcon()->isVisible());
}

void TestActiveForm::notificationAreaGoneBringsWindowToTaskbar()
{
    QWidget window;
    ActiveForm form(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sendToTray(window, form);
    // Called directly instead of waiting for any periodic check.
    form.checkNotificationArea(); // still there: nothing happens
    QVERIFY(window.isHidden());
    QVERIFY(form.isInTray());

    NotificationArea::setAvailableForTesting(false);
    // The notification area vanishing while in the tray brings the window back, still minimized,
    // onto the taskbar.
    form.checkNotificationArea();
    NotificationArea::setAvailableForTesting(true);

    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
    QVERIFY(!form.isInTray());
    // trayIcon() is not null here because the earlier trip created it.
    QVERIFY(!form.trayIcon()->isVisible());
}

TKW_TEST_MAIN(TestActiveForm)
#include "tst_activeform.moc"
