#pragma once

#include "AlarmTable.h"
#include "EggTimer.h"
#include "LinkLabel.h" // the links are used as the labels they are
#include "Recurrence.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>

class ActiveForm;
class ARButton;
class ButtonPlus;
class ElapsedCounter;
class InstanceLock;
class Mailbox;
class QAction;
class QComboBox;
struct SnoozeRequest;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class TabStrip;

// The clock's one permanent window: it owns the timers, the alarm list, the
// stopwatch, the egg timer and the tray behaviour. The program ends when it
// is unloaded.
class frmMain : public QWidget
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs the load steps; false when another copy is running and this one
    // must end without showing a window.
    bool Form_Load();
    // The program's own activation: at the first showing and after each of
    // its dialogs, never when the user merely switches from another program.
    void Form_Activate();
    void Form_Unload(bool& Cancel);

    void ARCmdQuit_Click();
    void ARCmdTabs_Click(int index);
    void Timer1_Timer();

    // Alarm panel (frmMain_alarms.cpp).
    void ARCmdSetAlarm_Click();
    void ARCmdDeleteAlarm_Click();
    // A line of the list: Return or a double-click edits it; right click, the
    // Menu key or Shift+F10 opens its menu; Delete deletes it as "Delete
    // Alarm" does. The menu's items act on the alarm it was opened for.
    void editSelectedAlarm();
    void showAlarmMenu(const QPoint& globalPos);
    // Where the keyboard opens the menu: under the selected line.
    QPoint alarmMenuPlace() const;
    void editAlarm(const AlarmRecord& alarm, int slot);
    // Off, or on again; a one-shot alarm whose moment has passed opens Edit Alarm.
    void turnAlarmOffOrOn(const AlarmRecord& alarm, int slot);
    void skipAlarm(const AlarmRecord& alarm, int slot);
    void deleteAlarm(const AlarmRecord& alarm, int slot);
    QMenu* mnuAlarm = nullptr;
    QAction* mnuAlarmEdit = nullptr;
    QAction* mnuAlarmOnOff = nullptr;
    QAction* mnuAlarmSkip = nullptr;
    QAction* mnuAlarmDelete = nullptr;
    // The confirmation asked before an alarm is deleted.
    static QString deleteConfirmationText(double due, const QString& message, const Recurrence& repeat = {});

    // Hides this window, runs one of the program's dialogs modally, shows it
    // again and runs the activation.
    int execOwnDialog(QDialog& dialog);

    // Created at load, released by the close procedure, created again when a
    // refused close had released it.
    ElapsedCounter& elapsedCounter();
    bool hasElapsedCounter() const { return m_elapsedCounter != nullptr; }

    // Tab layout arithmetic, exposed for tests: left, top and width in twips.
    struct TabPlace {
        int left;
        int top;
        int width;
    };
    static std::array<TabPlace, 4> tabLayout();

    bool isUnloaded() const { return m_unloaded; }

    // Alarm firing: the scan of the clock tick, the hand-over of one slot to
    // a popup process, and the popup program's path.
    void ScanAlarms();
    void FireAlarm(int slot);
    // After the clock was set back: brings repeating alarms that moved far
    // ahead back to their first occurrence from now on. True when any moved.
    bool pullBackSeries(const QDateTime& before, const QDateTime& now);
    static QString popupProgram();
    // A snoozed alarm from a popup: stored with the usual save, load and
    // list; the answer is one of the SnoozeReply words, Busy until the first
    // activation has read the alarms (frmMain_snooze.cpp).
    QByteArray AddSnoozedAlarm(const SnoozeRequest& request);
    // Popups the clock had to show itself because the popup program would not start.
    QList<QPointer<QWidget>> ownPopups() const { return m_ownPopups; }

    // Controls, named as in the layout so tests and later code find them.
    ActiveForm* ActiveForm1 = nullptr;
    // Holds the four tabs and gives them a tab bar's keys.
    TabStrip* tabStrip = nullptr;
    std::array<ARButton*, 4> ARCmdTabs{};
    std::array<QWidget*, 5> Picture1{}; // 1 to 4
    QLabel* lblCurrentTime = nullptr;
    QLabel* lblCurrentDate = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblMessage = nullptr;
    QListWidget* lstAlarms = nullptr;
    ARButton* ARCmdSeparator = nullptr;
    ARButton* ARCmdSeparator2 = nullptr;
    ButtonPlus* ARCmdSetAlarm = nullptr;
    ButtonPlus* ARCmdDeleteAlarm = nullptr;
    QLabel* lblStopWatch = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* imgBracketHolder = nullptr;
    ButtonPlus* ARCmdGo = nullptr;
    ButtonPlus* ARCmdStop = nullptr;
    ButtonPlus* ARCmdClear = nullptr;
    QComboBox* cboHours = nullptr;
    QComboBox* cboMinutes = nullptr;
    QComboBox* cboSeconds = nullptr;
    QLabel* lblHr = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* lblSec = nullptr;
    ButtonPlus* ARCmdStartET = nullptr;
    ButtonPlus* ARCmdStopET = nullptr;
    ButtonPlus* ARCmdShh = nullptr;
    QLabel* lblCountDown = nullptr;
    QLabel* lblEggReady = nullptr;
    ButtonPlus* ARCmdOptions = nullptr;
    ButtonPlus* ARCmdHelp = nullptr;
    ButtonPlus* cmdAbout = nullptr;
    ButtonPlus* ARCmdQuit = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* lblPitch = nullptr;
    LinkLabel* lblMainURL = nullptr;
    LinkLabel* lblTellAFriend = nullptr;
    ButtonPlus* cmdCollapse = nullptr;
    ButtonPlus* cmdExpand = nullptr;
    QLineEdit* txtCommand = nullptr;
    QListWidget* lstSorter = nullptr;

    QTimer Timer1;
    QTimer tmrShowUpButton;
    QTimer tmrEgg;
    QTimer tmrSWTicker;

    static constexpr int ClientWidthTwips = 3900;
    static constexpr int ClientHeightTwips = 4830;
    // The outer heights less the design frame of 480 twips.
    static constexpr int FrameTwips = 480;
    static constexpr int ExpandedHeightTwips = 5310;
    static constexpr int CollapsedHeightTwips = 3690;

    // Button row, collapse button and links (frmMain_buttonrow.cpp).
    void ARCmdOptions_Click();
    void ARCmdHelp_Click();
    void cmdAbout_Click();
    void lblMainURL_Click();
    void lblTellAFriend_Click();
    void tmrShowUpButton_Timer();
    void cmdCollapse_Click();
    void cmdExpand_Click();
    // Whether the Up arrow key is held down at this moment.
    static bool CheckUPKey();
    // Load step 15: collapsed, with no countdown, when the Up arrow key is held.
    void StartCollapsed();
    // Load step 16: the Help button only where the help can be shown.
    void ArrangeButtonRow();
    bool isCollapsed() const { return m_collapsed; }
    // The collapse button's description while it counts down.
    static QString collapseCountdownText(int seconds);
    quint8 UpButtonTicks = 0;

    // Stopwatch (frmMain_stopwatch.cpp).
    void ARCmdGo_Click();
    void ARCmdStop_Click();
    void ARCmdClear_Click();
    void tmrSWTicker_Timer();
    // The display text of a count; ends the run past one hour.
    QString FormatElapsed(qint32 t);

    // Egg timer (frmMain_eggtimer.cpp).
    void ARCmdStartET_Click();
    void ARCmdStopET_Click();
    void ARCmdShh_Click();
    void tmrEgg_Timer();
    // The 50 ms steps of the ringing.
    void tmrEggRing_Timer();
    enum class EggState { Idle, Counting, Ringing };
    EggState eggState() const { return m_eggState; }
    bool EggSilenced() const { return m_eggRinging.silenced(); }
    QTimer tmrEggRing;

