#include "Modules.h"

#include <QByteArray>
#include <QLibrary>
#include <QMutex>

#include <map>
#include <memory>

namespace {

// Tried once: a missing library stays missing for the life of the program.
std::unique_ptr<QLibrary> load(const QByteArray& name)
{
    // The copy beside the programs first, so a build never mixes with an
    // installed copy; then the system's library path.
    const QString fileName = QString::fromLatin1(name);
    auto library = std::make_unique<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/modules/")
                                              + fileName);
    if (library->load())
        return library;
    const QString besideError = library->errorString();
    library->setFileName(fileName);
    if (library->load())
        return library;
    qWarning("Tickwell: the module %s cannot be loaded: %s", name.constData(), qPrintable(besideError));
    return nullptr;
}

}

QFunctionPointer Modules::resolve(const char* library, const char* symbol)
{
    static QMutex mutex;
    // Destroying a QLibrary leaves its library loaded.
    static std::map<QByteArray, std::unique_ptr<QLibrary>> loaded;
    const QMutexLocker locker(&mutex);
    const QByteArray name(library);
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, load(name)).first;
    return it->second ? it->second->resolve(symbol) : nullptr;
}
