/*
 * Maps the program's own error numbers to descriptions and builds the text of the "Error #" boxes.
 * forUnreadableFile() picks a number by checking the file on disk.
 */
#include "ErrorNumbers.h"

#include <QFileInfo>

namespace ErrorNumbers {

ErrorInfo fromNumber(int number)
{
    switch (number) {
    case OutOfMemory:
        return {number, QStringLiteral("Out of memory")};
    case FileNotFound:
        return {number, QStringLiteral("File not found")};
    case PermissionDenied:
        return {number, QStringLiteral("Permission denied")};
    default:
        // Any unknown number is reported as 75, replacing the number given, not just its text.
        return {FileAccessError, QStringLiteral("Path/File access error")};
    }
}

ErrorInfo forUnreadableFile(const QString& path)
{
    const QFileInfo info(path);
    // An empty path counts as a missing file (53).
    if (path.isEmpty() || !info.exists())
        return fromNumber(FileNotFound);
    if (!info.isReadable())
        return fromNumber(PermissionDenied);
    return fromNumber(FileAccessError);
}

QString boxText(const ErrorInfo& error)
{
    return QStringLiteral("Error #") + QString::number(error.number) + QLatin1Char('\n') + error.description;
}

QString boxText(const ErrorInfo& error, int trail)
{
    return boxText(error) + QStringLiteral("\nTRAIL = ") + QString::number(trail);
}

} // namespace ErrorNumbers
