#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

QString userId()
{
#if defined(Q_OS_UNIX)
    return QString::number(uint(geteuid()));
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

namespace SingleInstance {

bool peerIsSameUser(qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#else
    Q_UNUSED(socketDescriptor);
    return true; // the pipe is created for the current user only
#endif
}

QString runtimeFolder()
{
    // Qt checks the folder is the user's own and closed to others, and makes
    // one in the temporary folder when the session has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        return folder;
#if defined(Q_OS_UNIX)
    // $XDG_RUNTIME_DIR names a folder this user cannot even look at (a
    // session inherited from another user): use the folder Qt falls back to
    // otherwise, on the same terms, so copies started either way still meet.
    const passwd* pw = getpwuid(geteuid());
    const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : userId();
    const QString fallback = QDir::tempPath() + QStringLiteral("/runtime-") + name;
    const QByteArray path = QFile::encodeName(fallback);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077))
        return QString();
    return fallback;
#else
    return QString();
#endif
}

QString lockFilePath(const QString& programFile)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(programFile);
    const QString resolved = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(resolved.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("tickwell-") + userId() + QLatin1Char('-')
                                 + QString::fromLatin1(hash) + QStringLiteral(".lock"));
}

QString mailboxPath(qint64 id)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || id <= 0)
        return QString();
    return QDir(folder).filePath(QStringLiteral("tickwell-mailbox-") + userId() + QLatin1Char('-')
                                 + QString::number(id));
}

qint64 idFromRecord(const QString& record)
{
    qsizetype digits = 0;
    while (digits < record.size() && record.at(digits) >= QLatin1Char('0') && record.at(digits) <= QLatin1Char('9'))
        ++digits;
    if (digits == 0)
        return 0;
    bool ok = false;
    const qint64 id = record.left(digits).toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

} // namespace SingleInstance

InstanceLock::InstanceLock(const QString& programFile)
    : m_path(SingleInstance::lockFilePath(programFile))
{
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::currentProgramFile()
{
    return QCoreApplication::applicationFilePath();
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_path.isEmpty())
        return Result::Unavailable;
    if (!m_lock)
        m_lock = std::make_unique<QLockFile>(m_path);
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return Result::Acquired;
    // A lock whose owner is gone is taken over by tryLock(); one that stays
    // is held by a living copy.
    return m_lock->error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
}
