/*
 * Tests the INI-backed settings store by giving each test a fresh folder under the test sandbox
 * with an IniSettingsStore rooted there, then planting or inspecting TKW.ini and Tickwell.ini
 * around the store's calls. The checks cover defaults when no file exists, lenient Boolean and
 * number parsing that falls back to defaults, the exact key names and the words "True"/"False" the
 * setters write, and the window-handle records kept apart in Tickwell.ini. They also cover the
 * process-wide instance and its replacement, and that writes reach the disk at once while every
 * read goes back to the file. init runs before every test row, and cleanup destroys the store
 * before its folder.
 */
#include "Settings.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using BoolGetter = std::function<bool(const SettingsStore&)>;
using BoolSetter = std::function<bool(SettingsStore&, bool)>;
// Registering the std::function aliases as metatypes lets QTest data columns carry getter/setter
// pairs, so one test body can cover every Boolean option.
Q_DECLARE_METATYPE(BoolGetter)
Q_DECLARE_METATYPE(BoolSetter)

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so no row ever sees files left by another.
    void init();
    void cleanup();

    void freshUserSeesDefaults();
    void readBool_data();
    void readBool();
    void handEditedFile_data();
    void handEditedFile();
    void typedAccessorsUseTheirKeys_data();
    void typedAccessorsUseTheirKeys();
    void handleRoundTrip();
    void realStoreLivesInConfigHome();
    void writeIsOnDiskAtOnce();
    void everyReadGoesToTheFile();
    void unwritableStoreReportsFailure();

private:
    // Path of the options file inside the per-test folder; tests use it to plant or inspect
    // content behind the store's back.
    QString tkwIni() const { return m_folder->path() + QStringLiteral("/TKW.ini"); }
    // Writes through QSaveFile so the new content appears in a single commit; a failing QVERIFY
    // here returns only from this helper, and the calling test goes on.
    static void replaceFile(const QString& path, const QByteArray& content);
    // Returns an empty array when the file cannot be opened, so to callers a missing file looks
    // the same as an empty one.
    static QByteArray fileBytes(const QString& path);

    std::unique_ptr<QTemporaryDir> m_folder;
    // Rooted in m_folder, so it must be released before the folder is.
    std::unique_ptr<IniSettingsStore> m_store;
};

void TestSettings::init()
{
    // QTemporaryDir replaces the XXXXXX template with a unique name under the sandbox root and
    // deletes the folder when reset.
    m_folder = std::make_unique<QTemporaryDir>(testSandbox().root() + QStringLiteral("/settings-XXXXXX"));
    QVERIFY(m_folder->isValid());
    m_store = std::make_unique<IniSettingsStore>(m_folder->path());
}

void TestSettings::cleanup()
{
    // The store goes first so it never outlives the directory it points at.
    m_store.reset();
    m_folder.reset();
}

void TestSettings::replaceFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
}

