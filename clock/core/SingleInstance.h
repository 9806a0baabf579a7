#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy per user and program file, and the mailbox through which
// a second start hands its command word to the running copy.
//
// Both live in the user's runtime folder (see runtimeFolder()): the lock
// file, and the mailbox's local socket, whose name holds the user id, the
// program's key and the mailbox id. The mailbox also checks the peer
// credentials of every caller, so only the same user is ever heard.
namespace SingleInstance {

// The running program's own file.
QString currentProgramFile();

// Sixteen hex digits standing for the program file given, resolved (so a
// link to the program counts as the same program). Copies in two program
// folders have two keys: each has its own lock, mailbox and mailbox record.
QString programKey(const QString& programFile);

// A folder only this user can make and enter: $XDG_RUNTIME_DIR when it is
// one, else tickwell-runtime-<host> in the user's cache folder, made 0700.
// Empty when neither can be used.
QString runtimeFolder();

// The lock of the program file given; empty without a runtime folder.
QString lockFilePath(const QString& programFile);

// The local socket of the mailbox with this id, of the program file given;
// empty without a runtime folder.
QString mailboxPath(qint64 id, const QString& programFile = currentProgramFile());

// The mailbox id of a mailbox record: its leading decimal digits. 0 (no
// mailbox) when there are none or they do not make a positive 64-bit number.
qint64 idFromRecord(const QString& record);

// The mailbox id the record of this program file names; 0 when none.
qint64 recordedId(const QString& programFile = currentProgramFile());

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
        Unavailable,   // no lock can be made here: whether another copy runs is unknown
    };

    explicit InstanceLock(const QString& programFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result tryLock();
    QString fileName() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
