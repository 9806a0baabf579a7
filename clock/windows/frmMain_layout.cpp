// The controls of the main window, line by line as in the layout tables.
#include "frmMain.h"

#include "ARButton.h"
#include "Accessibility.h"
#include "ActiveForm.h"
#include "AppFonts.h"
#include "ButtonPlus.h"
#include "LinkLabel.h"
#include "ListAlarms.h"
#include "Promotion.h"
#include "SystemColours.h"
#include "TabStrip.h"
#include "Twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Returns the widget under its own type, so each helper below can go on setting members that only
// that type has.
template <typename T>
T* place(T* widget, const char* name, const QRect& rect)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

// Plain text keeps any angle brackets or ampersands in the text from being read as markup. The
// default alignment is top-left, and the headings and centred labels below pass their own.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect, const QFont& font,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto* l = place(new QLabel(text, parent), name, rect);
    l->setFont(font);
    l->setAlignment(align);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A centred label that can be clicked, or reached with Tab and used with Space.
LinkLabel* link(QWidget* parent, const char* name, const QString& text, const QRect& rect, const QFont& font)
{
    auto* l = place(new LinkLabel(text, parent), name, rect);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The default font is built anew at each call, so every button gets its own copy.
ButtonPlus* button(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                   const QFont& font = AppFonts::msSansSerif(8.25))
{
    auto* b = place(new ButtonPlus(text, parent), name, rect);
    b->setFont(font);
    return b;
}

// A centred label that changes with every tick.
QLabel* liveLabel(QWidget* parent, const char* name, const QString& meaning, const QString& text, const QRect& rect,
                  const QFont& font)
{
    // The text is set last, after the plain-text format, so it is never read as markup.
    auto* l = place(new LiveLabel(meaning, parent), name, rect);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// The items run from "0" to count - 1: 24 gives hours 0 to 23, and 60 gives 0 to 59.
// ARCmdStartET_Click reads them back with currentText().toInt(), so the item texts must stay bare
// numbers. With only ten rows visible, the longer lists scroll.
QComboBox* dropDown(QWidget* parent, const char* name, const QString& spokenName, int count, const QRect& rect)
{
    auto* c = place(new NamedComboBox(spokenName, parent), name, rect);
    for (int i = 0; i < count; ++i)
        c->addItem(QString::number(i));
    c->setMaxVisibleItems(10);
    return c;
}

} // namespace

// The order matters. The panels must exist before their contents are placed on them. lstAlarms
// must exist before wireAlarmList filters its events. The countdown text comes from
// collapseCountdownText before the button row is wired.
void frmMain::createControls()
{
    // All four panels share this background.
    const QColor info = systemColour(SystemColour::InfoBackground);

    static const char* const captions[] = {"Clock", "Alarms", "Stopwatch", "Egg Timer"};
    // Draws nothing: the tabs keep their places in the window.
    tabStrip = place(new TabStrip(this), "tabStrip", QRect(0, 0, twips(ClientWidthTwips), twips(360)));
    // Each tab reports its own index, 0 to 3, to the one slot ARCmdTabs_Click. eggRingBegin calls
    // it with 3 to bring up the Egg Timer.
    for (int i = 0; i < 4; ++i) {
        auto* tab = place(new ARButton(tabStrip), "ARCmdTabs", twipsRect(0, 0, 949, 330));
        tab->setText(QLatin1String(captions[i]));
        tab->setIndex(i);
        tab->setFont(AppFonts::msSansSerif(8.25));
        connect(tab, &ARButton::indexClicked, this, &frmMain::ARCmdTabs_Click);
        tabStrip->addTab(tab);
        ARCmdTabs[i] = tab;
    }

    // Both tables are indexed by panel number 1 to 4, and entry 0 is unused. Index p therefore
    // matches Picture1[p] and captions[p - 1]: panel 4 is "Egg Timer".
    static const int panelHeights[] = {0, 1980, 2220, 1980, 2220};
    static const int panelWidths[] = {0, 3720, 3735, 3735, 3735};
    for (int p = 1; p <= 4; ++p) {
        // All four panels share the name "Picture1". The "index" property is what tells them
        // apart.
        auto* panel = place(new QWidget(this), "Picture1", twipsRect(120, 360, panelWidths[p], panelHeights[p]));
        panel->setProperty("index", p);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, info);
        panel->setPalette(pal);
        panel->hide();
        Accessibility::setRole(panel, QAccessible::Pane);
        panel->setAccessibleName(QLatin1String(captions[p - 1]));
        Picture1[p] = panel;
    }

    // Clock panel.
    QWidget* clock = Picture1[1];
    lblCurrentTime = liveLabel(clock, "lblCurrentTime", QStringLiteral("Current time"), QString(),
                               twipsRect(0, 420, 3720, 555), AppFonts::tahoma(20.25));
    lblCurrentDate = label(clock, "lblCurrentDate", QString(), twipsRect(0, 1140, 3720, 450), AppFonts::tahoma(15.75),
                           Qt::AlignCenter);

    // Alarm panel.
    QWidget* alarms = Picture1[2];
    // Bold comes from a scalable face, shorter than the bitmap one: centred
    // in the label's height it keeps clear of the label's top.
    const QFont heading = AppFonts::msSansSerif(8.25, true);
    const Qt::Alignment headingAlign = Qt::AlignLeft | Qt::AlignVCenter;
    // The headings start at 15, 1185 and 2445 twips. The two rules placed next sit in the gaps
    // between them: Date ends at 915, so 1110 falls between Date and Time; Time ends at 2085, so
    // 2370 falls between Time and Message.
    lblDate = label(alarms, "lblDate", QStringLiteral("Date"), twipsRect(15, 90, 900, 210), heading, headingAlign);
    lblTime = label(alarms, "lblTime", QStringLiteral("Time"), twipsRect(1185, 90, 900, 210), heading, headingAlign);
    lblMessage = label(alarms, "lblMessage", QStringLiteral("Message"), twipsRect(2445, 90, 1200, 210), heading,
                       headingAlign);
    ARCmdSeparator2 = place(new ARButton(alarms), "ARCmdSeparator2", twipsRect(1110, 60, 15, 240));
    ARCmdSeparator = place(new ARButton(alarms), "ARCmdSeparator", twipsRect(2370, 60, 15, 240));
    // The rules are disabled buttons filled with the shadow colour. They take no focus and are
    // hidden from screen readers, so Tab and a screen reader pass over them.
    for (ARButton* rule : {ARCmdSeparator2, ARCmdSeparator}) {
        rule->setEnabled(false);
        rule->setBackColor(systemColour(SystemColour::ButtonShadow));
        rule->setFocusPolicy(Qt::NoFocus);
        Accessibility::hide(rule);
    }
    lstAlarms = place(new QListWidget(alarms), "lstAlarms", twipsRect(-7, 300, 3735, 1290));
    lstAlarms->setFont(alarmListFont());
    // With no horizontal scroll bar and no eliding, a line wider than the list is cut at its right
    // edge rather than ended with an ellipsis.
    lstAlarms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstAlarms->setTextElideMode(Qt::ElideNone);
    lstAlarms->setAccessibleName(QStringLiteral("Alarms"));
    ARCmdSetAlarm = button(alarms, "ARCmdSetAlarm", QStringLiteral("Set New Alarm"), twipsRect(285, 1740, 1485, 375));
    ARCmdDeleteAlarm =
        button(alarms, "ARCmdDeleteAlarm", QStringLiteral("Delete Alarm"), twipsRect(1860, 1740, 1485, 375));
    connect(ARCmdSetAlarm, &QAbstractButton::clicked, this, &frmMain::ARCmdSetAlarm_Click);
    connect(ARCmdDeleteAlarm, &QAbstractButton::clicked, this, &frmMain::ARCmdDeleteAlarm_Click);
    // This needs lstAlarms in place: it installs the key, menu and focus filter on the list and on
    // its viewport.
    wireAlarmList();

    // Stopwatch panel: three buttons share one rectangle.
    QWidget* stopwatch = Picture1[3];
    lblStopWatch = liveLabel(stopwatch, "lblStopWatch", QStringLiteral("Stopwatch"), QStringLiteral("00:00.0"),
                             twipsRect(0, 300, 3735, 555), AppFonts::tahoma(20.25));
    lblMax = label(stopwatch, "lblMax", QStringLiteral("(60 Min Max)"), twipsRect(0, 930, 3735, 255),
                   AppFonts::msSansSerif(8.25), Qt::AlignCenter);
    imgBracketHolder = place(new QLabel(stopwatch), "imgBracketHolder", twipsRect(1200, 1440, 1245, 495));
    Accessibility::hide(imgBracketHolder);
    // Go, Stop and Clear take the same rectangle, and only Go starts visible.
    const QRect swButton = twipsRect(1320, 1500, 1005, 375);
    ARCmdGo = button(stopwatch, "ARCmdGo", QStringLiteral("Go"), swButton);
    ARCmdStop = button(stopwatch, "ARCmdStop", QStringLiteral("Stop"), swButton);
    ARCmdClear = button(stopwatch, "ARCmdClear", QStringLiteral("Clear"), swButton);
    ARCmdStop->hide();
    ARCmdClear->hide();

    // Egg timer panel.
    QWidget* egg = Picture1[4];
    const QFont eggHeading = AppFonts::tahoma(9, true);
    lblHr = label(egg, "lblHr", QStringLiteral("Hr."), twipsRect(615, 300, 735, 240), eggHeading, Qt::AlignCenter);
    lblMin = label(egg, "lblMin", QStringLiteral("Min."), twipsRect(1500, 300, 735, 240), eggHeading, Qt::AlignCenter);
    lblSec = label(egg, "lblSec", QStringLiteral("Sec."), twipsRect(2385, 300, 735, 240), eggHeading, Qt::AlignCenter);
    // Read as "Hours" and the like, not by the "0" they show, and tied to their headings.
    cboHours = dropDown(egg, "cboHours", QStringLiteral("Hours"), 24, twipsRect(615, 600, 735, 315));
    cboMinutes = dropDown(egg, "cboMinutes", QStringLiteral("Minutes"), 60, twipsRect(1500, 600, 735, 315));
    cboSeconds = dropDown(egg, "cboSeconds", QStringLiteral("Seconds"), 60, twipsRect(2385, 600, 735, 315));
    lblHr->setBuddy(cboHours);
    lblMin->setBuddy(cboMinutes);
    lblSec->setBuddy(cboSeconds);
    // The countdown covers the area of the headings and drop-downs. ARCmdStartET_Click hides those
    // while it counts, and ARCmdStopET_Click brings them back.
    lblCountDown = liveLabel(egg, "lblCountDown", QStringLiteral("Time remaining"), QStringLiteral("0:00:00"),
                             twipsRect(0, 360, 3735, 555), AppFonts::tahoma(20.25));
    lblEggReady = label(egg, "lblEggReady", QStringLiteral("Time's Up !!!"), twipsRect(0, 960, 3735, 480),
                        AppFonts::tahoma(18), Qt::AlignCenter);
    // Start, Stop and the silencing Stop share one rectangle, and showInPlace decides which of
    // them shows.
    const QRect eggButton = twipsRect(1320, 1500, 1005, 375);
    ARCmdStartET = button(egg, "ARCmdStartET", QStringLiteral("Start"), eggButton);
    ARCmdStopET = button(egg, "ARCmdStopET", QStringLiteral("Stop"), eggButton);
    ARCmdShh = button(egg, "ARCmdShh", QStringLiteral("Stop"), eggButton);
    // Two buttons read "Stop"; only one shows at a time.
    ARCmdStopET->setAccessibleDescription(QStringLiteral("Stop the countdown"));
    ARCmdShh->setAccessibleDescription(QStringLiteral("Silence the egg timer"));
    // Only Start is left visible, so the panel opens ready for a new countdown.
    for (QWidget* w : {static_cast<QWidget*>(ARCmdStopET), static_cast<QWidget*>(ARCmdShh),
                       static_cast<QWidget*>(lblCountDown), static_cast<QWidget*>(lblEggReady)})
        w->hide();

    // Button row.
    ARCmdOptions = button(this, "ARCmdOptions", QStringLiteral("Options"), twipsRect(60, 2670, 885, 375));
    ARCmdHelp = button(this, "ARCmdHelp", QStringLiteral("Help"), twipsRect(1015, 2670, 885, 375));
    cmdAbout = button(this, "cmdAbout", QStringLiteral("About"), twipsRect(1985, 2670, 885, 375));
    ARCmdQuit = button(this, "ARCmdQuit", QStringLiteral("Quit"), twipsRect(2940, 2670, 885, 375));
    // ArrangeButtonRow shows Help later, except on the versions it lists. On those it centres
    // About instead.
    ARCmdHelp->hide();
    connect(ARCmdQuit, &QAbstractButton::clicked, this, &frmMain::ARCmdQuit_Click);

    // Two rules: a dark one with a light grey one under it.
    Line1 = place(new QFrame(this), "Line1", twipsRect(120, 3240, 3615, 15));
    Line2 = place(new QFrame(this), "Line2", twipsRect(135, 3255, 3615, 15));
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    // A palette built from one colour takes it as the button colour. The Button background role
    // then fills each rule with exactly that colour.
    Line1->setPalette(QPalette(systemColour(SystemColour::ButtonShadow)));
    Line1->setBackgroundRole(QPalette::Button);
    Line2->setFrameShape(QFrame::NoFrame);
    Line2->setAutoFillBackground(true);
    Line2->setPalette(QPalette(systemColour(0x00E0E0E0)));
    Line2->setBackgroundRole(QPalette::Button);
    Accessibility::hide(Line1);
    Accessibility::hide(Line2);

    // Lower section.
    lblPitch = label(this, "lblPitch", QString(), twipsRect(120, 3390, 3615, 615), AppFonts::msSansSerif(8.25),
                     Qt::AlignHCenter | Qt::AlignTop);
    // Word wrap lets a long text fill the 615-twip height instead of running past the right edge.
    lblPitch->setWordWrap(true);
    lblMainURL = link(this, "lblMainURL", Promotion::KinwardAddress, twipsRect(600, 4095, 2655, 255),
                      AppFonts::msSansSerif(9.75, false, true));
    lblMainURL->setToolTip(QStringLiteral("Click to visit the Kinward website."));
    lblTellAFriend = link(this, "lblTellAFriend", QStringLiteral("Click here to tell a friend"),
                          twipsRect(720, 4455, 2415, 255), AppFonts::msSansSerif(9.75, false, true));
    lblTellAFriend->setToolTip(Promotion::TellAFriendTip);
    // Both links are drawn in pure blue through their window-text colour.
    for (QLabel* link : {lblMainURL, lblTellAFriend}) {
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
        link->setPalette(pal);
    }
    // The button starts disabled, showing "15", the same count as kCountdownTicks.
    // tmrShowUpButton_Timer counts it down and then enables it with a triangle. StartCollapsed is
    // the one path that leaves it unarmed.
    cmdCollapse = button(this, "cmdCollapse", QStringLiteral("15"), twipsRect(3600, 4485, 240, 255),
                         AppFonts::arialNarrow(8.25));
    cmdCollapse->setEnabled(false);
    cmdCollapse->setToolTip(QStringLiteral("Don't Show This Section"));
    // Its face shows a countdown or a triangle; it is read by what it does.
    cmdCollapse->setAccessibleName(QStringLiteral("Hide Lower Section"));
    // At first this reads "Available in 15 seconds". Each tick updates it while accessibility is
    // active, and it is cleared when the button arms.
    cmdCollapse->setAccessibleDescription(collapseCountdownText(15));
    // In the strip below "Quit" that the collapsed window keeps: there it
    // covers no other button, and a click meant for "Quit" never lands on it.
    cmdExpand = button(this, "cmdExpand", QStringLiteral("6"), twipsRect(3600, 3045, 240, 165), AppFonts::marlett(9.75));
    cmdExpand->setToolTip(QStringLiteral("Show Lower Section"));
    cmdExpand->setAccessibleName(QStringLiteral("Show Lower Section"));
    cmdExpand->hide();

    // Never visible: the second-start mailbox and the sorter of the alarm file.
    txtCommand = place(new QLineEdit(this), "txtCommand", QRect());
    txtCommand->hide();
    lstSorter = place(new QListWidget(this), "lstSorter", QRect());
    lstSorter->setSortingEnabled(true);
    lstSorter->hide();
    Accessibility::hide(txtCommand);
    Accessibility::hide(lstSorter);

    // This is created after every control. runSetAlarm and runButtonRowDialog change the on-top
    // setting through it, and eggBringToFront restores the window from the tray through it.
    ActiveForm1 = new ActiveForm(this);
}
