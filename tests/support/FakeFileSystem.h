#pragma once

#include "FileSystem.h"

#include <QStringList>

// The real file system, except for the operations a test tells it to fail.
// A failure matches when the path ends with the given suffix.
class FakeFileSystem final : public FileSystem
{
public:
    FakeFileSystem();
    ~FakeFileSystem() override;

    QString failReadsOf;   // readAll fails for matching paths
    QString failWritesTo;  // writeAtomically, append, remove and makePath fail
    QString reason = QStringLiteral("Permission denied");
    int writes = 0;        // successful writeAtomically calls

    void reset()
    {
        failReadsOf.clear();
        failWritesTo.clear();
        writes = 0;
    }

    bool readAll(const QString& path, QByteArray* data, QString* error) const override;
    bool writeAtomically(const QString& path, const QByteArray& data, QString* error) override;
    bool append(const QString& path, const QByteArray& data, QString* error) override;
    bool remove(const QString& path, QString* error) override;
    bool makePath(const QString& folder, QString* error) override;

private:
    bool failsWrite(const QString& path, QString* error) const;
};