QByteArray TestSettings::fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestSettings::freshUserSeesDefaults()
{
    // No file exists yet, so each accessor returns its built-in default: EggLimit is the one
    // Boolean that defaults to true, and the numbers are 10, 5 and 30.
    QVERIFY(!m_store->alwaysOnTop());
    QVERIFY(!m_store->startWithWindows());
    QVERIFY(m_store->eggLimit());
    QVERIFY(!m_store->twentyFourHourAlarm());
    QVERIFY(!m_store->closeToTray());
    QVERIFY(!m_store->snooze());
    QCOMPARE(m_store->snoozeMinutes(), 10);
    QVERIFY(!m_store->keepRinging());
    QCOMPARE(m_store->ringMinutes(), 5);
    QVERIFY(!m_store->fadeIn());
    QCOMPARE(m_store->fadeInSeconds(), 30);
    QVERIFY(!m_store->notify());
    QCOMPARE(m_store->activeWindowHandle(), QString());
    // Reading alone must not leave files behind.
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

void TestSettings::readBool_data()
{
    // Where the outcome is parsed, the default is set opposite to it, so the row passes only if
    // the text was really read: the words true/false in any case with blanks trimmed, and any
    // number judged by whether it is zero; other text yields the default.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("lower true") << "true" << false << true;
    QTest::newRow("upper TRUE") << "TRUE" << false << true;
    QTest::newRow("mixed fAlSe") << "fAlSe" << true << false;
    QTest::newRow("false among blanks") << " false " << true << false;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("+2") << "+2" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("00") << "00" << true << false;
    QTest::newRow("-0") << "-0" << true << false;
    QTest::newRow("0.0") << "0.0" << true << false;
    QTest::newRow("0.5") << "0.5" << false << true;
    QTest::newRow(".5") << ".5" << false << true;
    QTest::newRow("1 among blanks") << "  1\t" << false << true;
    // Thirty digits overflow every integer type, yet the value still counts as nonzero, and the
    // all-zero run below still counts as zero.
    QTest::newRow("longer than any integer") << "100000000000000000000000000000" << false << true;
    QTest::newRow("zero longer than any integer") << "000000000000000000000000000000" << true << false;
    QTest::newRow("garbage, default false") << "garbage" << false << false;
    QTest::newRow("garbage, default true") << "garbage" << true << true;
    QTest::newRow("empty, default false") << "" << false << false;
    QTest::newRow("empty, default true") << "" << true << true;
    // Blanks trim down to nothing, which is treated like an empty value and keeps the default.
    QTest::newRow("blanks only") << "   " << true << true;
    QTest::newRow("yes is no Boolean word") << "yes" << false << false;
    QTest::newRow("truest") << "truest" << false << false;
    QTest::newRow("number with trailing text") << "1x" << true << true;
    QTest::newRow("two signs") << "--1" << true << true;
    QTest::newRow("lone point") << "." << true << true;
    QTest::newRow("nan") << "nan" << false << false;
    // "inf" is not taken as a nonzero number here: with default false it reads false.
    QTest::newRow("inf") << "inf" << false << false;
}

void TestSettings::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    // Writes the raw text under the same group and key that AlwaysOnTop uses, so parsing is
    // exercised through the file rather than in memory.
    QVERIFY(
        m_store->writeString(QStringLiteral("TKW"), QStringLiteral("Options"), QStringLiteral("AlwaysOnTop"), stored));
    QCOMPARE(m_store->readBool(
                 QStringLiteral("TKW"), QStringLiteral("Options"), QStringLiteral("AlwaysOnTop"), defaultValue),
        expected);
}

