// What the programs look up in this library when they first make a sound.
#include "SoundOutput.h"
#include "ToneBeeper.h"

extern "C" {

Q_DECL_EXPORT SoundPlayer* tkwNewSoundPlayer(QObject* parent)
{
    return new QtSoundPlayer(parent);
}

Q_DECL_EXPORT Beeper* tkwNewBeeper(QObject* parent)
{
    return new ToneBeeper(parent);
}

}
