#pragma once

#include <QString>

// The numbers and descriptions shown in the "Error #" boxes. Qt reports no
// error numbers, so the few failures the program can meet are numbered here.
struct ErrorInfo {
    int number = 0;
    QString description;
};

namespace ErrorNumbers {

constexpr int OutOfMemory = 7;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int FileAccessError = 75;

ErrorInfo fromNumber(int number);
// Why a file could not be read: missing, not readable, or anything else.
ErrorInfo forUnreadableFile(const QString& path);

// "Error #" + number + line break + description.
QString boxText(const ErrorInfo& error);
// The same with a line break, "TRAIL = " and the step the failure came at.
QString boxText(const ErrorInfo& error, int trail);

} // namespace ErrorNumbers
