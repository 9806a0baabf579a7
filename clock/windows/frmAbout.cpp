/*
 * Builds the About dialog with a fixed layout measured in twips: centred text labels, two
 * clickable link labels, a version label and a default OK button. The constructor creates every
 * control, but the window icon, on-top setting, hand cursor and button colours wait for the first
 * show, when setVisible calls Form_Load and then Form_Activate. Form_Activate either centres the
 * dialog or lines its frame up with the main window's outer corner. With the OverMainWindow
 * placement, that step is repeated on each later activation through OwnActivation. showModeless
 * reuses a visible instance, or else creates a centred one that deletes itself when closed.
 */
#include "frmAbout.h"

#include "Accessibility.h"
#include "ActiveForm.h"
#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "HandCursor.h"
#include "LinkLabel.h"
#include "OpenLink.h"
#include "OwnActivation.h"
#include "ProgramIcon.h"
#include "Promotion.h"
#include "SystemColours.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "modTKW.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

namespace {

// Returns the same pointer with its own type kept, so a control can be created, named, positioned
// and stored in one expression.
template <typename T>
T* place(T* widget, const char* name, const QRect& rect)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

// Takes the font by value, so the font passed in stays without an underline.
QFont underlined(QFont font)
{
    font.setUnderline(true);
    return font;
}

} // namespace

frmAbout::frmAbout(QWidget* mainWindow, Placement placement)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
    , m_mainWindow(mainWindow)
    , m_placement(placement)
{
    // Taking the corner now gives Form_Activate a position to use even if the main window is
    // hidden when the dialog is later activated.
    if (mainWindow)
        m_mainCorner = outerCorner(mainWindow);
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tickwell"));
    setFixedSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    setFont(AppFonts::msSansSerif(8.25));
    useTooltipColours(this);
    Accessibility::install();

    createControls();

    // Opened from the tray, it stays centred where it was put.
    if (m_placement == Placement::OverMainWindow)
        new OwnActivation(this, [this] { Form_Activate(); });
}

frmAbout::~frmAbout() = default;

void frmAbout::createControls()
{
    // The button comes first: it is first in the tab order and has the focus.
    cmdOK = place(new ButtonPlus(QStringLiteral("OK"), this), "cmdOK", twipsRect(1440, 2790, 1005, 375));
    cmdOK->setFont(AppFonts::msSansSerif(8.25));
    cmdOK->setDefault(true);
    connect(cmdOK, &QAbstractButton::clicked, this, &frmAbout::cmdOK_Click);

    // Every centred label spans the same horizontal band, from 120 to 3735 twips. Plain text keeps
    // any markup-like characters in a string from being read as rich text.
    auto centred = [](auto* label, const char* name, int top, int height, const QFont& font) {
        place(label, name, twipsRect(120, top, 3615, height));
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    const QFont large = AppFonts::tahoma(14.25);
    const QFont normal = AppFonts::tahoma(9.75);
    const QFont small = AppFonts::tahoma(8.25);

    Label1 = centred(new QLabel(QStringLiteral("Tickwell"), this), "Label1", 90, 375, large);
    Label2 = centred(new QLabel(QStringLiteral("freeware"), this), "Label2", 450, 255, normal);
    Label3 = centred(new QLabel(QStringLiteral("brought to you by"), this), "Label3", 750, 255, normal);
    Label4 = centred(new QLabel(Promotion::MakerName, this), "Label4", 1005, 375, large);
    lblAboutURL = centred(new LinkLabel(Promotion::MakerAddress, this), "lblAboutURL", 1395, 255, underlined(normal));
    lblAboutURL->setToolTip(QStringLiteral("Click to visit Velmora's website."));
    lblAboutEmail = centred(new LinkLabel(QStringLiteral("Click here to tell a friend"), this), "lblAboutEmail", 1740,
                            255, underlined(normal));
    lblAboutEmail->setToolTip(Promotion::TellAFriendTip);
    // Both link labels get a pure blue WindowText colour on top of the palette they already have.
    for (LinkLabel* link : {lblAboutURL, lblAboutEmail}) {
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
        link->setPalette(pal);
    }
    connect(lblAboutURL, &LinkLabel::clicked, this, &frmAbout::lblAboutURL_Click);
    connect(lblAboutEmail, &LinkLabel::clicked, this, &frmAbout::lblAboutEmail_Click);
    Label7 = centred(new QLabel(QStringLiteral("Copyright \u00A9 2009 Velmora"), this), "Label7", 2130, 255, small);
    Label8 = centred(new QLabel(QStringLiteral("All rights reserved."), this), "Label8", 2400, 255, small);

    lvlVer = place(new QLabel(QStringLiteral("v1.4"), this), "lvlVer", twipsRect(3480, 120, 735, 255));
    lvlVer->setFont(AppFonts::msSansSerif(8.25));
    lvlVer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lvlVer->setTextFormat(Qt::PlainText);

    // The labels are placed one after another, so the button's lead in the tab order is kept by
    // chaining the links after it.
    setTabOrder(cmdOK, lblAboutURL);
    setTabOrder(lblAboutURL, lblAboutEmail);

    ActiveForm1 = new ActiveForm(this);
}

frmAbout* frmAbout::showModeless(QWidget* mainWindow)
{
    // Only a visible instance is reused. A hidden one is ignored and a second dialog is created.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* open = qobject_cast<frmAbout*>(w);
        if (open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* about = new frmAbout(mainWindow, Placement::Centred);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

void frmAbout::Form_Load()
{
    // Guards the one-time setup, because setVisible may show the dialog more than once.
    if (m_loaded)
        return;
    m_loaded = true;
    // 1.
    setWindowIcon(m_mainWindow ? m_mainWindow->windowIcon() : programIcon());
    // 2.
    ActiveForm1->setOnTop(modTKW::OnTopOption);
    // 3.
    const QCursor hand = loadHandCursor(AppPaths::programFolder());
    lblAboutURL->setCursor(hand);
    lblAboutEmail->setCursor(hand);
    // 4.
    SetButtonColours(this);
}

void frmAbout::Form_Activate()
{
    // Centred placement applies both when asked for and when there is no main window to follow.
    if (m_placement == Placement::Centred || !m_mainWindow) {
        placeCentred();
        return;
    }
    // The stored corner is refreshed only while the main window is visible. Otherwise the last
    // corner seen is used, which may be the one taken at construction.
    if (m_mainWindow->isVisible())
        m_mainCorner = outerCorner(m_mainWindow);
    moveFrameTo(this, m_mainCorner);
}

void frmAbout::placeCentred()
{
    centreOnScreen(this, m_mainWindow ? m_mainWindow->screen() : nullptr, m_mainWindow);
}

void frmAbout::setVisible(bool visible)
{
    // Runs only on the change from hidden to visible, before the base class maps the window.
    if (visible && !isVisible()) {
        Form_Load();
        // The first activation: placed before it is mapped, so it never jumps.
        Form_Activate();
    }
    QDialog::setVisible(visible);
}

void frmAbout::cmdOK_Click()
{
    // For a dialog created by showModeless, WA_DeleteOnClose makes this close delete it as well.
    close();
}

void frmAbout::lblAboutURL_Click()
{
    OpenLink(Promotion::MakerPage);
}

void frmAbout::lblAboutEmail_Click()
{
    OpenLink(Promotion::tellAFriendMail());
}
