/*
 * Gives each Setting its application, section, key and default from one table. Typed reads and
 * writes (Booleans, bounded whole numbers, the per-program window handle) are built on top of two
 * abstract string calls. instance() hands out a static platform store unless a test has installed
 * its own: the per-user native store through QSettings on Windows, and INI files elsewhere. Each
 * store call opens a new QSettings, so nothing is held between reads, and writes are synced before
 * their status is reported.
 */
#include "Settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <array>

namespace {
SettingsStore* g_override = nullptr;

// The slash makes QSettings treat the section as a group holding the key.
QString settingsPath(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

#ifdef Q_OS_WIN
// The native per-user store: HKEY_CURRENT_USER\Software\<application>.
class NativeSettingsStore final : public SettingsStore
{
public:
    QString readString(const QString& application, const QString& section, const QString& key,
        const QString& defaultText) const override
    {
        const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
        return settings.value(settingsPath(section, key), defaultText).toString();
    }

    bool writeString(
        const QString& application, const QString& section, const QString& key, const QString& value) override
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application);
        settings.setValue(settingsPath(section, key), value);
        // Syncing before the status check is what lets a failed write come back as false.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};
#endif
} // namespace

const SettingKey& settingKey(Setting setting)
{
    // Row strings are read as Latin-1. The Setting value is the index, so the rows must follow the
    // enum's order and the table's size must equal the enum's count.
    const auto row = [](const char* application, const char* section, const char* key, const char* defaultText) {
        return SettingKey { QString::fromLatin1(application), QString::fromLatin1(section), QString::fromLatin1(key),
            QString::fromLatin1(defaultText) };
    };
    // Indexed by Setting, so the rows keep the enum's order.
    // clang-format off
    static const std::array<SettingKey, 13> table = {
        //  application  section         key                 default
        row("TKW",      "Options",      "AlwaysOnTop",      "False"),
        row("TKW",      "Options",      "StartWithWindows", "False"),
        row("TKW",      "Options",      "EggLimit",         "True"),
        row("TKW",      "Options",      "24HrAlarm",        "False"),
        row("TKW",      "Options",      "CloseToTray",      "False"),
        row("Tickwell", "ActiveWindow", "Handle",           ""),
        row("TKW",      "Options",      "Snooze",           "False"),
        row("TKW",      "Options",      "SnoozeMinutes",    "10"),
        row("TKW",      "Options",      "KeepRinging",      "False"),
        row("TKW",      "Options",      "RingMinutes",      "5"),
        row("TKW",      "Options",      "FadeIn",           "False"),
        row("TKW",      "Options",      "FadeInSeconds",    "30"),
        row("TKW",      "Options",      "Notify",           "False"),
    };
    // clang-format on
    return table[static_cast<size_t>(setting)];
}

QString SettingsStore::location(const QString&) const
{
    // The base store has nothing to name.
    return QString();
}

QString SettingsStore::boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Examples: " true " gives true; "0", "0.00" and "-.0" give false; "0010" and "-0.5" give true.
// "1e3", "0x1" and "" return false and leave *value untouched.
bool SettingsStore::parseBool(const QString& text, bool* value)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    // Decided on the digits rather than a converted double, so a number of any
    // length is still a number and the locale's decimal point never matters.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(word).hasMatch())
        return false;
    *value = false;
    // Any nonzero digit anywhere makes the value true, so the number's size and sign never matter.
    for (const QChar c : word) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            *value = true;
    }
    return true;
}

bool SettingsStore::readBool(
    const QString& application, const QString& section, const QString& key, bool defaultValue) const
{
    bool value = defaultValue;
    // The default is passed as text so that a missing key parses back to it; text that does not
    // parse also yields the default.
    if (!parseBool(readString(application, section, key, boolText(defaultValue)), &value))
        return defaultValue;
    return value;
}

bool SettingsStore::writeBool(const QString& application, const QString& section, const QString& key, bool value)
{
    return writeString(application, section, key, boolText(value));
}

