#include "ListAlarms.h"

#include "AppFonts.h"
#include "DateSerial.h"
#include "Formats.h"
#include "modTKW.h"

#include <QFontMetricsF>

#include <QListWidget>

namespace {

// A line as the screen shows it, cut to its column; a screen reader reads
// the whole alarm instead, worked out only when it asks.
class AlarmListItem : public QListWidgetItem
{
public:
    AlarmListItem(const QString& line, double due, const QString& message, const Recurrence& repeat)
        : QListWidgetItem(line)
        , m_due(due)
        , m_message(message)
        , m_repeat(repeat)
    {
    }

    QVariant data(int role) const override
    {
        if (role == Qt::AccessibleTextRole)
            return spokenAlarmLine(m_due, m_message, m_repeat);
        // The date column of a repeating alarm shows its rule: the next
        // date is a pointer's rest away.
        if (role == Qt::ToolTipRole && m_repeat.repeats())
            return spokenAlarmLine(m_due, m_message, m_repeat);
        return QListWidgetItem::data(role);
    }

private:
    double m_due;
    QString m_message;
    Recurrence m_repeat;
};

} // namespace

void ListAlarms(QListWidget* list)
{
    if (!list)
        return;
    list->clear();
    const AlarmTable& table = modTKW::Alarms;
    const int used = table.usedCount();
    for (int i = 0; i < AlarmTable::UsableSlots; ++i) {
        if (table.isUsed(i)) {
            const QString line
                = alarmListLine(table.AlarmDue[i], table.AlarmMessage[i], used, QLocale(), table.AlarmRepeat[i]);
            list->addItem(new AlarmListItem(line, table.AlarmDue[i], table.AlarmMessage[i], table.AlarmRepeat[i]));
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

QString spokenAlarmLine(double due, const QString& message, const Recurrence& repeat)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(due);
    QString text = message;
    text.replace(QLatin1String("[vbCrLf]"), QLatin1String(" "));
    const QString rule
        = repeat.repeats() ? QStringLiteral("Repeats ") + repeat.spoken() + QStringLiteral(", next ") : QString();
    return rule + Formats::shortDate(when.date) + QLatin1String(", ") + Formats::longTime(when.time)
        + QLatin1String(", ") + text;
}

QFont alarmListFont()
{
    QFont font = AppFonts::courierNew(8.25);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    if (advance > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 7.0 - advance);
    return font;
}
