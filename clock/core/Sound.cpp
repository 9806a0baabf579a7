/*
 * SoundPlayer::instance() picks, in order: a player installed by setInstance(), then the one
 * Modules::shared gives from the tickwell-sound library's tkwNewSoundPlayer entry, then a silent
 * player.
 */
#include "Sound.h"

#include "Modules.h"


namespace {
SoundPlayer* g_override = nullptr;

// Without the sound library every sound is refused, and the rest goes on.
class NoSoundPlayer final : public SoundPlayer
{
public:
    bool play(const QString&) override { return false; }
    bool play(const QString&, const Ringing&) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
};
}

SoundPlayer& SoundPlayer::instance()
{
    if (g_override)
        return *g_override;
    if (SoundPlayer* real = Modules::shared<SoundPlayer>("tickwell-sound", "tkwNewSoundPlayer"))
        return *real;
    // Made at the first fallback and shared by every later one.
    static NoSoundPlayer none;
    return none;
}

void SoundPlayer::setInstance(SoundPlayer* player)
{
    g_override = player;
}
