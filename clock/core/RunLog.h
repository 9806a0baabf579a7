#pragma once

#include <QString>

// Appends "<short date>-<long time>:  <message>" and CRLF to run.log in the
// data folder. A log that cannot be written is skipped: logging must never
// stop the program. Dates and times follow QLocale(), the default locale.
void WriteRunLog(const QString& message);
