#include "ListAlarms.h"

#include "AppFonts.h"
#include "DateSerial.h"
#include "Formats.h"
#include "frmMain.h"
#include "modTKW.h"

#include <QFontMetricsF>

#include <QListWidget>

#include <optional>

namespace {

// A line as the screen shows it, cut to its column; a screen reader reads
// the whole alarm instead, worked out only when it asks.
class AlarmListItem : public QListWidgetItem
{
public:
    AlarmListItem(const QString& line, const AlarmRecord& alarm)
        : QListWidgetItem(line)
        , m_due(alarm.due)
        , m_message(alarm.message)
        , m_repeat(alarm.repeat)
        , m_off(alarm.off)
    {
    }

    QVariant data(int role) const override
    {
        if (role == Qt::AccessibleTextRole)
            return spokenAlarmLine(m_due, m_message, m_repeat, m_off);
        // The date column of a repeating alarm shows its rule, and of one
        // that is off "Off": the date is a pointer's rest away.
        if (role == Qt::ToolTipRole && (m_repeat.repeats() || m_off))
            return spokenAlarmLine(m_due, m_message, m_repeat, m_off);
        return QListWidgetItem::data(role);
    }

private:
    double m_due;
    QString m_message;
    Recurrence m_repeat;
    bool m_off;
};

} // namespace

void ListAlarms(QListWidget* list)
{
    if (!list)
        return;
    list->clear();
    const AlarmTable& table = modTKW::Alarms;
    const int used = table.usedCount();
    // Greyed as a disabled line is; the palette is looked up once.
    std::optional<QBrush> grey;
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (table.isUsed(i)) {
            const QString line = alarmListLine(table.AlarmDue[i], table.AlarmMessage[i], used, QLocale(),
                                               table.AlarmRepeat[i], table.AlarmOff[i]);
            auto* item = new AlarmListItem(line, table.record(i));
            if (table.AlarmOff[i]) {
                if (!grey)
                    grey = list->palette().brush(QPalette::Disabled, QPalette::Text);
                item->setForeground(*grey);
            }
            list->addItem(item);
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    // Whatever changed the alarms, the tray names the next one.
    if (auto* main = qobject_cast<frmMain*>(list->window()))
        main->showNextAlarmInTray();
}

QString spokenAlarmLine(double due, const QString& message, const Recurrence& repeat, bool off)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(due);
    QString text = message;
    text.replace(QLatin1String("[vbCrLf]"), QLatin1String(" "));
    const QString rule
        = repeat.repeats() ? QStringLiteral("Repeats ") + repeat.spoken() + QStringLiteral(", next ") : QString();
    return (off ? QStringLiteral("Off, ") : QString()) + rule + Formats::shortDate(when.date) + QLatin1String(", ")
        + Formats::longTime(when.time) + QLatin1String(", ") + text;
}

QFont alarmListFont()
{
    QFont font = AppFonts::courierNew(8.25);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    if (advance > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 7.0 - advance);
    return font;
}
