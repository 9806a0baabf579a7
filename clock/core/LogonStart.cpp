#include "LogonStart.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

// Characters that make the Exec key's parser split or interpret an argument.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// One argument of an Exec key, written as a desktop entry string value. The
// quoting rules of Exec apply first; the string escapes of every value come on
// top, which is why a quoted backslash ends up as four backslashes in the file.
QString execValue(const QString& argument)
{
    const bool quoted = needsQuotes(argument);
    QString command;
    if (quoted)
        command += QLatin1Char('"');
    for (const QChar c : argument) {
        if (quoted
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            command += QLatin1Char('\\');
        // A lone % would start a field code.
        if (c == QLatin1Char('%'))
            command += QLatin1Char('%');
        command += c;
    }
    if (quoted)
        command += QLatin1Char('"');

    QString value;
    for (const QChar c : command) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray desktopEntry(const QString& data)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tickwell\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(data));
    return text.toUtf8();
}

#ifdef Q_OS_WIN
// A Run key of the registry: the value name is the entry, the data the command.
class RunKeyList final : public LogonStartList
{
public:
    explicit RunKeyList(const QString& key)
        : m_key(key)
    {
    }

    bool setValue(const QString& name, const QString& data, QString* error) override
    {
        QSettings run(m_key, QSettings::NativeFormat);
        run.setValue(name, data);
        return written(run, error);
    }

    bool deleteValue(const QString& name, QString* error) override
    {
        QSettings run(m_key, QSettings::NativeFormat);
        if (!run.contains(name))
            return true;
        run.remove(name);
        return written(run, error);
    }

    QString location(const QString& name) const override { return m_key + QLatin1Char('\\') + name; }

private:
    static bool written(QSettings& run, QString* error)
    {
        run.sync();
        if (run.status() == QSettings::NoError)
            return true;
        if (error)
            *error = QStringLiteral("Access is denied.");
        return false;
    }

    QString m_key;
};
#endif

} // namespace

XdgAutostartList::XdgAutostartList(const QString& folder)
    : m_folder(folder)
{
}

QString XdgAutostartList::location(const QString& name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".desktop"));
}

bool XdgAutostartList::setValue(const QString& name, const QString& data, QString* error)
{
    FileSystem& fs = FileSystem::instance();
    return fs.makePath(m_folder, error) && fs.writeAtomically(location(name), desktopEntry(data), error);
}

bool XdgAutostartList::deleteValue(const QString& name, QString* error)
{
    FileSystem& fs = FileSystem::instance();
    const QString file = location(name);
    return !fs.exists(file) || fs.remove(file, error);
}

QString XdgAutostartList::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartList::machineWideFolder()
{
    // Relative entries are invalid in XDG_CONFIG_DIRS and are skipped, like empty ones.
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir + QStringLiteral("/autostart"));
    }
    return QStringLiteral("/etc/xdg/autostart");
}

std::unique_ptr<LogonStartList> createMachineWideLogonStartList()
{
#ifdef Q_OS_WIN
    return std::make_unique<RunKeyList>(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN"));
#else
    return std::make_unique<XdgAutostartList>(XdgAutostartList::machineWideFolder());
#endif
}

std::unique_ptr<LogonStartList> createPerUserLogonStartList()
{
#ifdef Q_OS_WIN
    return std::make_unique<RunKeyList>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
#else
    return std::make_unique<XdgAutostartList>(XdgAutostartList::userFolder());
#endif
}

QString perUserLogonStartName()
{
    return QStringLiteral("Tickwell");
}

QString executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString runningProgramFolder()
{
    return AppPaths::programFolder();
}

QString runningProgramFileName()
{
    // Only the platform suffix comes off: on Linux "tkw.bin" must stay
    // "tkw.bin", or the log-on entry would name a file that is not there.
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString suffix = executableSuffix();
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return name;
}

bool RegisterForLogonStart(
    LogonStartList& machineWide, const QString& valueName, const QString& programFolder, QString* error)
{
    QString data = QDir::toNativeSeparators(programFolder);
    if (!data.endsWith(QDir::separator()))
        data += QDir::separator();
    return machineWide.setValue(valueName, data + valueName, error);
}

bool UnregisterFromLogonStart(LogonStartList& machineWide, const QString& valueName, QString* error)
{
    return machineWide.deleteValue(valueName, error);
}

std::optional<LogonStartFailure> ApplyStartWithWindows(bool enable, SettingsStore& store, LogonStartList& machineWide,
    LogonStartList& perUser, const QString& programFolder, const QString& programFileName)
{
    store.setStartWithWindows(enable);

    const QString valueName = programFileName + executableSuffix();
    // Without administrator rights the machine-wide list is out of reach; that
    // is the normal case and not worth a word.
    if (enable)
        RegisterForLogonStart(machineWide, valueName, programFolder);
    else
        UnregisterFromLogonStart(machineWide, valueName);

    // No check for a trailing separator here, unlike the machine-wide data: at
    // the root the path holds two, which still runs.
    const QString userName = perUserLogonStartName();
    const QString userData
        = QDir::toNativeSeparators(programFolder) + QDir::separator() + programFileName + executableSuffix();
    QString reason;
    const bool done = enable ? perUser.setValue(userName, userData, &reason) : perUser.deleteValue(userName, &reason);
    if (done)
        return std::nullopt;
    return LogonStartFailure { perUser.location(userName), reason };
}

std::optional<LogonStartFailure> ApplyStartWithWindows(bool enable)
{
    const std::unique_ptr<LogonStartList> machineWide = createMachineWideLogonStartList();
    const std::unique_ptr<LogonStartList> perUser = createPerUserLogonStartList();
    return ApplyStartWithWindows(
        enable, SettingsStore::instance(), *machineWide, *perUser, runningProgramFolder(), runningProgramFileName());
}
