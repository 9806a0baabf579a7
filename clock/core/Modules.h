#pragma once

#include <QCoreApplication>
#include <QPointer>

// Parts the programs need only now and then live in libraries of their own,
// in the program folder's modules/, loaded the first time they are wanted:
// linked in, they and the system libraries under them (Qt Multimedia and the
// audio server's client for sound, Qt Network for the popup's snooze) would
// be loaded, and cost time and memory, at every start.
namespace Modules {

// The named entry of the module library (its name without "lib" and
// suffix) in folder(), or nullptr when the library cannot be loaded (the
// reason is logged, once per library) or has no such entry.
QFunctionPointer resolve(const char* library, const char* symbol);

// Where the modules are taken from, and only from: the program folder's
// modules/ (AppPaths::programFolder()).
QString folder();
// Tests, which run outside the program folder, name the build's modules/;
// an empty folder brings the program folder's back.
void setFolderForTesting(const QString& folder);

template<typename Function>
Function* resolve(const char* library, const char* symbol)
{
    return reinterpret_cast<Function*>(resolve(library, symbol));
}

// The one object the library's factory `Interface* factory(QObject* parent)`
// makes, owned by the application so what it holds is released before Qt
// shuts down, and made again should it be gone. nullptr without the library.
template<typename Interface>
Interface* shared(const char* library, const char* factory)
{
    static Interface* object = nullptr;
    static QPointer<QObject> owner;
    if (!owner) {
        object = nullptr;
        if (auto* make = resolve<Interface*(QObject*)>(library, factory)) {
            object = make(QCoreApplication::instance());
            owner = dynamic_cast<QObject*>(object);
        }
    }
    return owner ? object : nullptr;
}

}
