/*
 * Builds a fixed-size options dialog whose controls are placed in twips, fills it from
 * SettingsStore, and saves the choices back when OK is pressed. The constructor records the main
 * window's outer corner first, then creates the controls, then loads the values, because Form_Load
 * needs the controls to exist. Each time the dialog activates, it moves its frame to that corner.
 * On OK it applies the log-on start choice, writes the other options, and reads them back from the
 * store. Any failures are then reported together in one box before the dialog accepts.
 */
#include "frmOptions.h"

#include "ActiveForm.h"
#include "AppFonts.h"
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "LogonStart.h"
#include "MessageBoxes.h"
#include "OwnActivation.h"
#include "Settings.h"
#include "SystemColours.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "modTKW.h"

#include <QCheckBox>
#include <QEvent>
#include <QSpinBox>
#include <QStringList>

namespace
{

// Makes a check box with the dialog's tooltip colours; the object name is set so the box can be
// found by name.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QRect& rect)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    useTooltipColours(box);
    box->setBackgroundRole(QPalette::Window); // buttons fill with Button otherwise
    return box;
}

// Makes a ButtonPlus in the same font as the dialog, placed at an absolute position.
ButtonPlus* button(QWidget* parent, const char* name, const QString& caption, const QRect& rect)
{
    auto* b = new ButtonPlus(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    b->setFont(AppFonts::msSansSerif(8.25));
    return b;
}

// Makes a spin box limited to min..max, whose name and description are read out by accessibility
// tools; QSpinBox clamps any value it is given into that range.
QSpinBox* spinBox(QWidget* parent, const char* name, const QRect& rect, int min, int max, const QString& suffix,
    const QString& accessibleName, const QString& description)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setGeometry(rect);
    spin->setRange(min, max);
    spin->setSuffix(suffix);
    spin->setAccessibleName(accessibleName);
    spin->setAccessibleDescription(description);
    return spin;
}

// Only a full tick counts, so a partially checked box reads as off.
bool ticked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

} // namespace

