/*
 * Decides how an alarm popup rings from the settings and how late it opens, and builds the texts
 * shown when it rang unanswered or was missed. make starts from a single play and adds a fade-in
 * when set; only with keep-ringing on does lateness shorten the ring or silence it.
 */
#include "RingPlan.h"

#include "Formats.h"
#include "Settings.h"

#include <QLocale>

RingPlan RingPlan::make(const SettingsStore& store, const QDateTime& due, const QDateTime& now)
{
    RingPlan plan;
    if (store.fadeIn())
        plan.fadeInMsecs = store.fadeInSeconds() * 1000;
    if (!store.keepRinging())
        return plan;
    const qint64 limit = qint64(store.ringMinutes()) * 60 * 1000;
    // A clock set back after the alarm fired makes no popup early.
    const qint64 late = due.isValid() ? qMax<qint64>(0, due.msecsTo(now)) : 0;
    if (late >= limit) {
        plan.kind = Kind::Missed;
        return plan;
    }
    plan.kind = Kind::Ring;
    // With 5 ringing minutes (300000 ms) and opened 2 minutes late, 180000 ms are left; opened 5
    // or more minutes late, the plan is Missed.
    plan.ringMsecs = limit - late;
    return plan;
}

namespace RingText {

namespace {
QString shortTime(const QDateTime& moment)
{
    // The moment is shown in local time, in the locale's short format.
    return QLocale().toString(moment.toLocalTime().time(), QLocale::ShortFormat);
}
} // namespace

QString notAnswered(const QDateTime& from, const QDateTime& to)
{
    return QStringLiteral("Not answered: it rang from %1 to %2").arg(shortTime(from), shortTime(to));
}

QString missed(const QDateTime& due)
{
    return QStringLiteral("Missed: it was due at %1 on %2")
        .arg(shortTime(due), Formats::shortDate(due.toLocalTime().date()));
}

} // namespace RingText
