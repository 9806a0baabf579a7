#pragma once

#include <QString>

// Every key the clock reads or writes. Their application, section, key and
// default live in one table in Settings.cpp.
enum class Setting {
    AlwaysOnTop,
    StartWithWindows,
    EggLimit,
    TwentyFourHourAlarm,
    CloseToTray,
    ActiveWindowHandle,
    Snooze,
    SnoozeMinutes,
    KeepRinging,
    RingMinutes,
    FadeIn,
    FadeInSeconds,
    Notify,
};

struct SettingKey {
    QString application;
    QString section;
    QString key;
    QString defaultText;
};

const SettingKey& settingKey(Setting setting);

// Per-user string values addressed by application, section and key. Nothing
// is cached: every read asks the store, so a value changed by another copy of
// the program, or by the user in an editor, counts from the next read.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // Returns defaultText when the key is missing.
    virtual QString readString(
        const QString& application, const QString& section, const QString& key, const QString& defaultText) const = 0;
    // Stores the value where other processes see it at once; false when the
    // store could not be written.
    virtual bool writeString(
        const QString& application, const QString& section, const QString& key, const QString& value)
        = 0;
    // Where an application's values are kept (a file, a registry key), for
    // telling the user; empty when there is nothing to name.
    virtual QString location(const QString& application) const;

    // Booleans are stored as "True" and "False". Reading also takes either word
    // in any letter case, or a decimal number (0 is false, any other true).
    // Text that is neither, like a missing key, gives the default.
    bool readBool(const QString& application, const QString& section, const QString& key, bool defaultValue) const;
    bool writeBool(const QString& application, const QString& section, const QString& key, bool value);

    QString read(Setting setting) const;
    bool write(Setting setting, const QString& value);
    bool readBool(Setting setting) const;
    bool writeBool(Setting setting, bool value);

    bool alwaysOnTop() const { return readBool(Setting::AlwaysOnTop); }
    bool setAlwaysOnTop(bool on) { return writeBool(Setting::AlwaysOnTop, on); }
    bool startWithWindows() const { return readBool(Setting::StartWithWindows); }
    bool setStartWithWindows(bool on) { return writeBool(Setting::StartWithWindows, on); }
    bool eggLimit() const { return readBool(Setting::EggLimit); }
    bool setEggLimit(bool on) { return writeBool(Setting::EggLimit, on); }
    bool twentyFourHourAlarm() const { return readBool(Setting::TwentyFourHourAlarm); }
    bool setTwentyFourHourAlarm(bool on) { return writeBool(Setting::TwentyFourHourAlarm, on); }
    // Only read: nothing in the program offers it, but a stored value is honoured.
    bool closeToTray() const { return readBool(Setting::CloseToTray); }
    // The running copy's mailbox, as decimal text; empty when none was recorded.
    QString activeWindowHandle() const { return read(Setting::ActiveWindowHandle); }
    bool setActiveWindowHandle(const QString& handle) { return write(Setting::ActiveWindowHandle, handle); }
    // The same for the copy of one program file, under "Handle" followed by
    // the program's key (SingleInstance::programKey), so copies in two
    // program folders never find each other. The programs read only these;
    // the plain key is still written for whatever reads it from outside.
    QString activeWindowHandleOf(const QString& programKey) const;
    bool setActiveWindowHandleOf(const QString& programKey, const QString& handle);

    // Whether alarm popups offer Snooze, and for how long (1 to 60 minutes;
    // a missing, unreadable or out-of-range value reads as 10).
    bool snooze() const { return readBool(Setting::Snooze); }
    bool setSnooze(bool on) { return writeBool(Setting::Snooze, on); }
    int snoozeMinutes() const;
    bool setSnoozeMinutes(int minutes) { return write(Setting::SnoozeMinutes, QString::number(minutes)); }
    static constexpr int MinSnoozeMinutes = 1;
    static constexpr int MaxSnoozeMinutes = 60;
    static constexpr int DefaultSnoozeMinutes = 10;

    // How the popups ring: on until answered, for at most so many minutes
    // (1 to 60, default 5); rising from quiet over so many seconds (5 to
    // 300, default 30); and whether each also posts a desktop notification.
    bool keepRinging() const { return readBool(Setting::KeepRinging); }
    bool setKeepRinging(bool on) { return writeBool(Setting::KeepRinging, on); }
    int ringMinutes() const { return readInt(Setting::RingMinutes, MinRingMinutes, MaxRingMinutes); }
    bool setRingMinutes(int minutes) { return write(Setting::RingMinutes, QString::number(minutes)); }
    bool fadeIn() const { return readBool(Setting::FadeIn); }
    bool setFadeIn(bool on) { return writeBool(Setting::FadeIn, on); }
    int fadeInSeconds() const { return readInt(Setting::FadeInSeconds, MinFadeInSeconds, MaxFadeInSeconds); }
    bool setFadeInSeconds(int seconds) { return write(Setting::FadeInSeconds, QString::number(seconds)); }
    bool notify() const { return readBool(Setting::Notify); }
    bool setNotify(bool on) { return writeBool(Setting::Notify, on); }
    static constexpr int MinRingMinutes = 1;
    static constexpr int MaxRingMinutes = 60;
    static constexpr int MinFadeInSeconds = 5;
    static constexpr int MaxFadeInSeconds = 300;

    // A whole number from min to max, in plain decimal digits; anything
    // else, like a missing key, reads as the setting's default.
    int readInt(Setting setting, int min, int max) const;

    // The text a Boolean is stored as.
    static QString boolText(bool value);
    // Converts stored text; returns false when it is neither a Boolean word
    // nor a decimal number.
    static bool parseBool(const QString& text, bool* value);

    static SettingsStore& instance();
    // Replaces the store for the whole program; nullptr restores the real one.
    // The caller keeps ownership.
    static void setInstance(SettingsStore* store);
};

// Application A is the INI file <configFolder>/A.ini; the section is its
// group. Each call opens the file afresh and writes it through, so two
// processes never hold different views for long.
class IniSettingsStore final : public SettingsStore
{
public:
    // The default folder is $XDG_CONFIG_HOME (usually ~/.config).
    explicit IniSettingsStore(const QString& configFolder = defaultConfigFolder());

    QString readString(const QString& application, const QString& section, const QString& key,
        const QString& defaultText) const override;
    bool writeString(
        const QString& application, const QString& section, const QString& key, const QString& value) override;

    QString location(const QString& application) const override { return fileName(application); }

    QString configFolder() const { return m_folder; }
    QString fileName(const QString& application) const;

    static QString defaultConfigFolder();

private:
    QString m_folder;
};
