#include "SingleInstance.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#if defined(Q_OS_UNIX)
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

#if defined(Q_OS_UNIX)
namespace {

// Whether the folder is this user's alone: a folder (a link to one is taken
// only where the caller allows it), owned by this user, closed to all others.
bool isPrivateFolder(const QByteArray& path, bool followLink)
{
    struct stat st {};
    const int got = followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return got == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

} // namespace
#endif

QString runtimeFolder()
{
#if defined(Q_OS_UNIX)
    // The session's folder, as the session made it: never made or mended
    // here. Qt's RuntimeLocation is not asked: where this one is missing or
    // unfit it falls back to <tmp>/runtime-<user>, which another user can
    // make first, and the lock would then fail for every start.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty() && QDir::isAbsolutePath(session) && isPrivateFolder(QFile::encodeName(session), true))
        return QDir::cleanPath(session);
    // Else a folder in the user's own cache, which no other user can make
    // first. One per machine, as a home can be shared by several and a lock
    // or a socket cannot. The name stays short: a socket's path must fit in
    // 108 bytes.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache) || !QDir().mkpath(cache))
        return QString();
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (host.size() > 20)
        host = QString::fromLatin1(QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    QString name = QStringLiteral("tickwell-runtime");
    if (!host.isEmpty())
        name += QLatin1Char('-') + host;
    const QString folder = QDir(cache).filePath(name);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(path, false) ? folder : QString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString currentProgramFile()
{
    return QCoreApplication::applicationFilePath();
}

QString programKey(const QString& programFile)
{
    const QFileInfo info(programFile);
    const QString resolved = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(resolved.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString lockFilePath(const QString& programFile)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("tickwell-") + userId() + QLatin1Char('-') + programKey(programFile)
                                 + QStringLiteral(".lock"));
}

QString mailboxPath(qint64 id, const QString& programFile)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || id <= 0)
        return QString();
    return QDir(folder).filePath(QStringLiteral("tickwell-mailbox-") + userId() + QLatin1Char('-')
                                 + programKey(programFile) + QLatin1Char('-') + QString::number(id));
}

qint64 recordedId(const QString& programFile)
{
    return idFromRecord(SettingsStore::instance().activeWindowHandleOf(programKey(programFile)));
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