Q_SIGNALS:
    // The close procedure ended the program.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void layoutTabs();
    void ShowTabSelected(ARButton* tab);
    void ShowTabUnselected(ARButton* tab);
    void unloadAllWindows();
    void releaseElapsedCounter();
    void showCurrentTimeAndDate();
    // Keeps Timer1's ticks just after each second of the wall clock.
    void keepTimer1InPhase();
    // Step 2 of the tick: the time in the labels or the caption.
    void showTickDisplay();
    // From now to just after the wall clock's next second, where the ticks go.
    static int msecsToNextSecond();
    void showAlarmHere(const QString& argumentText);
    void wireAlarmList();
    int selectedAlarmSlot() const;
    void prepareAlarmMenu(const AlarmRecord& alarm);
    void runSetAlarm(const AlarmRecord* editing, int slot);
    void storeAndRelist(const AlarmRecord& alarm);
    AlarmRecord m_menuAlarm; // the alarm the open menu is for
    int m_menuSlot = -1;

    // Window states, the tray and the second start (frmMain_tray.cpp).
public:
    // "Normal", "Minimized" (on the taskbar) or "InTray" (minimized and hidden).
    QString CurrentWindowState() const;
    // Close with "CloseToTray": into the tray, or onto the taskbar when the
    // desktop has no notification area.
    void SendToTray();
    // The receiving end of the second start: only "WakeUp" acts.
    void txtCommand_Change();
    // The tray menu's About item.
    void showAboutFromTray();
    // The tray icon's tooltip: "Next alarm: ", the day ("Today", "Tomorrow",
    // the weekday within a week, else the short date), the time in the
    // user's format and the message cut to 40 characters, of the earliest
    // alarm that is on; "Tickwell" when there is none.
    static QString trayToolTipText(const AlarmTable& table, const QDateTime& now);
    // Kept up with every listing of the alarms, and with each new day.
    void showNextAlarmInTray();

    QMenu* mnuPopup1 = nullptr;
    QAction* mnuRestore = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuClose = nullptr;
    Mailbox* mailbox() const { return m_mailbox; }

