// The button row, the collapse button of the lower section and its links.
#include "frmMain.h"

#include "Accessibility.h"
#include "ActiveForm.h"
#include "AppFonts.h"
#include "ButtonPlus.h"
#include "ErrorNumbers.h"
#include "KeyState.h"
#include "LinkLabel.h"
#include "MessageBoxes.h"
#include "OpenLink.h"
#include "OsVersion.h"
#include "Promotion.h"
#include "Twips.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmOptions.h"
#include "modTKW.h"

#include <QFontDatabase>
#include <QFrame>
#include <QStringList>

#include <exception>

namespace
{

constexpr int kCountdownTicks = 15;

// Marlett draws its "5" as an upward and its "6" as a downward triangle.
// Without the font the digits would show as digits, so the triangles come
// from the ordinary font instead.
void showTriangle(ButtonPlus* button, bool up, qreal pt)
{
    const QFont marlett = AppFonts::marlett(pt);
    if (QFontDatabase::hasFamily(marlett.family())) {
        button->setFont(marlett);
        button->setText(up ? QStringLiteral("5") : QStringLiteral("6"));
    } else {
        QFont plain = button->font();
        plain.setPointSizeF(pt * 0.8);
        button->setFont(plain);
        button->setText(up ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    }
}

} // namespace

void frmMain::connectButtonRow()
{
    // Smaller than the collapse button's: it has the 11 pixels below the row.
    showTriangle(cmdExpand, false, 7);
    connect(ARCmdOptions, &QAbstractButton::clicked, this, &frmMain::ARCmdOptions_Click);
    connect(ARCmdHelp, &QAbstractButton::clicked, this, &frmMain::ARCmdHelp_Click);
    connect(cmdAbout, &QAbstractButton::clicked, this, &frmMain::cmdAbout_Click);
    connect(lblMainURL, &LinkLabel::clicked, this, &frmMain::lblMainURL_Click);
    connect(lblTellAFriend, &LinkLabel::clicked, this, &frmMain::lblTellAFriend_Click);
    connect(cmdCollapse, &QAbstractButton::clicked, this, &frmMain::cmdCollapse_Click);
    connect(cmdExpand, &QAbstractButton::clicked, this, &frmMain::cmdExpand_Click);
    connect(&tmrShowUpButton, &QTimer::timeout, this, &frmMain::tmrShowUpButton_Timer);
}

void frmMain::runButtonRowDialog(QDialog& dialog)
{
    ActiveForm1->setOnTop(false);
    execOwnDialog(dialog);
    if (isUnloaded())
        return;
    // The Options dialog may have changed it.
    ActiveForm1->setOnTop(modTKW::OnTopOption);
}

void frmMain::ARCmdOptions_Click()
{
    frmOptions options(this);
    runButtonRowDialog(options);
}

void frmMain::ARCmdHelp_Click()
{
    try {
        frmHelp help(this);
        runButtonRowDialog(help);
    } catch (const std::exception& failure) {
        // Shown with no owner: the main window is hidden at this point.
        MessageBoxes::instance().inform(
            nullptr, QStringLiteral("Tickwell"), ErrorNumbers::boxText(ErrorNumbers::forException(failure)));
        // Left hidden, the clock would be out of reach with nothing on screen.
        if (isUnloaded())
            return;
        show();
        ActiveForm1->setOnTop(modTKW::OnTopOption);
    }
}

void frmMain::cmdAbout_Click()
{
    frmAbout about(this);
    runButtonRowDialog(about);
}

void frmMain::lblMainURL_Click()
{
    OpenLink(Promotion::KinwardPage);
}

void frmMain::lblTellAFriend_Click()
{
    OpenLink(Promotion::tellAFriendMail());
}

void frmMain::tmrShowUpButton_Timer()
{
    ++UpButtonTicks;
    if (UpButtonTicks < kCountdownTicks) {
        cmdCollapse->setText(QString::number(kCountdownTicks - UpButtonTicks));
        if (QAccessible::isActive())
            cmdCollapse->setAccessibleDescription(collapseCountdownText(kCountdownTicks - UpButtonTicks));
        return;
    }
    tmrShowUpButton.stop();
    // Its tooltip describes it from now on.
    cmdCollapse->setAccessibleDescription(QString());
    showTriangle(cmdCollapse, true, 10);
    cmdCollapse->show();
    cmdCollapse->setEnabled(true);
}

void frmMain::cmdCollapse_Click()
{
    const bool hadFocus = cmdCollapse->hasFocus();
    setFixedHeight(twips(CollapsedHeightTwips - FrameTwips));
    Line1->hide();
    Line2->hide();
    // Without a way back the lower section would stay away until a restart.
    cmdExpand->show();
    cmdExpand->raise();
    if (hadFocus)
        cmdExpand->setFocus();
    m_collapsed = true;
}

void frmMain::cmdExpand_Click()
{
    const bool hadFocus = cmdExpand->hasFocus();
    setFixedHeight(twips(ExpandedHeightTwips - FrameTwips));
    cmdExpand->hide();
    Line1->show();
    Line2->show();
    if (hadFocus && cmdCollapse->isEnabled())
        cmdCollapse->setFocus();
    m_collapsed = false;
}

bool frmMain::CheckUPKey()
{
    return KeyState::instance().upArrowDown();
}

void frmMain::StartCollapsed()
{
    if (!CheckUPKey())
        return;
    cmdCollapse_Click();
    tmrShowUpButton.stop();
    // Asked for at start, the collapsed form lasts the run: the collapse
    // button never arms, so expanding would be a way out with no way back.
    cmdExpand->hide();
    // No countdown will run.
    cmdCollapse->setAccessibleDescription(QString());
}

QString frmMain::collapseCountdownText(int seconds)
{
    return seconds == 1 ? QStringLiteral("Available in 1 second")
                        : QStringLiteral("Available in %1 seconds").arg(seconds);
}

void frmMain::ArrangeButtonRow()
{
    static const QStringList noHelp
        = { QStringLiteral("WinNT351"), QStringLiteral("WinME"), QStringLiteral("Win98"), QStringLiteral("Win95") };
    if (noHelp.contains(GetOSVersion())) {
        // Centred on the client area, which is what the eye takes for the window.
        cmdAbout->move(width() / 2 - cmdAbout->width() / 2, cmdAbout->y());
    } else {
        ARCmdHelp->show();
    }
}
