// The alarm panel: "Set New Alarm", "Delete Alarm", and what a line of the
// list offers: edit, off and on, skip the next time, delete.
#include "frmMain.h"

#include "Accessibility.h"
#include "ActiveForm.h"
#include "Clock.h"
#include "DateSerial.h"
#include "Formats.h"
#include "ListAlarms.h"
#include "MessageBoxes.h"
#include "RunLog.h"
#include "frmSetAlarm.h"
#include "modTKW.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>

namespace {

// The list's keys and its context menu, without a class of its own for the list.
class AlarmListKeys final : public QObject
{
public:
    AlarmListKeys(frmMain* window, QListWidget* list)
        : QObject(list)
        , m_window(window)
        , m_list(list)
    {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched == m_list) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                m_window->editSelectedAlarm();
                return true;
            }
            if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
                m_window->ARCmdDeleteAlarm_Click();
                return true;
            }
            // Shift+F10 is the menu key of keyboards without one.
            if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
                m_window->showAlarmMenu(m_window->alarmMenuPlace());
                return true;
            }
        }
        if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            const bool mouse = menu->reason() == QContextMenuEvent::Mouse;
            if (mouse && watched == m_list->viewport()) {
                // The line under the pointer is the one the menu is for.
                QListWidgetItem* item = m_list->itemAt(menu->pos());
                if (!item)
                    return true;
                m_list->setCurrentItem(item);
            }
            m_window->showAlarmMenu(mouse ? menu->globalPos() : m_window->alarmMenuPlace());
            return true;
        }
        if (event->type() == QEvent::FocusIn && watched == m_list && Accessibility::listening()) {
            // Coming into the list, a screen reader reads the list and its
            // size only; after that, the selected alarm, as an arrow key would.
            QMetaObject::invokeMethod(
                m_list,
                [list = m_list] {
                    const int row = list->currentRow();
                    if (!list->hasFocus() || row < 0)
                        return;
                    QAccessibleEvent focus(list, QAccessible::Focus);
                    focus.setChild(row);
                    Accessibility::send(&focus);
                },
                Qt::QueuedConnection);
        }
        if (event->type() == QEvent::MouseButtonDblClick && watched == m_list->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && m_list->itemAt(mouse->position().toPoint())) {
                m_list->setCurrentItem(m_list->itemAt(mouse->position().toPoint()));
                m_window->editSelectedAlarm();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmMain* m_window;
    QListWidget* m_list;
};

} // namespace

void frmMain::wireAlarmList()
{
    new AlarmListKeys(this, lstAlarms);
    mnuAlarm = new QMenu(this);
    mnuAlarm->setObjectName(QStringLiteral("mnuAlarm"));
    mnuAlarm->setTitle(QStringLiteral("Alarm"));
    mnuAlarm->setAccessibleName(QStringLiteral("Alarm"));
    mnuAlarmEdit = mnuAlarm->addAction(QStringLiteral("&Edit\u2026"));
    mnuAlarmEdit->setObjectName(QStringLiteral("mnuAlarmEdit"));
    mnuAlarmOnOff = mnuAlarm->addAction(QStringLiteral("Turn &Off"));
    mnuAlarmOnOff->setObjectName(QStringLiteral("mnuAlarmOnOff"));
    mnuAlarmSkip = mnuAlarm->addAction(QStringLiteral("S&kip Next"));
    mnuAlarmSkip->setObjectName(QStringLiteral("mnuAlarmSkip"));
    mnuAlarm->addSeparator();
    mnuAlarmDelete = mnuAlarm->addAction(QStringLiteral("&Delete"));
    mnuAlarmDelete->setObjectName(QStringLiteral("mnuAlarmDelete"));
    mnuAlarmDelete->setShortcut(QKeySequence::Delete); // shown, handled by the list
    mnuAlarmDelete->setShortcutContext(Qt::WidgetShortcut);
    connect(mnuAlarmEdit, &QAction::triggered, this, [this] { editAlarm(m_menuAlarm, m_menuSlot); });
    connect(mnuAlarmOnOff, &QAction::triggered, this, [this] { turnAlarmOffOrOn(m_menuAlarm, m_menuSlot); });
    connect(mnuAlarmSkip, &QAction::triggered, this, [this] { skipAlarm(m_menuAlarm, m_menuSlot); });
    connect(mnuAlarmDelete, &QAction::triggered, this, [this] { deleteAlarm(m_menuAlarm, m_menuSlot); });
}

int frmMain::selectedAlarmSlot() const
{
    const QList<QListWidgetItem*> selected = lstAlarms->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int s = lstAlarms->row(selected.first());
    if (s < 0 || s >= AlarmTable::UsableSlots || !modTKW::Alarms.isUsed(s))
        return -1;
    return s;
}

QPoint frmMain::alarmMenuPlace() const
{
    // Under the selected line, as a keyboard user's eye expects it.
    QListWidgetItem* item = lstAlarms->currentItem();
    const QRect line = item ? lstAlarms->visualItemRect(item) : QRect();
    const QPoint at = line.isValid() ? line.bottomLeft() + QPoint(line.height(), 0) : QPoint(0, 0);
    return lstAlarms->viewport()->mapToGlobal(at);
}

