/*
 * Tests logon start: XdgAutostartList keeps desktop entries in an autostart folder, and
 * ApplyStartWithWindows stores the choice in settings, then updates a machine-wide list and then a
 * per-user list. Each test gets a fresh temporary root under the test sandbox that holds the ini
 * settings folder and both autostart folders; init builds the objects and cleanup drops them in
 * reverse. Two recording fakes append every store write and list change to one shared log, so the
 * order of steps can be compared, and the list fake can be told to refuse. FakeFileSystem objects,
 * set with failWritesTo, make writes to the named paths fail, which shows that a per-user failure
 * comes back as a LogonStartFailure while a machine-wide failure is swallowed.
 */
#include "FakeFileSystem.h"
#include "LogonStart.h"
#include "Settings.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Keeps settings in memory and notes each write in a shared log.
class RecordingStore final : public SettingsStore
{
public:
    // The log is not owned; the caller's list must outlive the store, as it does in
    // stepsRunInOrder where both are locals.
    explicit RecordingStore(QStringList* log)
        : m_log(log)
    {
    }

    QString readString(const QString& application, const QString& section, const QString& key,
        const QString& defaultText) const override
    {
        // Keys join application, section and key with slashes, so ("TKW", "Options",
        // "StartWithWindows") looks up "TKW/Options/StartWithWindows"; a key never written gives
        // back the caller's default.
        return m_values.value(application + QLatin1Char('/') + section + QLatin1Char('/') + key, defaultText);
    }
    bool writeString(
        const QString& application, const QString& section, const QString& key, const QString& value) override
    {
        const QString path = application + QLatin1Char('/') + section + QLatin1Char('/') + key;
        // The log line uses the same joined path, e.g. "store TKW/Options/StartWithWindows=True",
        // which stepsRunInOrder compares word for word.
        m_log->append(QStringLiteral("store %1=%2").arg(path, value));
        m_values.insert(path, value);
        // Writes always succeed, so the store step can never be the failing step in these tests.
        return true;
    }

private:
    QStringList* m_log;
    QHash<QString, QString> m_values;
};

// Notes each change in a shared log; can be told to fail every change.
class RecordingList final : public LogonStartList
{
public:
    // The label starts every log line and every location, e.g. "machine" or "user"; the log
    // pointer is not owned.
    RecordingList(const QString& label, QStringList* log)
        : m_label(label)
        , m_log(log)
    {
    }

    // Read on each call, so a test can flip it between calls; a refused change is still logged.
    bool fails = false;

    bool setValue(const QString& name, const QString& data, QString* error) override
    {
        // Logged before the outcome is decided, so even a refused change shows in the log, which
        // is how stepsRunInOrder sees that the machine-wide delete was tried.
        m_log->append(QStringLiteral("%1 set %2=%3").arg(m_label, name, data));
        return done(error);
    }
    bool deleteValue(const QString& name, QString* error) override
    {
        m_log->append(QStringLiteral("%1 delete %2").arg(m_label, name));
        return done(error);
    }
    // "label:name", e.g. "user:Tickwell"; this is the text a returned failure carries, as checked
    // in stepsRunInOrder.
    QString location(const QString& name) const override { return m_label + QLatin1Char(':') + name; }

private:
    // Fills the error text only when failing and a pointer was given, so a null error pointer is
    // allowed.
    bool done(QString* error) const
    {
        if (fails && error)
            *error = QStringLiteral("refused");
        return !fails;
    }

    QString m_label;
    QStringList* m_log;
};

} // namespace

// QtTest runs these slots in declaration order, each between init and cleanup; a slot ending in
// _data supplies the rows for the test of the same name.
class TestLogonStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void entryIsACompleteDesktopEntry();
    void execQuotesAndEscapes_data();
    void execQuotesAndEscapes();
    void deleteRemovesOnlyThatEntry();
    void listFolders_data();
    void listFolders();

    void tickedWritesBothEntries_data();
    void tickedWritesBothEntries();
    void clearedRemovesBothEntries();
    void clearWithNothingRegisteredDoesNothing();
    void perUserFailureIsReturned_data();
    void perUserFailureIsReturned();
    void machineWideFailureIsSilent_data();
    void machineWideFailureIsSilent();
    void renamedExecutableLeavesOldMachineEntry();
    void stepsRunInOrder();
    void runningProgramInSandboxFolders();