private:
    void setUpTray();
    // Load step 2: true when this copy must end: another copy runs and has
    // been woken, or whether one runs cannot be told (said in a box).
    bool handOverToRunningCopy();
    // Load step 3.
    void recordMailbox();
    void ActiveForm1_TrayMenuRequest();
    void mnuRestore_Click();
    void mnuAbout_Click();
    void mnuClose_Click();
    void raiseOwnDialogs();

    std::unique_ptr<InstanceLock> m_instanceLock;
    QDate m_trayToolTipDay; // the day "Today" in the tooltip stands for
    Mailbox* m_mailbox = nullptr;

    std::unique_ptr<ElapsedCounter> m_elapsedCounter;
    QList<QPointer<QWidget>> m_ownPopups;
    QStringList m_snoozeIds; // of the snoozed alarms taken lately
    QDateTime m_lastScan;    // the clock at the last alarm scan
    // The mailbox is served from load step 3 on, before the first activation
    // reads alarms.dat: until then a snooze would be saved over the file.
    bool m_alarmsLoaded = false;

    // Stopwatch and egg timer.
    void wireStopwatch();
    void wireEggTimer();
    void eggRingBegin();
    void eggRingAct(EggTimer::Ringing::Action action);
    void eggRingEnd();
    void eggBringToFront();
    void eggLockOut(bool locked);
    // Shows one button of a shared place in the others' stead; the keyboard
    // focus follows, so Space goes on pressing the one button the user sees.
    static void showInPlace(QWidget* shown, std::initializer_list<QWidget*> hidden);
    // The moment a released counter had started from, for the one made again.
    std::optional<qint64> m_releasedCounterStart;
    int EggTargetTime = 0;
    EggState m_eggState = EggState::Idle;
    EggTimer::Ringing m_eggRinging;
    bool m_activatedOnce = false;
    bool m_inUnloadEvent = false;
    bool m_unloaded = false;

    // Button row, collapse button and links.
    void connectButtonRow();
    // Runs one of the button row's dialogs with the main window hidden and
    // not on top; afterwards shown, and on top as the options say.
    void runButtonRowDialog(QDialog& dialog);
    bool m_collapsed = false;
};
