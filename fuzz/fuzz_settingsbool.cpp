// Any stored text as a Boolean option: a value that reads as a Boolean is
// stored back as one that reads the same.
#include "Settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool value = false;
    if (!SettingsStore::parseBool(text, &value))
        return 0;
    bool again = !value;
    if (!SettingsStore::parseBool(SettingsStore::boolText(value), &again) || again != value)
        abort();
    return 0;
}