private:
    // Passes the per-test store and both lists with a default install folder and executable name;
    // an empty optional means success, hence the !apply(...) checks.
    std::optional<LogonStartFailure> apply(bool enable, const QString& folder = QStringLiteral("/opt/tickwell"),
        const QString& fileName = QStringLiteral("TKW"));
    // Under the temporary root rather than a system folder; it is created only by the first write,
    // so a clear that writes nothing leaves it absent.
    QString machineDir() const { return m_root->path() + QStringLiteral("/etc-xdg/autostart"); }
    QString userDir() const { return m_root->path() + QStringLiteral("/config/autostart"); }
    // Sorted by name, so comparisons against a fixed list do not depend on directory order; a
    // folder that does not exist yields an empty list.
    static QStringList entries(const QString& folder);
    // Gives the text after "Exec=", or a marker string when the file is missing, has no Exec line
    // or has more than one, so a doubled Exec line fails any comparison.
    static QByteArray execOf(const QString& file);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<IniSettingsStore> m_store;
    std::unique_ptr<XdgAutostartList> m_machineWide;
    std::unique_ptr<XdgAutostartList> m_perUser;
};

void TestLogonStart::init()
{
    // The XXXXXX is replaced with unique characters, and the root sits inside the test sandbox, so
    // no real configuration folder is touched.
    m_root = std::make_unique<QTemporaryDir>(testSandbox().root() + QStringLiteral("/logon-XXXXXX"));
    QVERIFY(m_root->isValid());
    // The store's folder is the same "config" folder that holds the per-user autostart folder;
    // clearWithNothingRegisteredDoesNothing expects TKW.ini there.
    m_store = std::make_unique<IniSettingsStore>(m_root->path() + QStringLiteral("/config"));
    m_machineWide = std::make_unique<XdgAutostartList>(machineDir());
    m_perUser = std::make_unique<XdgAutostartList>(userDir());
}

void TestLogonStart::cleanup()
{
    // Released in reverse order of creation; the root goes last because destroying the
    // QTemporaryDir removes the folder along with everything in it.
    m_perUser.reset();
    m_machineWide.reset();
    m_store.reset();
    m_root.reset();
}

std::optional<LogonStartFailure> TestLogonStart::apply(bool enable, const QString& folder, const QString& fileName)
{
    return ApplyStartWithWindows(enable, *m_store, *m_machineWide, *m_perUser, folder, fileName);
}

QStringList TestLogonStart::entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray TestLogonStart::execOf(const QString& file)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        return "(no file)";
    const QList<QByteArray> lines = entry.readAll().split('\n');
    QByteArray exec = "(no Exec line)";
    int count = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Exec=")) {
            // mid(5) drops the five characters of "Exec=".
            exec = line.mid(5);
            ++count;
        }
    }
    return count > 1 ? QByteArray("(several Exec lines)") : exec;
}

