#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

class ActiveForm;
class ButtonPlus;
class LinkLabel;
class QLabel;
class QWindow;

// The About window: product, version, maker and two links. Created when
// opened and destroyed when closed; its load runs at its first showing.
//
// Two ways to open it:
// - from the main window's button row, modally, placed over the main window:
//       frmAbout about(mainWindow);
//       mainWindow->execOwnDialog(about);
//   It moves to the main window's left and top edges whenever it is
//   activated from within the program, the first showing included.
// - from the tray menu, without blocking and centred on the screen:
//       frmAbout::showModeless(mainWindow);
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    enum class Placement { OverMainWindow, Centred };

    // The main window gives its icon and its position, taken here while it is
    // still shown; it may be nullptr.
    explicit frmAbout(QWidget* mainWindow, Placement placement = Placement::OverMainWindow);
    ~frmAbout() override;

    // Opens a centred, modeless About window that deletes itself when closed,
    // or brings forward an About window that is already open.
    static frmAbout* showModeless(QWidget* mainWindow);

    // Runs once, at the first showing at the latest.
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void lblAboutURL_Click();
    void lblAboutEmail_Click();

    Placement placement() const { return m_placement; }

    // Controls, named as in the layout so tests find them.
    ActiveForm* ActiveForm1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    LinkLabel* lblAboutURL = nullptr;
    LinkLabel* lblAboutEmail = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lvlVer = nullptr;
    ButtonPlus* cmdOK = nullptr;

    static constexpr int ClientWidthTwips = 3900;
    static constexpr int ClientHeightTwips = 3240;

    void setVisible(bool visible) override;

private:
    void createControls();
    void placeCentred();

    QPointer<QWidget> m_mainWindow;
    // Where the main window's frame was when last seen: a hidden main
    // window's frame is no longer known.
    QPoint m_mainCorner;
    Placement m_placement;
    bool m_loaded = false;
};
