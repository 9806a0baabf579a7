#pragma once

#include <QDialog>
#include <QPointer>

class ButtonPlus;
class RichTextBox;

// The Help window: "TKWHelp.rtf" from the program folder, read-only, centred
// on the screen. Created when opened and destroyed when closed; its load runs
// at its first showing, so a missing help file is reported before the window
// appears, which then opens empty. The button row opens it modally.
class frmHelp : public QDialog
{
    Q_OBJECT

public:
    // The main window only tells which screen to centre on; it may be nullptr.
    explicit frmHelp(QWidget* mainWindow = nullptr);
    ~frmHelp() override;

    // Runs once, at the first showing at the latest.
    void Form_Load();
    void cmdOK_Click();

    ButtonPlus* cmdOK = nullptr;
    RichTextBox* RTB1 = nullptr;

    static constexpr int ClientWidthTwips = 4140;
    static constexpr int ClientHeightTwips = 4290;
    // A help file larger than this is refused rather than read into memory.
    static constexpr qint64 MaxHelpFileBytes = 16 * 1024 * 1024;

    void setVisible(bool visible) override;

private:
    QPointer<QWidget> m_mainWindow;
    bool m_loaded = false;
};