void TestLogonStart::entryIsACompleteDesktopEntry()
{
    QString error;
    // The folder does not exist yet, so setValue has to create it.
    QVERIFY(!QFileInfo::exists(userDir()));
    QVERIFY2(m_perUser->setValue(QStringLiteral("Tickwell"), QStringLiteral("/opt/tickwell/TKW"), &error),
        qPrintable(error));
    // The location is the folder, the value name and ".desktop" joined.
    QCOMPARE(m_perUser->location(QStringLiteral("Tickwell")), userDir() + QStringLiteral("/Tickwell.desktop"));
    QCOMPARE(entries(userDir()), QStringList { QStringLiteral("Tickwell.desktop") });

    QFile file(userDir() + QStringLiteral("/Tickwell.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A desktop entry must open with its group header, so it is checked as the first line rather
    // than anywhere.
    QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
    QVERIFY(lines.contains("Type=Application"));
    QVERIFY(lines.contains("Name=Tickwell"));
    QVERIFY(lines.contains("Exec=/opt/tickwell/TKW"));

    // Setting the value again replaces the entry rather than adding a second command.
    QVERIFY(m_perUser->setValue(QStringLiteral("Tickwell"), QStringLiteral("/usr/bin/TKW"), &error));
    QCOMPARE(execOf(userDir() + QStringLiteral("/Tickwell.desktop")), QByteArray("/usr/bin/TKW"));
    QCOMPARE(entries(userDir()), QStringList { QStringLiteral("Tickwell.desktop") });
}

void TestLogonStart::execQuotesAndEscapes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("exec");

    // Expected lines as a desktop file must hold them: the Exec quoting first,
    // then the string escapes (so one quoted backslash is four in the file).
    QTest::newRow("plain path") << "/opt/tickwell/TKW" << QByteArray("/opt/tickwell/TKW");
    // A blank forces the whole path into double quotes, with nothing escaped.
    QTest::newRow("blank") << "/home/ann/My Clock/TKW" << QByteArray("\"/home/ann/My Clock/TKW\"");
    // Tab and newline force quoting and then become the two-character string escapes \t and \n.
    QTest::newRow("tab") << "/opt/a\tb/TKW" << QByteArray("\"/opt/a\\tb/TKW\"");
    QTest::newRow("newline") << "/opt/a\nb/TKW" << QByteArray("\"/opt/a\\nb/TKW\"");
    // Inside quotes a double quote gets one backslash from Exec quoting, which string escaping
    // doubles, so the file holds two backslashes before each quote.
    QTest::newRow("double quote") << "/opt/say \"hi\"/TKW" << QByteArray("\"/opt/say \\\\\"hi\\\\\"/TKW\"");
    // A single quote forces quoting but is not escaped.
    QTest::newRow("single quote") << "/home/ann's/TKW" << QByteArray("\"/home/ann's/TKW\"");
    QTest::newRow("backslash") << "/opt/a\\b/TKW" << QByteArray("\"/opt/a\\\\\\\\b/TKW\"");
    // Dollar and backtick are escaped inside quotes the same way as a double quote: two
    // backslashes in the file.
    QTest::newRow("dollar") << "/opt/$HOME/TKW" << QByteArray("\"/opt/\\\\$HOME/TKW\"");
    QTest::newRow("backtick") << "/opt/`id`/TKW" << QByteArray("\"/opt/\\\\`id\\\\`/TKW\"");
    // A percent sign is doubled whether or not the path is quoted, and on its own it does not
    // force quotes; "%f" would otherwise read as a field code.
    QTest::newRow("percent") << "/opt/100%/TKW" << QByteArray("/opt/100%%/TKW");
    QTest::newRow("field code look-alike") << "/opt/%f/TKW" << QByteArray("/opt/%%f/TKW");
    QTest::newRow("percent inside quotes") << "/opt/100 %/TKW" << QByteArray("\"/opt/100 %%/TKW\"");
    QTest::newRow("shell characters") << "/opt/a&b;c|d/TKW" << QByteArray("\"/opt/a&b;c|d/TKW\"");
    QTest::newRow("tilde") << "~/bin/TKW" << QByteArray("\"~/bin/TKW\"");
    QTest::newRow("glob and comment") << "/opt/a*b?#/TKW" << QByteArray("\"/opt/a*b?#/TKW\"");
    QTest::newRow("parentheses and arrows") << "/opt/(x86)<>/TKW" << QByteArray("\"/opt/(x86)<>/TKW\"");
    // An equals sign needs neither quotes nor escapes.
    QTest::newRow("equals needs nothing") << "/opt/a=b/TKW" << QByteArray("/opt/a=b/TKW");
    // The blank quotes it; the o with umlaut is written as its two UTF-8 bytes.
    QTest::newRow("non-ASCII is UTF-8") << QString::fromUtf8("/opt/Uhr \u00f6/TKW")
                                        << QByteArray("\"/opt/Uhr \xc3\xb6/TKW\"");
}

void TestLogonStart::execQuotesAndEscapes()
{
    QFETCH(QString, data);
    QFETCH(QByteArray, exec);

    QString error;
    QVERIFY2(m_perUser->setValue(QStringLiteral("Tickwell"), data, &error), qPrintable(error));
    QCOMPARE(execOf(userDir() + QStringLiteral("/Tickwell.desktop")), exec);
}

void TestLogonStart::deleteRemovesOnlyThatEntry()
{
    QString error;
    QVERIFY(m_machineWide->setValue(QStringLiteral("TKW"), QStringLiteral("/opt/tickwell/TKW"), &error));
    QVERIFY(m_machineWide->setValue(QStringLiteral("Other"), QStringLiteral("/usr/bin/other"), &error));

    // Deleting one entry leaves the other program's entry in the folder.
    QVERIFY(m_machineWide->deleteValue(QStringLiteral("TKW"), &error));
    QCOMPARE(entries(machineDir()), QStringList { QStringLiteral("Other.desktop") });
    // Gone already: still a success.
    QVERIFY(m_machineWide->deleteValue(QStringLiteral("TKW"), &error));
    QCOMPARE(entries(machineDir()), QStringList { QStringLiteral("Other.desktop") });
}

void TestLogonStart::listFolders_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("configDirs");
    QTest::addColumn<QString>("machineWide");

    // Unset or empty falls back to /etc/xdg; otherwise the first usable entry of the
    // colon-separated list is taken.
    QTest::newRow("unset") << false << QByteArray() << "/etc/xdg/autostart";
    QTest::newRow("empty") << true << QByteArray() << "/etc/xdg/autostart";
    QTest::newRow("one folder") << true << QByteArray("/usr/local/etc/xdg") << "/usr/local/etc/xdg/autostart";
    QTest::newRow("first of several") << true << QByteArray("/etc/xdg/xdg-ubuntu:/etc/xdg")
                                      << "/etc/xdg/xdg-ubuntu/autostart";
    // A trailing slash is dropped before "/autostart" is added; an empty or relative first entry
    // is skipped for the next one.
    QTest::newRow("trailing slash") << true << QByteArray("/srv/xdg/:/etc/xdg") << "/srv/xdg/autostart";
    QTest::newRow("empty first entry") << true << QByteArray(":/srv/xdg") << "/srv/xdg/autostart";
    QTest::newRow("relative first entry") << true << QByteArray("xdg:/srv/xdg") << "/srv/xdg/autostart";
}

