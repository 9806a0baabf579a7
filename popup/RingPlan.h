#pragma once

#include <QDateTime>
#include <QString>

class SettingsStore;

// How one popup rings, decided once when it opens: from the options and
// from how late it opens after the alarm's due moment.
struct RingPlan {
    enum class Kind {
        Once, // the sound once, as it always was
        Ring, // again and again until answered, for ringMsecs at most
        Missed, // opened after the ring would have ended: silent
    };
    Kind kind = Kind::Once;
    qint64 ringMsecs = 0;
    int fadeInMsecs = 0;

    // due may be invalid: then the popup counts as opened on time.
    static RingPlan make(const SettingsStore& store, const QDateTime& due, const QDateTime& now);
};

namespace RingText {
// "Not answered: it rang from 7:00 AM to 7:05 AM", in the user's time format.
QString notAnswered(const QDateTime& from, const QDateTime& to);
// "Missed: it was due at 7:00 AM on 12/9/2026".
QString missed(const QDateTime& due);
} // namespace RingText