void frmMain::prepareAlarmMenu(const AlarmRecord& alarm)
{
    const QString spoken = spokenAlarmLine(alarm.due, alarm.message, alarm.repeat, alarm.off);
    mnuAlarm->setAccessibleDescription(spoken);
    mnuAlarmOnOff->setText(alarm.off ? QStringLiteral("Turn &On") : QStringLiteral("Turn &Off"));
    // Only a series that is on has a next time to skip.
    mnuAlarmSkip->setVisible(alarm.repeat.repeats() && !alarm.off);
}

void frmMain::showAlarmMenu(const QPoint& globalPos)
{
    const int s = selectedAlarmSlot();
    if (s < 0)
        return;
    // The tick goes on while the menu is open: the item acts on this alarm,
    // found again wherever the tick has moved it.
    m_menuAlarm = modTKW::Alarms.record(s);
    m_menuSlot = s;
    prepareAlarmMenu(m_menuAlarm);
    mnuAlarm->exec(globalPos);
}

void frmMain::runSetAlarm(const AlarmRecord* editing, int slot)
{
    frmSetAlarm dialog(this, lstAlarms, editing, slot);
    // A window kept on top would stand over the dialog's message boxes.
    const bool onTop = ActiveForm1->OnTop();
    if (onTop)
        ActiveForm1->setOnTop(false);
    execOwnDialog(dialog);
    if (onTop && !isUnloaded())
        ActiveForm1->setOnTop(true);
}

void frmMain::ARCmdSetAlarm_Click()
{
    WriteRunLog(QStringLiteral("Entering ARCmdSetAlarm_Click Sub"));
    runSetAlarm(nullptr, -1);
    WriteRunLog(QStringLiteral("Exiting ARCmdSetAlarm_Click Sub"));
}

void frmMain::editSelectedAlarm()
{
    const int s = selectedAlarmSlot();
    if (s >= 0)
        editAlarm(modTKW::Alarms.record(s), s);
}

void frmMain::editAlarm(const AlarmRecord& alarm, int slot)
{
    if (isUnloaded())
        return;
    runSetAlarm(&alarm, slot);
}

void frmMain::storeAndRelist(const AlarmRecord& alarm)
{
    modTKW::SaveAlarms();
    modTKW::LoadAlarms();
    ListAlarms(lstAlarms);
    // The line acted on stays selected, so the keyboard can go on with it.
    const int now = findShownAlarm(modTKW::Alarms, alarm, -1);
    if (now >= 0 && now < lstAlarms->count())
        lstAlarms->setCurrentRow(now);
}

void frmMain::turnAlarmOffOrOn(const AlarmRecord& shown, int slot)
{
    const int s = findShownAlarm(modTKW::Alarms, shown, slot);
    if (s < 0 || isUnloaded())
        return;
    AlarmRecord alarm = modTKW::Alarms.record(s);
    if (!alarm.off) {
        alarm.off = true;
    } else if (!turnAlarmOn(alarm, Clock::instance().now())) {
        // Its moment has passed: the user picks a new one. Until then it stays off.
        editAlarm(alarm, s);
        return;
    }
    modTKW::Alarms.set(s, alarm);
    storeAndRelist(alarm);
}

void frmMain::skipAlarm(const AlarmRecord& shown, int slot)
{
    const int s = findShownAlarm(modTKW::Alarms, shown, slot);
    if (s < 0 || isUnloaded())
        return;
    AlarmRecord alarm = modTKW::Alarms.record(s);
    if (alarm.off || !skipNextAlarm(alarm))
        return;
    modTKW::Alarms.set(s, alarm);
    storeAndRelist(alarm);
}

QString frmMain::deleteConfirmationText(double due, const QString& message, const Recurrence& repeat)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(due);
    const QString time = Formats::longTime(when.time);
    const QString date = Formats::shortDate(when.date);
    if (repeat.repeats()) {
        return QStringLiteral("Delete this repeating alarm and all its future occurrences?\n\n\nTime:  ") + time
            + QStringLiteral("\n\nNext:  ") + date + QStringLiteral("\n\nRepeats:  ") + repeat.spoken()
            + QStringLiteral("\n\nName:  ") + message + QStringLiteral("\n\n");
    }
    return QStringLiteral("Delete this alarm?\n\n\nTime:  ") + time + QStringLiteral("\n\nDate:  ") + date
        + QStringLiteral("\n\nName:  ") + message + QStringLiteral("\n\n");
}

void frmMain::ARCmdDeleteAlarm_Click()
{
    const int s = selectedAlarmSlot();
    if (s >= 0)
        deleteAlarm(modTKW::Alarms.record(s), s);
}

void frmMain::deleteAlarm(const AlarmRecord& alarm, int s)
{
    if (!MessageBoxes::instance().askYesNo(this, QStringLiteral("Delete Alarm?"),
                                           deleteConfirmationText(alarm.due, alarm.message, alarm.repeat)))
        return;
    if (isUnloaded())
        return;

    // The clock kept ticking while the box was open: delete the one that was
    // shown, wherever it is now; if it has fired itself, there is nothing
    // left to delete.
    const int slot = findShownAlarm(modTKW::Alarms, alarm, s);
    if (slot < 0)
        return;

    modTKW::Alarms.AlarmDue[slot] = 0;
    modTKW::SaveAlarms();
    modTKW::LoadAlarms();
    ListAlarms(lstAlarms);
}
