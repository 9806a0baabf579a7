#include "SoundModule.h"

#include <QCoreApplication>
#include <QLibrary>

#include <memory>

namespace {

// Tried once: a missing library stays missing for the life of the program.
QLibrary* loadOnce()
{
    // The copy beside the programs first, so a build never mixes with an
    // installed copy; then the system's library path.
    auto library = std::make_unique<QLibrary>(QCoreApplication::applicationDirPath()
                                              + QStringLiteral("/sound/tickwell-sound"));
    if (library->load())
        return library.release();
    const QString besideError = library->errorString();
    library->setFileName(QStringLiteral("tickwell-sound"));
    if (library->load())
        return library.release();
    qWarning("Tickwell: no sound output, the sound library cannot be loaded: %s", qPrintable(besideError));
    return nullptr;
}

}

QFunctionPointer SoundModule::resolve(const char* symbol)
{
    static QLibrary* const library = loadOnce();
    return library ? library->resolve(symbol) : nullptr;
}
