#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace AppPaths {
namespace {
QString g_program;
QString g_data;

QString withSeparator(QString folder)
{
    folder = folder.trimmed();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The install step leaves this file in the program folder. An installed
// folder belongs to the system (and root can write to it): never user data.
bool isInstalledCopy(const QString& programFolder)
{
    return QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral(TKW_INSTALLED_MARKER)));
}
} // namespace

bool folderIsWritable(const QString& folder)
{
    // Asking for permissions says nothing about read-only mounts or ACLs;
    // creating a file does.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tickwell-probe-XXXXXX")));
    return probe.open();
}


void init()
{
    g_program = QCoreApplication::applicationDirPath();
    if (!isInstalledCopy(g_program) && folderIsWritable(g_program)) {
        g_data = withSeparator(g_program);
        return;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    g_data = withSeparator(QDir(base).filePath(QStringLiteral("Tickwell")));
    QDir().mkpath(g_data);
}

void setForTesting(const QString& programFolder, const QString& dataFolder)
{
    g_program = programFolder;
    g_data = withSeparator(dataFolder);
}

QString programFolder()
{
    if (g_program.isEmpty())
        g_program = QCoreApplication::applicationDirPath();
    return g_program;
}

QString AppFolder()
{
    return withSeparator(programFolder());
}

QString dataFolder()
{
    if (g_data.isEmpty())
        init();
    return g_data;
}

} // namespace AppPaths
