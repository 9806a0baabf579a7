#include "RunLog.h"

#include "AppPaths.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Formats.h"
#include "TextEncoding.h"

#include <QLocale>

void WriteRunLog(const QString& message)
{
    // QLocale() is the system locale unless a test has pinned another one.
    const QLocale locale;
    // Date and time are read from the clock separately, each at its own moment.
    const QString date = Formats::shortDate(Clock::instance().today(), locale);
    const QString time = Formats::longTime(Clock::instance().now().time(), locale);
    const QString line = date + QLatin1Char('-') + time + QStringLiteral(":  ") + message + QStringLiteral("\r\n");

    const QString path = AppPaths::dataFolder() + QStringLiteral("run.log");
    QString ignored;
    FileSystem::instance().append(path, TextEncoding::encode(line), &ignored);
}
