/*
 * Wraps the file operations behind a replaceable instance. Each method reports success as a bool
 * and, when error is not null, puts a reason from Qt's error string there. instance() returns the
 * test override while one is set, otherwise a static real object.
 */
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
FileSystem* g_override = nullptr;

QString describe(const QFileDevice& file)
{
    // A blank Qt error string is replaced so the reason is never empty.
    return file.errorString().isEmpty() ? QStringLiteral("unknown error") : file.errorString();
}
} // namespace

bool FileSystem::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool FileSystem::readAll(const QString& path, QByteArray* data, QString* error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = describe(file);
        return false;
    }
    *data = file.readAll();
    // readAll() itself does not fail, so a read error is detected from the file's state
    // afterwards.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = describe(file);
        return false;
    }
    return true;
}

bool FileSystem::writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = describe(file);
        return false;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = describe(file);
        // Discards the partly written temporary file so that commit never replaces the original
        // with it.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = describe(file);
        return false;
    }
    return true;
}

bool FileSystem::append(const QString& path, const QByteArray& data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = describe(file);
        return false;
    }
    // The file is extended in place, so a failed write can leave part of the data appended.
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = describe(file);
        return false;
    }
    return true;
}

bool FileSystem::remove(const QString& path, QString* error)
{
    QFile file(path);
    // A missing file is already the wanted result and counts as success.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = describe(file);
    return false;
}

bool FileSystem::makePath(const QString& folder, QString* error)
{
    if (QDir().mkpath(folder))
        return true;
    // QDir reports no reason, so a fixed text stands in.
    if (error)
        *error = QStringLiteral("cannot create the folder");
    return false;
}

FileSystem& FileSystem::instance()
{
    static FileSystem real;
    return g_override ? *g_override : real;
}

void FileSystem::setInstance(FileSystem* fileSystem)
{
    g_override = fileSystem;
}
