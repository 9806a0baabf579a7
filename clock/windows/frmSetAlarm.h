#pragma once

#include <QDialog>
#include <QPointer>

#include "AlarmTable.h"
#include "Recurrence.h"

#include <array>
#include <optional>

class ActiveForm;
class ButtonPlus;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimeEdit;

// The dialog in which the user creates one alarm, or changes one as "Edit
// Alarm". Created afresh for every opening; "Set" stores the alarm in the
// table and in alarms.dat itself.
//
// It has no Qt parent on purpose: its opener is hidden while it is open, and a
// window that belongs to a hidden one gets no taskbar entry and can be lost
// behind other windows.
class frmSetAlarm : public QDialog
{
    Q_OBJECT

public:
    // mainWindow gives the icon and the place the dialog opens at; alarmList is
    // the list "Set" refills. Either may be null.
    // With `editing`, the dialog shows that alarm and "Set" stores what it
    // shows in its place (found again as the clock may have moved it), or
    // adds it when it has gone meanwhile: one alarm, never two.
    explicit frmSetAlarm(QWidget* mainWindow, QListWidget* alarmList, const AlarmRecord* editing = nullptr,
                         int editingSlot = -1);
    ~frmSetAlarm() override;

    void Form_Activate();
    void ARCmdBrowse_Click();
    void ARCmdPreview_Click();
    void ARCmdSet_Click();
    void ARCmdCancel_Click();

    // The step the load had reached, as the error box reports it (6 when complete).
    int loadTrail() const { return m_trail; }

    // The limit of the message as the user types it; a line break counts two.
    static constexpr int MaxMessageLength = 160;
    static int typedLength(const QString& text);
    // Line breaks (CR LF, CR or LF) replaced by the stored marker.
    static QString storedMessage(const QString& typed);

    ActiveForm* ActiveForm1 = nullptr;
    QDateEdit* dtpTargetDate = nullptr;
    QTimeEdit* dtpTargetTime = nullptr;
    QPlainTextEdit* txtAlarmMessage = nullptr;
    QLabel* lblAlarmMessage = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLineEdit* txtAlarmWAV = nullptr;
    ButtonPlus* ARCmdSet = nullptr;
    ButtonPlus* ARCmdCancel = nullptr;
    ButtonPlus* ARCmdBrowse = nullptr;
    ButtonPlus* ARCmdPreview = nullptr;
    // Below the buttons, so that every other control keeps its place.
    QLabel* lblRepeat = nullptr;
    QComboBox* cboRepeat = nullptr;
    std::array<QCheckBox*, 7> ckRepeatDay{}; // Monday first
    // Under the day boxes, shown while "Chosen days" has none ticked.
    QLabel* lblRepeatDays = nullptr;

    // The choices of cboRepeat, in their order.
    enum RepeatChoice { Never, EveryDay, MondayToFriday, EveryWeek, ChosenDays };
    // The rule the day boxes show.
    Recurrence repeat() const;

    static constexpr int ClientWidthTwips = 3900;
    static constexpr int ClientHeightTwips = 4290;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createRepeatControls();
    void Form_Load();
    void txtAlarmMessage_Change();
    void cboRepeat_Click();
    void ckRepeatDay_Click();
    void showRepeat(const Recurrence& rule);
    void showRepeatDaysHint();
    void showAlarm(const AlarmRecord& alarm);
    void setSoundPath(const QString& path);
    void prepareFileDialog(QFileDialog& dialog) const;

    QPointer<QWidget> m_mainWindow;
    QPointer<QListWidget> m_alarmList;
    QPoint m_mainCorner; // the main window's outer top-left corner
    int m_trail = 0;
    bool m_limiting = false;
    bool m_showingRepeat = false;
    bool m_followingDays = false; // the list is being set to what the boxes show
    std::optional<AlarmRecord> m_editing;
    int m_editingSlot = -1;
    // The due moment composed at the last press of "Set".
    double m_due = 0;
};