// With no parent the dialog is a top-level window of its own; the main window is kept only to take
// its icon and its position. The program folder and file name start as those of the running
// program.
frmOptions::frmOptions(QWidget* mainWindow)
    : QDialog(nullptr,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , m_mainWindow(mainWindow)
    , m_programFolder(runningProgramFolder())
    , m_programFileName(runningProgramFileName())
{
    // Taken now: once the main window is hidden its frame is no longer known.
    if (mainWindow)
        m_mainCorner = outerCorner(mainWindow);
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Tickwell Options"));
    // The fixed size stops the user resizing the dialog, which the absolute twips layout could not
    // follow.
    setFixedSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    setFont(AppFonts::msSansSerif(8.25));
    useTooltipColours(this);

    createControls();
    // OwnActivation is handed a callback, so Form_Activate runs from that object rather than from
    // an event override here.
    new OwnActivation(this, [this] { Form_Activate(); });
    // Runs last, after the controls exist, since it sets every one of them.
    Form_Load();
}

frmOptions::~frmOptions() = default;

void frmOptions::createControls()
{
    ckAlwaysOnTop = checkBox(this, "ckAlwaysOnTop", QStringLiteral("Always On Top"), twipsRect(600, 420, 2115, 315));
    ckStartWithWindows = checkBox(
        this, "ckStartWithWindows", QStringLiteral("Run at Windows Startup"), twipsRect(600, 780, 2115, 315));
    ckEggLimit = checkBox(
        this, "ckEggLimit", QStringLiteral("Limit Egg Timer Beep to 30 Seconds"), twipsRect(600, 1140, 3015, 315));
    ck24HrAlarm = checkBox(
        this, "ck24HrAlarm", QStringLiteral("Use 24 Hour Format for Setting Alarms"), twipsRect(600, 1560, 3255, 315));
    ckSnooze = checkBox(
        this, "ckSnooze", QStringLiteral("Offer &Snooze in alarm popups"), twipsRect(600, 1980, 2610, 315));
    txtSnoozeMinutes = spinBox(this, "txtSnoozeMinutes", twipsRect(3255, 1965, 900, 345),
        SettingsStore::MinSnoozeMinutes, SettingsStore::MaxSnoozeMinutes, QStringLiteral(" min"),
        QStringLiteral("Snooze minutes"), QStringLiteral("How long a snoozed alarm waits before it comes back"));
    // Keeps the minutes box in step with its check box; toggled fires only when the state changes,
    // so Form_Load also sets the enabled state directly.
    connect(ckSnooze, &QCheckBox::toggled, txtSnoozeMinutes, &QWidget::setEnabled);

    // The ringing, fade-in and notification choices form a second column that starts at
    // RingColumnLeft; each minutes or seconds box sits 2295 twips right of its check box.
    const int left = RingColumnLeft;
    ckKeepRinging = checkBox(
        this, "ckKeepRinging", QStringLiteral("Keep &ringing for up to"), twipsRect(left, 420, 2250, 315));
    txtRingMinutes = spinBox(this, "txtRingMinutes", twipsRect(left + 2295, 405, 900, 345),
        SettingsStore::MinRingMinutes, SettingsStore::MaxRingMinutes, QStringLiteral(" min"),
        QStringLiteral("Ring minutes"), QStringLiteral("How long an unanswered alarm rings before it counts as missed"));
    connect(ckKeepRinging, &QCheckBox::toggled, txtRingMinutes, &QWidget::setEnabled);
    ckFadeIn = checkBox(this, "ckFadeIn", QStringLiteral("&Fade in over"), twipsRect(left, 780, 2250, 315));
    txtFadeInSeconds = spinBox(this, "txtFadeInSeconds", twipsRect(left + 2295, 765, 900, 345),
        SettingsStore::MinFadeInSeconds, SettingsStore::MaxFadeInSeconds, QStringLiteral(" s"),
        QStringLiteral("Fade-in seconds"), QStringLiteral("How long an alarm takes to rise from quiet to full volume"));
    connect(ckFadeIn, &QCheckBox::toggled, txtFadeInSeconds, &QWidget::setEnabled);
    ckNotify = checkBox(
        this, "ckNotify", QStringLiteral("Show alarms as desktop &notifications"), twipsRect(left, 1140, 3195, 315));
    ARCmdOK = button(this, "ARCmdOK", QStringLiteral("OK"), twipsRect(765, 2640, 1005, 375));
    ARCmdCancel = button(this, "ARCmdCancel", QStringLiteral("Cancel"), twipsRect(2160, 2640, 1005, 375));
    // Enter takes the options, Escape leaves them, wherever the focus is.
    ARCmdOK->setDefault(true);

    // Tab order as designed: the log-on choice first, the 24-hour choice last.
    setTabOrder(ckStartWithWindows, ckAlwaysOnTop);
    // Each call links one control to the next, so Tab runs down this chain from the log-on box to
    // ckNotify.
    setTabOrder(ckAlwaysOnTop, ckEggLimit);
    setTabOrder(ckEggLimit, ARCmdOK);
    setTabOrder(ARCmdOK, ARCmdCancel);
    setTabOrder(ARCmdCancel, ck24HrAlarm);
    setTabOrder(ck24HrAlarm, ckSnooze);
    setTabOrder(ckSnooze, txtSnoozeMinutes);
    setTabOrder(txtSnoozeMinutes, ckKeepRinging);
    setTabOrder(ckKeepRinging, txtRingMinutes);
    setTabOrder(txtRingMinutes, ckFadeIn);
    setTabOrder(ckFadeIn, txtFadeInSeconds);
    setTabOrder(txtFadeInSeconds, ckNotify);
    // The first control in the chain starts with the focus.
    ckStartWithWindows->setFocus();

    connect(ARCmdOK, &QAbstractButton::clicked, this, &frmOptions::ARCmdOK_Click);
    connect(ARCmdCancel, &QAbstractButton::clicked, this, &frmOptions::ARCmdCancel_Click);

    // Owned by the dialog; Form_Load and OK use it to apply the always-on-top choice.
    ActiveForm1 = new ActiveForm(this);
}

// Replaces the program that the log-on start entry names; it must be called before OK to take
// effect.
void frmOptions::setProgram(const QString& folder, const QString& fileName)
{
    m_programFolder = folder;
    m_programFileName = fileName;
}

void frmOptions::Form_Load()
{
    if (m_mainWindow)
        setWindowIcon(m_mainWindow->windowIcon());
    const SettingsStore& store = SettingsStore::instance();
    ckStartWithWindows->setChecked(store.startWithWindows());
    ckAlwaysOnTop->setChecked(store.alwaysOnTop());
    ckEggLimit->setChecked(store.eggLimit());
    ck24HrAlarm->setChecked(store.twentyFourHourAlarm());
    // The loaded values are kept so that OK writes only the options the user changed.
    m_loadedSnooze = store.snooze();
    m_loadedSnoozeMinutes = store.snoozeMinutes();
    ckSnooze->setChecked(m_loadedSnooze);
    txtSnoozeMinutes->setValue(m_loadedSnoozeMinutes);
    txtSnoozeMinutes->setEnabled(m_loadedSnooze);
    m_loadedKeepRinging = store.keepRinging();
    m_loadedRingMinutes = store.ringMinutes();
    m_loadedFadeIn = store.fadeIn();
    m_loadedFadeInSeconds = store.fadeInSeconds();
    m_loadedNotify = store.notify();
    ckKeepRinging->setChecked(m_loadedKeepRinging);
    txtRingMinutes->setValue(m_loadedRingMinutes);
    txtRingMinutes->setEnabled(m_loadedKeepRinging);
    ckFadeIn->setChecked(m_loadedFadeIn);
    txtFadeInSeconds->setValue(m_loadedFadeInSeconds);
    txtFadeInSeconds->setEnabled(m_loadedFadeIn);
    ckNotify->setChecked(m_loadedNotify);
    // Uses the program's current on-top flag rather than the stored value.
    ActiveForm1->setOnTop(modTKW::OnTopOption);
    SetButtonColours(this);
}

// Without a main window the dialog stays where it is. While the main window is hidden, for
// instance in the tray, the last corner taken is reused. That corner comes from the constructor or
// from an earlier activation while the main window was visible.
void frmOptions::Form_Activate()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isVisible())
        m_mainCorner = outerCorner(m_mainWindow);
    moveFrameTo(this, m_mainCorner);
}