void TestLogonStart::listFolders()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, configDirs);
    QFETCH(QString, machineWide);

    // The sandbox value is restored right after the read and before any QCOMPARE, since a failing
    // compare returns early and would leave the variable changed for later tests.
    const QByteArray sandboxed = qgetenv("XDG_CONFIG_DIRS");
    if (set)
        qputenv("XDG_CONFIG_DIRS", configDirs);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    const QString folder = XdgAutostartList::machineWideFolder();
    qputenv("XDG_CONFIG_DIRS", sandboxed);

    QCOMPARE(folder, machineWide);
    // The per-user folder does not depend on XDG_CONFIG_DIRS; it is the sandbox config home plus
    // "/autostart".
    QCOMPARE(XdgAutostartList::userFolder(), testSandbox().configHome() + QStringLiteral("/autostart"));
}

void TestLogonStart::tickedWritesBothEntries_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("machineEntry");
    QTest::addColumn<QByteArray>("machineExec");
    QTest::addColumn<QByteArray>("userExec");

    QTest::newRow("installed folder") << "/opt/tickwell"
                                      << "TKW"
                                      << "TKW.desktop" << QByteArray("/opt/tickwell/TKW")
                                      << QByteArray("/opt/tickwell/TKW");
    // The machine-wide data checks for a separator already there; the per-user data does not.
    QTest::newRow("root folder") << "/"
                                 << "TKW"
                                 << "TKW.desktop" << QByteArray("/TKW") << QByteArray("//TKW");
    QTest::newRow("folder with a blank") << "/home/ann/My Clock"
                                         << "TKW"
                                         << "TKW.desktop" << QByteArray("\"/home/ann/My Clock/TKW\"")
                                         << QByteArray("\"/home/ann/My Clock/TKW\"");
    // ".desktop" is appended to the whole file name rather than replacing its extension.
    QTest::newRow("dotted executable name")
        << "/opt/tickwell"
        << "tkw.bin"
        << "tkw.bin.desktop" << QByteArray("/opt/tickwell/tkw.bin") << QByteArray("/opt/tickwell/tkw.bin");
}

void TestLogonStart::tickedWritesBothEntries()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, machineEntry);
    QFETCH(QByteArray, machineExec);
    QFETCH(QByteArray, userExec);

    QVERIFY(!apply(true, folder, fileName));
    QVERIFY(m_store->startWithWindows());
    QCOMPARE(entries(machineDir()), QStringList { machineEntry });
    QCOMPARE(execOf(machineDir() + QLatin1Char('/') + machineEntry), machineExec);
    // The per-user entry has a fixed name whatever the executable is called.
    QCOMPARE(entries(userDir()), QStringList { QStringLiteral("Tickwell.desktop") });
    QCOMPARE(execOf(userDir() + QStringLiteral("/Tickwell.desktop")), userExec);
}

