#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy per user and program file, and the mailbox through which
// a second start hands its command word to the running copy.
//
// Both live in the user's runtime folder ($XDG_RUNTIME_DIR, which only its
// owner may enter): the lock file, and the mailbox's local socket, whose name
// holds the user id and the mailbox id. The mailbox also checks the peer
// credentials of every caller, so only the same user is ever heard.
namespace SingleInstance {

// The user's runtime folder; empty when the system offers none that is safe.
QString runtimeFolder();

// The lock of the program file given (resolved, so a link to the program
// counts as the same program); empty without a runtime folder.
QString lockFilePath(const QString& programFile);

// The local socket of the mailbox with this id; empty without a runtime folder.
QString mailboxPath(qint64 id);

// The mailbox id of a mailbox record: its leading decimal digits. 0 (no
// mailbox) when there are none or they do not make a positive 64-bit number.
qint64 idFromRecord(const QString& record);

// Whether the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace SingleInstance

// The previous-instance test: a lock file held for the whole run. A copy
// that crashed leaves a lock that the next start recognises and takes over.
class InstanceLock
{
public:
    enum class Result {
        Acquired,      // this is the only copy
        HeldByAnother, // another copy of the same program file runs for this user
        Unavailable,   // no lock can be made here; run as the only copy
    };

    explicit InstanceLock(const QString& programFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result tryLock();
    QString fileName() const { return m_path; }

    // The running program's own file.
    static QString currentProgramFile();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