void TestSettings::handEditedFile_data()
{
    // Columns for options that a row's file leaves unset hold their defaults: false, true, false,
    // 10 and 5030.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("alwaysOnTop");
    QTest::addColumn<bool>("eggLimit");
    QTest::addColumn<bool>("twentyFourHourAlarm");
    QTest::addColumn<int>("snoozeMinutes");
    QTest::addColumn<int>("ring");

    QTest::newRow("words in any case") << QByteArray("[Options]\nAlwaysOnTop=true\nEggLimit=FALSE\n24HrAlarm=True\n")
                                       << true << false << true << 10 << 5030;
    QTest::newRow("digits") << QByteArray("[Options]\nAlwaysOnTop=1\nEggLimit=0\n24HrAlarm=-1\n") << true << false
                            << true << 10 << 5030;
    QTest::newRow("empty values keep defaults")
        << QByteArray("[Options]\nAlwaysOnTop=\nEggLimit=\n24HrAlarm=\n") << false << true << false << 10 << 5030;
    // None of these values is a Boolean word or a plain number, so every option keeps its default.
    QTest::newRow("garbage keeps defaults")
        << QByteArray("[Options]\nAlwaysOnTop=on\nEggLimit=off\n24HrAlarm=1, 2\n") << false << true << false << 10 << 5030;
    // Keys outside the [Options] section are ignored.
    QTest::newRow("keys in another section")
        << QByteArray("[General]\nAlwaysOnTop=True\nEggLimit=False\n") << false << true << false << 10 << 5030;
    QTest::newRow("CRLF line ends") << QByteArray("[Options]\r\nAlwaysOnTop=True\r\nEggLimit=False\r\n") << true
                                    << false << false << 10 << 5030;
    const auto minutes = [](const char* text) {
        return QByteArray("[Options]\nSnoozeMinutes=") + text + '\n';
    };
    // Snooze minutes are accepted up to 60; zero, 61, an exponent form and an overflowing digit
    // run all fall back to 10.
    QTest::newRow("snooze minutes") << minutes("25") << false << true << false << 25 << 5030;
    QTest::newRow("snooze minutes, most") << minutes("60") << false << true << false << 60 << 5030;
    QTest::newRow("snooze minutes, zero") << minutes("0") << false << true << false << 10 << 5030;
    QTest::newRow("snooze minutes, over an hour") << minutes("61") << false << true << false << 10 << 5030;
    QTest::newRow("snooze minutes, exponent") << minutes("1e1") << false << true << false << 10 << 5030;
    QTest::newRow("snooze minutes, huge") << minutes("99999999999999999999") << false << true << false << 10 << 5030;
    // The ring's two numbers share the rule; the last column is ring
    // minutes * 1000 + fade-in seconds.
    const auto ring = [](const char* minutes, const char* seconds) {
        return QByteArray("[Options]\nRingMinutes=") + minutes + "\nFadeInSeconds=" + seconds + '\n';
    };
    // Minutes accept 1 to 60 and seconds 5 to 300: ring("1","5") gives 1*1000+5 = 1005, while
    // ring("0","4") rejects both and gives the defaults 5*1000+30 = 5030.
    QTest::newRow("ring, in range") << ring("60", "300") << false << true << false << 10 << 60300;
    QTest::newRow("ring, least") << ring("1", "5") << false << true << false << 10 << 1005;
    QTest::newRow("ring, below") << ring("0", "4") << false << true << false << 10 << 5030;
    QTest::newRow("ring, above") << ring("61", "301") << false << true << false << 10 << 5030;
    QTest::newRow("ring, not numbers") << ring("five", "-30") << false << true << false << 10 << 5030;
    // Blanks around the numbers are trimmed: " 7 " and "\t45" give 7045.
    QTest::newRow("ring, blanks around") << ring(" 7 ", "\t45") << false << true << false << 10 << 7045;
}

void TestSettings::handEditedFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, alwaysOnTop);
    QFETCH(bool, eggLimit);
    QFETCH(bool, twentyFourHourAlarm);

    // Overwrites the file with no store call in between; the accessors below see the new content
    // because the store reads the file each time.
    replaceFile(tkwIni(), ini);
    QCOMPARE(m_store->alwaysOnTop(), alwaysOnTop);
    QCOMPARE(m_store->eggLimit(), eggLimit);
    QCOMPARE(m_store->twentyFourHourAlarm(), twentyFourHourAlarm);
    QFETCH(int, snoozeMinutes);
    QCOMPARE(m_store->snoozeMinutes(), snoozeMinutes);
    QFETCH(int, ring);
    // The fade-in seconds stay below 1000 in every case, so packing both into one int is
    // unambiguous: 60 minutes and 300 seconds give 60300.
    QCOMPARE(m_store->ringMinutes() * 1000 + m_store->fadeInSeconds(), ring);
}

void TestSettings::typedAccessorsUseTheirKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<BoolGetter>("get");
    QTest::addColumn<BoolSetter>("set");

    // CloseToTray has no setter: nothing in the program writes it.
    const BoolSetter byHand = [](SettingsStore& s, bool on) {
        // With no typed setter for CloseToTray, this writes the same group and key the getter
        // reads.
        return s.writeBool(QStringLiteral("TKW"), QStringLiteral("Options"), QStringLiteral("CloseToTray"), on);
    };
    QTest::newRow("AlwaysOnTop") << "AlwaysOnTop" << false << BoolGetter(&SettingsStore::alwaysOnTop)
                                 << BoolSetter(&SettingsStore::setAlwaysOnTop);
    QTest::newRow("StartWithWindows") << "StartWithWindows" << false << BoolGetter(&SettingsStore::startWithWindows)
                                      << BoolSetter(&SettingsStore::setStartWithWindows);
    QTest::newRow("EggLimit") << "EggLimit" << true << BoolGetter(&SettingsStore::eggLimit)
                              << BoolSetter(&SettingsStore::setEggLimit);
    QTest::newRow("24HrAlarm") << "24HrAlarm" << false << BoolGetter(&SettingsStore::twentyFourHourAlarm)
                               << BoolSetter(&SettingsStore::setTwentyFourHourAlarm);
    QTest::newRow("CloseToTray") << "CloseToTray" << false << BoolGetter(&SettingsStore::closeToTray) << byHand;
    QTest::newRow("Snooze") << "Snooze" << false << BoolGetter(&SettingsStore::snooze)
                            << BoolSetter(&SettingsStore::setSnooze);
    QTest::newRow("KeepRinging") << "KeepRinging" << false << BoolGetter(&SettingsStore::keepRinging)
                                 << BoolSetter(&SettingsStore::setKeepRinging);
    QTest::newRow("FadeIn") << "FadeIn" << false << BoolGetter(&SettingsStore::fadeIn)
                            << BoolSetter(&SettingsStore::setFadeIn);
    QTest::newRow("Notify") << "Notify" << false << BoolGetter(&SettingsStore::notify)
                            << BoolSetter(&SettingsStore::setNotify);
}

void TestSettings::typedAccessorsUseTheirKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, defaultValue);
    QFETCH(BoolGetter, get);
    QFETCH(BoolSetter, set);

    // Flips the option away from its default and back, checking both the getter and the literal
    // text in the file.
    QCOMPARE(get(*m_store), defaultValue);
    QVERIFY(set(*m_store, !defaultValue));
    QCOMPARE(get(*m_store), !defaultValue);

    // Exactly this key changed, and to the exact word.
    const QSettings file(tkwIni(), QSettings::IniFormat);
    // The folder started empty, so a single group holding a single key proves that the setter
    // touched only its own key.
    QCOMPARE(file.childGroups(), QStringList { QStringLiteral("Options") });
    QCOMPARE(file.allKeys(), QStringList { QStringLiteral("Options/") + key });
    // Setters store the capitalized words, not digits or lowercase.
    QCOMPARE(file.value(QStringLiteral("Options/") + key).toString(),
        defaultValue ? QStringLiteral("False") : QStringLiteral("True"));

    QVERIFY(set(*m_store, defaultValue));
    QCOMPARE(get(*m_store), defaultValue);
    // Writing the default back still leaves the key in the file, holding the word for that value.
    QCOMPARE(QSettings(tkwIni(), QSettings::IniFormat).value(QStringLiteral("Options/") + key).toString(),
        defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
}