// Placing the dialog before QDialog shows it means the first frame appears at the main window's
// corner.
void frmOptions::setVisible(bool visible)
{
    // The first activation: placed before the window exists, so the frame's
    // corner is what is asked for, and it never jumps.
    if (visible && !isVisible())
        Form_Activate();
    QDialog::setVisible(visible);
}

void frmOptions::ARCmdOK_Click()
{
    SettingsStore& store = SettingsStore::instance();
    // Every choice is read before anything is written, so later steps all work from the same set
    // of values.
    const bool startWithWindows = ticked(ckStartWithWindows);
    const bool alwaysOnTop = ticked(ckAlwaysOnTop);
    const bool eggLimit = ticked(ckEggLimit);
    const bool twentyFourHour = ticked(ck24HrAlarm);
    const bool snooze = ticked(ckSnooze);
    const int snoozeMinutes = txtSnoozeMinutes->value();
    const bool keepRinging = ticked(ckKeepRinging);
    const int ringMinutes = txtRingMinutes->value();
    const bool fadeIn = ticked(ckFadeIn);
    const int fadeInSeconds = txtFadeInSeconds->value();
    const bool notify = ticked(ckNotify);

    // 1. Done on every OK, changed or not.
    const std::unique_ptr<LogonStartList> machineWide = createMachineWideLogonStartList();
    const std::unique_ptr<LogonStartList> perUser = createPerUserLogonStartList();
    // A failure is only kept here; it is reported after all the other steps have run.
    const std::optional<LogonStartFailure> logonFailure
        = ApplyStartWithWindows(startWithWindows, store, *machineWide, *perUser, m_programFolder, m_programFileName);
    // 2.
    store.setAlwaysOnTop(alwaysOnTop);
    // Updated before setOnTop below, so the dialog takes on the new choice at once.
    modTKW::OnTopOption = alwaysOnTop;
    // 3.
    store.setEggLimit(eggLimit);
    // 4.
    store.setTwentyFourHourAlarm(twentyFourHour);
    // Unlike the four options above, which are written on every OK, these are written only when
    // they differ from what Form_Load read.
    if (snooze != m_loadedSnooze)
        store.setSnooze(snooze);
    if (snoozeMinutes != m_loadedSnoozeMinutes)
        store.setSnoozeMinutes(snoozeMinutes);
    if (keepRinging != m_loadedKeepRinging)
        store.setKeepRinging(keepRinging);
    if (ringMinutes != m_loadedRingMinutes)
        store.setRingMinutes(ringMinutes);
    if (fadeIn != m_loadedFadeIn)
        store.setFadeIn(fadeIn);
    if (fadeInSeconds != m_loadedFadeInSeconds)
        store.setFadeInSeconds(fadeInSeconds);
    if (notify != m_loadedNotify)
        store.setNotify(notify);
    // 5.
    ActiveForm1->setOnTop(modTKW::OnTopOption);

    // Failures are told only now, with every step done, so a box left open
    // cannot hold back the remaining options.
    QStringList problems;
    // The first line depends on which way the change was asked for; location and reason come from
    // the failure.
    if (logonFailure) {
        problems << (startWithWindows
                ? QStringLiteral("Tickwell could not be set to start when you log on.")
                : QStringLiteral("Tickwell could not be taken off the programs that start when you log on."))
                 << QStringLiteral("File: %1").arg(logonFailure->location)
                 << QStringLiteral("Reason: %1").arg(logonFailure->reason);
    }
    // The store reports no reason; reading back shows whether the choices are there.
    const bool stored = store.startWithWindows() == startWithWindows && store.alwaysOnTop() == alwaysOnTop
        && store.eggLimit() == eggLimit && store.twentyFourHourAlarm() == twentyFourHour
        && store.snooze() == snooze && store.snoozeMinutes() == snoozeMinutes && store.keepRinging() == keepRinging
        && store.ringMinutes() == ringMinutes && store.fadeIn() == fadeIn && store.fadeInSeconds() == fadeInSeconds
        && store.notify() == notify;
    // A blank entry separates this message from the log-on one when both appear.
    if (!stored) {
        if (!problems.isEmpty())
            problems << QString();
        // Names the file that holds the EggLimit setting; if the store gives no location, the file
        // and reason lines are left out.
        const QString where = store.location(settingKey(Setting::EggLimit).application);
        problems << QStringLiteral("Your options could not be saved.");
        if (!where.isEmpty())
            problems << QStringLiteral("File: %1").arg(where)
                     << QStringLiteral("Reason: the file could not be written.");
    }
    // All problems appear in one warning box, joined line by line; the dialog is accepted even
    // when there are problems.
    if (!problems.isEmpty())
        MessageBoxes::instance().inform(
            this, QStringLiteral("Tickwell"), problems.join(QLatin1Char('\n')), MessageBoxes::Icon::Warning);
    // 6.
    accept();
}

// Nothing is written, so the stored options and the log-on start entry stay as they were.
void frmOptions::ARCmdCancel_Click()
{
    reject();
}
