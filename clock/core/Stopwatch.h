#pragma once

#include <QString>
#include <QtGlobal>

namespace Stopwatch {

// A run ends at the first reading past one hour.
constexpr qint32 LimitMsecs = 3600000;

// The stopwatch display for a count of milliseconds: "00:ss.t" below one
// minute, "mm:ss.t" from one minute on, tenths rounded half up. Seconds that
// round up to 60.0 carry into the minutes (01:00.0, 06:00.0, 60:00.0), except
// that a reading of 60 to 69 minutes shows "1:00:00" then. A negative count,
// which a working counter never gives, shows its minus signs (00:-01.2).
QString elapsedText(qint32 msecs);

} // namespace Stopwatch