void TestSettings::handleRoundTrip()
{
    // The handle is kept in Tickwell.ini under ActiveWindow/Handle, and TKW.ini is not even
    // created.
    QVERIFY(m_store->setActiveWindowHandle(QStringLiteral("4195138")));
    QCOMPARE(m_store->activeWindowHandle(), QStringLiteral("4195138"));
    // The mailbox lives under the title, apart from the options.
    QVERIFY(!QFile::exists(tkwIni()));
    const QSettings file(m_folder->path() + QStringLiteral("/Tickwell.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("ActiveWindow/Handle")).toString(), QStringLiteral("4195138"));

    // A second write replaces the first value.
    QVERIFY(m_store->setActiveWindowHandle(QStringLiteral("77")));
    QCOMPARE(m_store->activeWindowHandle(), QStringLiteral("77"));

    // Each program file's copy has its own record beside the plain one.
    const QString key = QStringLiteral("0123456789abcdef");
    QCOMPARE(m_store->activeWindowHandleOf(key), QString());
    QVERIFY(m_store->setActiveWindowHandleOf(key, QStringLiteral("99")));
    QCOMPARE(m_store->activeWindowHandleOf(key), QStringLiteral("99"));
    QCOMPARE(m_store->activeWindowHandle(), QStringLiteral("77"));
    // A key that was never written reads as an empty string.
    QCOMPARE(m_store->activeWindowHandleOf(QStringLiteral("fedcba9876543210")), QString());
    const QSettings again(m_folder->path() + QStringLiteral("/Tickwell.ini"), QSettings::IniFormat);
    // The keyed record is stored as the plain key name with the key appended, in the same group.
    QCOMPARE(again.value(QStringLiteral("ActiveWindow/Handle") + key).toString(), QStringLiteral("99"));
}

void TestSettings::realStoreLivesInConfigHome()
{
    // The real store's folder is the sandbox's config home, so these writes never touch the user's
    // own settings.
    QCOMPARE(IniSettingsStore::defaultConfigFolder(), testSandbox().configHome());

    SettingsStore& store = SettingsStore::instance();
    QVERIFY(dynamic_cast<IniSettingsStore*>(&store));
    QVERIFY(store.setAlwaysOnTop(true));
    QVERIFY(store.setActiveWindowHandle(QStringLiteral("12345")));

    const QByteArray options = fileBytes(testSandbox().configHome() + QStringLiteral("/TKW.ini"));
    // The exact bytes show a section header followed directly by the key, with plain newline
    // endings; QVERIFY2 prints the file on failure.
    QVERIFY2(options.contains("[Options]\nAlwaysOnTop=True\n"), options.constData());
    const QByteArray mailbox = fileBytes(testSandbox().configHome() + QStringLiteral("/Tickwell.ini"));
    QVERIFY2(mailbox.contains("[ActiveWindow]\nHandle=12345\n"), mailbox.constData());

    // A replacement takes over every caller, and nullptr brings the real one back.
    SettingsStore::setInstance(m_store.get());
    QCOMPARE(&SettingsStore::instance(), m_store.get());
    // The replacement's folder holds no file, so false here shows the call reached m_store and not
    // the real store, which now holds true.
    QVERIFY(!SettingsStore::instance().alwaysOnTop());
    SettingsStore::setInstance(nullptr);
    QCOMPARE(&SettingsStore::instance(), &store);
    // The restored instance is the same object, and its earlier write is still on disk.
    QVERIFY(SettingsStore::instance().alwaysOnTop());
}

void TestSettings::writeIsOnDiskAtOnce()
{
    QVERIFY(m_store->setEggLimit(false));
    // Straight from the disk: nothing held back in this process.
    QVERIFY2(fileBytes(tkwIni()).contains("EggLimit=False"), fileBytes(tkwIni()).constData());
    QCOMPARE(QSettings(tkwIni(), QSettings::IniFormat).value(QStringLiteral("Options/EggLimit")).toString(),
        QStringLiteral("False"));

    QVERIFY(m_store->setTwentyFourHourAlarm(true));
    const QByteArray bytes = fileBytes(tkwIni());
    // The second write keeps the first key, so each write merges into the file instead of
    // replacing it.
    QVERIFY2(bytes.contains("EggLimit=False") && bytes.contains("24HrAlarm=True"), bytes.constData());
}

void TestSettings::everyReadGoesToTheFile()
{
    QVERIFY(m_store->setAlwaysOnTop(false));
    QVERIFY(!m_store->alwaysOnTop());

    // Another process (or the user's editor) changes the file.
    replaceFile(tkwIni(), "[Options]\nAlwaysOnTop=true\n");
    QVERIFY(m_store->alwaysOnTop());
    replaceFile(tkwIni(), "[Options]\nAlwaysOnTop=0\nEggLimit=0\n");
    QVERIFY(!m_store->alwaysOnTop());
    QVERIFY(!m_store->eggLimit());
    QFile::remove(tkwIni());
    // With the file gone, EggLimit returns to its default of true.
    QVERIFY(m_store->eggLimit());
}

void TestSettings::unwritableStoreReportsFailure()
{
    // A regular file where the folder should be: no user, root included, can write below it.
    const QString notAFolder = m_folder->path() + QStringLiteral("/plain-file");
    // A regular file stands where the store's folder should be, so nothing can be created below
    // it.
    replaceFile(notAFolder, "x");
    IniSettingsStore store(notAFolder);
    // The setter reports the failed write by returning false.
    QVERIFY(!store.setAlwaysOnTop(true));
    QVERIFY(!store.alwaysOnTop());
    // Reads also fall back: EggLimit shows its default of true.
    QVERIFY(store.eggLimit());
}

TKW_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
