/*
 * Wraps the real file system so a test can make chosen operations fail: each override first checks
 * the path's suffix against failReadsOf or failWritesTo, copies reason into the error on a match
 * and returns false, and otherwise passes the call to the base class. Construction installs the
 * object as the current file system and destruction uninstalls it.
 */
#include "FakeFileSystem.h"

FakeFileSystem::FakeFileSystem()
{
    FileSystem::setInstance(this);
}

FakeFileSystem::~FakeFileSystem()
{
    FileSystem::setInstance(nullptr);
}

// An empty suffix turns failures off; without this check, endsWith with an empty string would
// match every path.
bool FakeFileSystem::failsWrite(const QString& path, QString* error) const
{
    if (failWritesTo.isEmpty() || !path.endsWith(failWritesTo))
        return false;
    if (error)
        *error = reason;
    return true;
}

bool FakeFileSystem::readAll(const QString& path, QByteArray* data, QString* error) const
{
    if (!failReadsOf.isEmpty() && path.endsWith(failReadsOf)) {
        if (error)
            *error = reason;
        return false;
    }
    return FileSystem::readAll(path, data, error);
}

bool FakeFileSystem::writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    if (failsWrite(path, error))
        return false;
    const bool ok = FileSystem::writeAtomically(path, data, error);
    // Only successful atomic writes are counted; append, remove and makePath never change writes.
    if (ok)
        ++writes;
    return ok;
}

bool FakeFileSystem::append(const QString& path, const QByteArray& data, QString* error)
{
    return !failsWrite(path, error) && FileSystem::append(path, data, error);
}

bool FakeFileSystem::remove(const QString& path, QString* error)
{
    return !failsWrite(path, error) && FileSystem::remove(path, error);
}

bool FakeFileSystem::makePath(const QString& folder, QString* error)
{
    return !failsWrite(folder, error) && FileSystem::makePath(folder, error);
}
