#pragma once

#include <QCoreApplication>
#include <QPointer>

// The sound output is a library of its own, loaded the first time a sound or
// a beep is wanted: linked into the programs, it and the audio libraries
// under it would be loaded, and cost time and memory, at every start.
namespace SoundModule {

// The named entry of the sound library, or nullptr when the library cannot
// be loaded (the reason is logged once) or has no such entry.
QFunctionPointer resolve(const char* symbol);

template<typename Function>
Function* resolve(const char* symbol)
{
    return reinterpret_cast<Function*>(resolve(symbol));
}

// The one object the library's factory `Interface* factory(QObject* parent)`
// makes, owned by the application so the sound output is released before Qt
// shuts down, and made again should it be gone. nullptr without the library.
template<typename Interface>
Interface* shared(const char* factory)
{
    static Interface* object = nullptr;
    static QPointer<QObject> owner;
    if (!owner) {
        object = nullptr;
        if (auto* make = resolve<Interface*(QObject*)>(factory)) {
            object = make(QCoreApplication::instance());
            owner = dynamic_cast<QObject*>(object);
        }
    }
    return owner ? object : nullptr;
}

}