void TestLogonStart::clearedRemovesBothEntries()
{
    // A clear after a set removes both files; the folders may remain, but they are empty.
    QVERIFY(!apply(true));
    QVERIFY(!apply(false));
    QVERIFY(!m_store->startWithWindows());
    QCOMPARE(entries(machineDir()), QStringList());
    QCOMPARE(entries(userDir()), QStringList());
}

void TestLogonStart::clearWithNothingRegisteredDoesNothing()
{
    // Another program's entry must survive, and no removal may even be tried:
    // the fake would report any as a failure.
    QVERIFY(QDir().mkpath(userDir()));
    QFile other(userDir() + QStringLiteral("/Other.desktop"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Made after the foreign entry is written, so only the steps taken by apply are subject to
    // failing or counting.
    FakeFileSystem fs;
    fs.failWritesTo = QStringLiteral(".desktop");

    QVERIFY(!apply(false));
    QVERIFY(!m_store->startWithWindows());
    // The setting is still written to the ini file even though there is nothing to remove.
    QVERIFY(QFileInfo::exists(m_root->path() + QStringLiteral("/config/TKW.ini")));
    QCOMPARE(entries(userDir()), QStringList { QStringLiteral("Other.desktop") });
    QVERIFY(!QFileInfo::exists(machineDir()));
    // No write went through the fake at all, so no delete was even attempted.
    QCOMPARE(fs.writes, 0);
}

void TestLogonStart::perUserFailureIsReturned_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("failing");

    QTest::newRow("entry cannot be written") << true << "config/autostart/Tickwell.desktop";
    // Failing to create the folder is still reported with the entry's path as its location.
    QTest::newRow("folder cannot be made") << true << "config/autostart";
    QTest::newRow("entry cannot be deleted") << false << "config/autostart/Tickwell.desktop";
}

void TestLogonStart::perUserFailureIsReturned()
{
    QFETCH(bool, enable);
    QFETCH(QString, failing);

    // Something to delete when clearing; the opposite setting to see it change.
    QVERIFY(!apply(!enable));
    FakeFileSystem fs;
    fs.failWritesTo = failing;
    // The reason text is passed through unchanged into the returned failure.
    fs.reason = QStringLiteral("No space left on device");

    const std::optional<LogonStartFailure> failure = apply(enable);
    QVERIFY(failure);
    QCOMPARE(failure->location, userDir() + QStringLiteral("/Tickwell.desktop"));
    QCOMPARE(failure->reason, QStringLiteral("No space left on device"));
    // The choice is stored all the same, and the machine-wide list went its own way.
    QCOMPARE(m_store->startWithWindows(), enable);
    // The machine-wide entry follows the choice even though the per-user step failed.
    QCOMPARE(QFileInfo::exists(machineDir() + QStringLiteral("/TKW.desktop")), enable);
}

void TestLogonStart::machineWideFailureIsSilent_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("failing");

    QTest::newRow("entry cannot be written") << true << "etc-xdg/autostart/TKW.desktop";
    QTest::newRow("folder cannot be made") << true << "etc-xdg/autostart";
    QTest::newRow("entry cannot be deleted") << false << "etc-xdg/autostart/TKW.desktop";
}

void TestLogonStart::machineWideFailureIsSilent()
{
    QFETCH(bool, enable);
    QFETCH(QString, failing);

    QVERIFY(!apply(!enable));
    FakeFileSystem fs;
    fs.failWritesTo = failing;

    // A failed machine-wide change yields no failure result at all.
    QVERIFY(!apply(enable));
    QCOMPARE(m_store->startWithWindows(), enable);
    QCOMPARE(QFileInfo::exists(userDir() + QStringLiteral("/Tickwell.desktop")), enable);
    // A failed delete leaves the entry; a failed write leaves none.
    QCOMPARE(QFileInfo::exists(machineDir() + QStringLiteral("/TKW.desktop")), !enable);
}

