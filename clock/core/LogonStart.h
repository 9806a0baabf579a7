#pragma once

#include <QString>

#include <memory>
#include <optional>

class SettingsStore;

// A list of programs the desktop starts when the user logs on: named values
// whose data is the command to run.
class LogonStartList
{
public:
    virtual ~LogonStartList() = default;

    // Adds or replaces the value. On failure returns false with the reason in error.
    virtual bool setValue(const QString& name, const QString& data, QString* error) = 0;
    // Deleting a value that does not exist succeeds and does nothing.
    virtual bool deleteValue(const QString& name, QString* error) = 0;
    // Where the value is kept (a file, a registry value), for telling the user.
    virtual QString location(const QString& name) const = 0;
};

// XDG autostart: a value is the desktop entry <folder>/<name>.desktop whose
// Exec= runs the value data as one argument.
class XdgAutostartList final : public LogonStartList
{
public:
    explicit XdgAutostartList(const QString& folder);

    bool setValue(const QString& name, const QString& data, QString* error) override;
    bool deleteValue(const QString& name, QString* error) override;
    QString location(const QString& name) const override;

    QString folder() const { return m_folder; }

    // $XDG_CONFIG_HOME/autostart.
    static QString userFolder();
    // autostart under the first folder of $XDG_CONFIG_DIRS (/etc/xdg when unset).
    static QString machineWideFolder();

private:
    QString m_folder;
};

// The platform's lists: XDG autostart folders on Linux, the Run keys of the
// registry on Windows.
std::unique_ptr<LogonStartList> createMachineWideLogonStartList();
std::unique_ptr<LogonStartList> createPerUserLogonStartList();

// The per-user value carries the program's title, whatever the executable is called.
QString perUserLogonStartName();
// What the platform appends to an executable's name: ".exe" on Windows, nothing elsewhere.
QString executableSuffix();

// The running executable's folder (no trailing separator except at the root)
// and its name without the platform suffix.
QString runningProgramFolder();
QString runningProgramFileName();

// The machine-wide value: the program folder, a separator unless the folder
// already ends with one, then valueName.
bool RegisterForLogonStart(
    LogonStartList& machineWide, const QString& valueName, const QString& programFolder, QString* error = nullptr);
bool UnregisterFromLogonStart(LogonStartList& machineWide, const QString& valueName, QString* error = nullptr);

struct LogonStartFailure {
    QString location; // the file or registry value that could not be changed
    QString reason;
};

// Stores "StartWithWindows", then registers the program in (enable) or removes
// it from both log-on start lists. The machine-wide list fails silently, as it
// does for every user without administrator rights; a failure of the per-user
// list is returned for the caller to show. The setting is stored either way.
std::optional<LogonStartFailure> ApplyStartWithWindows(bool enable, SettingsStore& store, LogonStartList& machineWide,
    LogonStartList& perUser, const QString& programFolder, const QString& programFileName);
// The same for the running program, the real store and the real lists.
std::optional<LogonStartFailure> ApplyStartWithWindows(bool enable);
