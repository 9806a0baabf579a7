// Alarms snoozed in a popup come back here: the clock alone writes alarms.dat,
// so a popup hands its alarm over the mailbox and waits for this answer.
#include "frmMain.h"

#include "ListAlarms.h"
#include "SnoozeRequest.h"
#include "modTKW.h"

namespace {
// Enough to recognise a popup asking again after its answer was lost.
constexpr int kRememberedIds = 256;
} // namespace

QByteArray frmMain::AddSnoozedAlarm(const SnoozeRequest& request)
{
    if (m_snoozeIds.contains(request.id))
        return SnoozeReply::Ok;
    if (m_unloaded)
        return SnoozeReply::Failed;
    // The popup asks again shortly; the table would not hold the file's alarms yet.
    if (!m_alarmsLoaded)
        return SnoozeReply::Busy;
    const int slot = modTKW::Alarms.firstFreeSlot();
    if (slot < 0)
        return SnoozeReply::Full;
    modTKW::Alarms.set(slot, {request.due, request.message, request.sound});
    if (!modTKW::SaveAlarms()) {
        // Not in the file: the popup stays open and says so, so the table
        // must not keep it either, or it would come back as well.
        modTKW::Alarms.set(slot, {});
        return SnoozeReply::Failed;
    }
    modTKW::LoadAlarms();
    ListAlarms(lstAlarms);
    m_snoozeIds.append(request.id);
    if (m_snoozeIds.size() > kRememberedIds)
        m_snoozeIds.removeFirst();
    return SnoozeReply::Ok;
}
