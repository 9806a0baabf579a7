#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// A snoozed alarm on its way from a popup to the running clock, which alone
// writes alarms.dat. One line of UTF-8:
//   Snooze¤<id>¤<due number>¤<message as stored>¤<sound>
// The id lets a popup ask again after a lost answer without the alarm being
// added twice. The clock answers one word and a line feed: Ok, Full, Failed,
// or Busy while it has not read alarms.dat yet, which the popup asks again
// after.
struct SnoozeRequest {
    QString id;
    double due = 0; // date-time serial number, written with a "." point
    QString message; // line breaks as the stored marker
    QString sound;

    // What the line starts with; the mailbox takes longer lines only after it.
    static QByteArray prefix();
    // The whole line with its line feed, within MaxBytes.
    static constexpr int MaxBytes = 8192;
    // A message as the Set Alarm dialog stores it is at most 640 characters.
    static constexpr int MaxMessageChars = 1024;
    static constexpr int MaxSoundBytes = 4096;
    static constexpr int MaxIdChars = 64;

    // The line without its line feed; empty when a field cannot travel (too
    // long, or holding a line break or the separator).
    QByteArray encode() const;
    // nullopt for anything malformed: wrong keyword, field count, id, a due
    // number a line of alarms.dat could not hold (isUsableDue), an empty or
    // over-long message, text that is not UTF-8.
    static std::optional<SnoozeRequest> decode(QByteArrayView line);
};

namespace SnoozeReply {
inline constexpr char Ok[] = "OK";
inline constexpr char Full[] = "FULL";
inline constexpr char Failed[] = "FAILED";
inline constexpr char Busy[] = "BUSY";
} // namespace SnoozeReply
