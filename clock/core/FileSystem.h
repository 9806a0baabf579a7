#pragma once

#include <QByteArray>
#include <QString>

// Every file the clock writes goes through here, so tests can make any
// single operation fail (CI runs as root, where permissions cannot).
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    virtual bool exists(const QString& path) const;
    // Fills data and returns true, or returns false with a reason in error.
    virtual bool readAll(const QString& path, QByteArray* data, QString* error) const;
    // Replaces the file whole: either the old content or the new one survives
    // a crash or a full disk, never a mixture.
    virtual bool writeAtomically(const QString& path, const QByteArray& data, QString* error);
    virtual bool append(const QString& path, const QByteArray& data, QString* error);
    // Removing a file that does not exist succeeds.
    virtual bool remove(const QString& path, QString* error);
    virtual bool makePath(const QString& folder, QString* error);

    static FileSystem& instance();
    // nullptr restores the real file system; the caller keeps ownership.
    static void setInstance(FileSystem* fileSystem);
};
