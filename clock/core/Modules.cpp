#include "Modules.h"

#include "AppPaths.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>
#include <QMutex>

#include <map>
#include <memory>

namespace {

QString g_folderForTesting;

// Tried once: a missing library stays missing for the life of the program.
std::unique_ptr<QLibrary> load(const QString& file)
{
    // Only ever by its full path: a bare name would let $LD_LIBRARY_PATH,
    // or a library of that name anywhere on the system's path, stand in.
    auto library = std::make_unique<QLibrary>(file);
    if (library->load())
        return library;
    qWarning("Tickwell: the module %s cannot be loaded: %s", qPrintable(file), qPrintable(library->errorString()));
    return nullptr;
}

}

QString Modules::folder()
{
    if (!g_folderForTesting.isEmpty())
        return g_folderForTesting;
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("modules"));
}

void Modules::setFolderForTesting(const QString& folder)
{
    g_folderForTesting = folder;
}

QFunctionPointer Modules::resolve(const char* library, const char* symbol)
{
    static QMutex mutex;
    // By file, so a test that moves the folder tries afresh. Destroying a
    // QLibrary leaves its library loaded.
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    const QMutexLocker locker(&mutex);
    const QString file = QDir(folder()).filePath(QString::fromLatin1(library));
    auto it = loaded.find(file);
    if (it == loaded.end())
        it = loaded.emplace(file, load(file)).first;
    return it->second ? it->second->resolve(symbol) : nullptr;
}