// The machine-wide entry is named after the executable while the per-user entry keeps a fixed
// name, so a new executable name adds a second machine-wide entry but overwrites the per-user one.
void TestLogonStart::renamedExecutableLeavesOldMachineEntry()
{
    QVERIFY(!apply(true, QStringLiteral("/opt/tickwell"), QStringLiteral("TKW")));
    QVERIFY(!apply(true, QStringLiteral("/opt/tickwell"), QStringLiteral("Clock")));

    QCOMPARE(entries(machineDir()), (QStringList { QStringLiteral("Clock.desktop"), QStringLiteral("TKW.desktop") }));
    QCOMPARE(execOf(machineDir() + QStringLiteral("/TKW.desktop")), QByteArray("/opt/tickwell/TKW"));
    QCOMPARE(execOf(machineDir() + QStringLiteral("/Clock.desktop")), QByteArray("/opt/tickwell/Clock"));
    QCOMPARE(entries(userDir()), QStringList { QStringLiteral("Tickwell.desktop") });
    QCOMPARE(execOf(userDir() + QStringLiteral("/Tickwell.desktop")), QByteArray("/opt/tickwell/Clock"));

    // Clearing under the new name cannot reach the old entry either.
    QVERIFY(!apply(false, QStringLiteral("/opt/tickwell"), QStringLiteral("Clock")));
    // Only Clock.desktop is removed; the old TKW.desktop entry stays.
    QCOMPARE(entries(machineDir()), QStringList { QStringLiteral("TKW.desktop") });
    QCOMPARE(entries(userDir()), QStringList());
}

void TestLogonStart::stepsRunInOrder()
{
    QStringList log;
    RecordingStore store(&log);
    RecordingList machineWide(QStringLiteral("machine"), &log);
    RecordingList perUser(QStringLiteral("user"), &log);
    const QString folder = QStringLiteral("/opt/tickwell");

    // The store is written first, then the machine-wide list, then the per-user list.
    QVERIFY(!ApplyStartWithWindows(true, store, machineWide, perUser, folder, QStringLiteral("TKW")));
    QCOMPARE(log,
        (QStringList { QStringLiteral("store TKW/Options/StartWithWindows=True"),
            QStringLiteral("machine set TKW=/opt/tickwell/TKW"),
            QStringLiteral("user set Tickwell=/opt/tickwell/TKW") }));

    // A refused machine-wide change neither stops the per-user step nor surfaces.
    log.clear();
    machineWide.fails = true;
    // The machine-wide refusal returns no failure, and the per-user delete still runs after it.
    QVERIFY(!ApplyStartWithWindows(false, store, machineWide, perUser, folder, QStringLiteral("TKW")));
    QCOMPARE(log,
        (QStringList { QStringLiteral("store TKW/Options/StartWithWindows=False"), QStringLiteral("machine delete TKW"),
            QStringLiteral("user delete Tickwell") }));

    // Both lists now refuse, yet the failure names only the per-user location.
    perUser.fails = true;
    const std::optional<LogonStartFailure> failure
        = ApplyStartWithWindows(true, store, machineWide, perUser, folder, QStringLiteral("TKW"));
    QVERIFY(failure);
    QCOMPARE(failure->location, QStringLiteral("user:Tickwell"));
    QCOMPARE(failure->reason, QStringLiteral("refused"));
}

void TestLogonStart::runningProgramInSandboxFolders()
{
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(runningProgramFolder(), QCoreApplication::applicationDirPath());
    // The file name is the test executable's own name, which also names the machine-wide entry
    // below.
    QCOMPARE(runningProgramFileName(), QStringLiteral("tst_logonstart"));

    // With no arguments it uses the shared settings store, the running program's folder and file
    // name, and the sandbox's config folders.
    QVERIFY(!ApplyStartWithWindows(true));
    QVERIFY(SettingsStore::instance().startWithWindows());
    const QString machineEntry = testSandbox().configDirs() + QStringLiteral("/autostart/tst_logonstart.desktop");
    const QString userEntry = testSandbox().configHome() + QStringLiteral("/autostart/Tickwell.desktop");
    QVERIFY(QFileInfo::exists(machineEntry));
    QVERIFY(QFileInfo::exists(userEntry));
    // A build folder whose path needs quoting is left to the escaping rows.
    if (!program.contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\<>~|&;$*?#()`%]")))) {
        QCOMPARE(execOf(machineEntry), program.toUtf8());
        QCOMPARE(execOf(userEntry), program.toUtf8());
    }

    // Clearing removes both entries and stores false.
    QVERIFY(!ApplyStartWithWindows(false));
    QVERIFY(!SettingsStore::instance().startWithWindows());
    QVERIFY(!QFileInfo::exists(machineEntry));
    QVERIFY(!QFileInfo::exists(userEntry));
}

TKW_TEST_MAIN(TestLogonStart)
#include "tst_logonstart.moc"