QString SettingsStore::read(Setting setting) const
{
    const SettingKey& k = settingKey(setting);
    return readString(k.application, k.section, k.key, k.defaultText);
}

bool SettingsStore::write(Setting setting, const QString& value)
{
    const SettingKey& k = settingKey(setting);
    return writeString(k.application, k.section, k.key, value);
}

QString SettingsStore::activeWindowHandleOf(const QString& programKey) const
{
    const SettingKey& k = settingKey(Setting::ActiveWindowHandle);
    // The key is "Handle" with the program key appended, in section ActiveWindow of application
    // Tickwell, and it shares the plain key's empty default.
    return readString(k.application, k.section, k.key + programKey, k.defaultText);
}

bool SettingsStore::setActiveWindowHandleOf(const QString& programKey, const QString& handle)
{
    const SettingKey& k = settingKey(Setting::ActiveWindowHandle);
    return writeString(k.application, k.section, k.key + programKey, handle);
}

bool SettingsStore::readBool(Setting setting) const
{
    const SettingKey& k = settingKey(setting);
    // The default comes from the table's text, for example "True" for EggLimit; a default that is
    // not a Boolean word leaves false.
    bool defaultValue = false;
    parseBool(k.defaultText, &defaultValue);
    return readBool(k.application, k.section, k.key, defaultValue);
}

int SettingsStore::snoozeMinutes() const
{
    return readInt(Setting::SnoozeMinutes, MinSnoozeMinutes, MaxSnoozeMinutes);
}

int SettingsStore::readInt(Setting setting, int min, int max) const
{
    // The fallback is the table's default read as a number, for example 10 for SnoozeMinutes; it
    // is not itself checked against min and max.
    const int fallback = settingKey(setting).defaultText.toInt();
    // Plain decimal digits only: "1e1" or "0x0a" are not a number of minutes.
    const QString text = read(setting).trimmed();
    // One to four digits with no sign. "0007" reads as 7, and "75" fails a 1-to-60 range and gives
    // the default; "+5", "-5" and "12345" give the default without being converted.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return fallback;
    const int value = text.toInt();
    return value >= min && value <= max ? value : fallback;
}

bool SettingsStore::writeBool(Setting setting, bool value)
{
    return write(setting, boolText(value));
}

SettingsStore& SettingsStore::instance()
{
#ifdef Q_OS_WIN
    // Built on the first call and kept for the program's life.
    static NativeSettingsStore real;
#else
    static IniSettingsStore real;
#endif
    return g_override ? *g_override : real;
}

void SettingsStore::setInstance(SettingsStore* store)
{
    g_override = store;
}

IniSettingsStore::IniSettingsStore(const QString& configFolder)
    : m_folder(configFolder)
{
}

QString IniSettingsStore::defaultConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniSettingsStore::fileName(const QString& application) const
{
    // For example, folder ~/.config and application "TKW" give ~/.config/TKW.ini, where section
    // Options and key SnoozeMinutes become SnoozeMinutes under [Options].
    return QDir(m_folder).filePath(application + QStringLiteral(".ini"));
}

QString IniSettingsStore::readString(
    const QString& application, const QString& section, const QString& key, const QString& defaultText) const
{
    // A fresh QSettings rereads the file whenever it changed on disk.
    const QSettings settings(fileName(application), QSettings::IniFormat);
    // No default is passed here, so an invalid variant means the key is missing and defaultText is
    // returned.
    const QVariant value = settings.value(settingsPath(section, key));
    if (!value.isValid())
        return defaultText;
    // An unquoted comma makes QSettings read a list; give back the text as written.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool IniSettingsStore::writeString(
    const QString& application, const QString& section, const QString& key, const QString& value)
{
    QSettings settings(fileName(application), QSettings::IniFormat);
    settings.setValue(settingsPath(section, key), value);
    // Written through at once so that another process reading the file sees the value.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
