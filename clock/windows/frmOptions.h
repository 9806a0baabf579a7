#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class ActiveForm;
class ButtonPlus;
class QCheckBox;
class QSpinBox;

// The clock's options. Reads them afresh at every opening; OK
// stores them all and redoes the log-on registration, Cancel and the close
// box store nothing.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    // mainWindow gives the dialog its icon and the corner it opens over;
    // it must still be on screen when the dialog is made.
    explicit frmOptions(QWidget* mainWindow = nullptr);
    ~frmOptions() override;

    void Form_Load();
    void Form_Activate();
    void ARCmdOK_Click();
    void ARCmdCancel_Click();

    // The program the log-on entries start: the running one unless a test
    // pretends otherwise.
    void setProgram(const QString& folder, const QString& fileName);

    void setVisible(bool visible) override;

    ActiveForm* ActiveForm1 = nullptr;
    QCheckBox* ckAlwaysOnTop = nullptr;
    QCheckBox* ckStartWithWindows = nullptr;
    QCheckBox* ckEggLimit = nullptr;
    QCheckBox* ck24HrAlarm = nullptr;
    // Snooze in the alarm popups, and its minutes beside it.
    QCheckBox* ckSnooze = nullptr;
    QSpinBox* txtSnoozeMinutes = nullptr;
    // How the popups ring, in a column of their own beside the rest.
    QCheckBox* ckKeepRinging = nullptr;
    QSpinBox* txtRingMinutes = nullptr;
    QCheckBox* ckFadeIn = nullptr;
    QSpinBox* txtFadeInSeconds = nullptr;
    QCheckBox* ckNotify = nullptr;
    ButtonPlus* ARCmdOK = nullptr;
    ButtonPlus* ARCmdCancel = nullptr;

    // Wider than designed, for the minutes beside the snooze choice and
    // the column of ringing choices.
    static constexpr int ClientWidthTwips = 8040;
    static constexpr int RingColumnLeft = 4500;
    static constexpr int ClientHeightTwips = 3210;

private:
    void createControls();

    QPointer<QWidget> m_mainWindow;
    QPoint m_mainCorner; // outer top-left corner of the main window
    QPoint m_mainInset; // from there to its inner rectangle
    QString m_programFolder;
    QString m_programFileName;
    // As read at load: the snooze keys are written only when changed, so a
    // user who leaves them alone keeps the settings file as it was.
    bool m_loadedSnooze = false;
    int m_loadedSnoozeMinutes = 0;
    bool m_loadedKeepRinging = false;
    int m_loadedRingMinutes = 0;
    bool m_loadedFadeIn = false;
    int m_loadedFadeInSeconds = 0;
    bool m_loadedNotify = false;
};
