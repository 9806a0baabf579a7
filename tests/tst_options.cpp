/*
 * Tests the options dialog: its defaults, its layout in twips, its tab order, the settings keys it
 * reads and writes, the autostart desktop entries it writes per user and machine-wide, how it
 * reports failures, and how it closes and where it opens. Before each test, init resets module
 * state, deletes the INI file and both autostart folders, and builds a fresh parent widget;
 * cleanup drops that parent and resets the state again. RecordingStore takes over settings storage
 * for as long as it lives, so tests can see the order of reads and writes or make writes fail. The
 * other tests read the real INI file back through QSettings.
 */
#include "ActiveForm.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "FakeFileSystem.h"
#include "FakeMessageBoxes.h"
#include "FakeSystemInfo.h"
#include "Settings.h"
#include "SystemColours.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "frmOptions.h"
#include "modTKW.h"

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace
{

// Keeps values in memory, notes every read and write, and can refuse writes.
class RecordingStore final : public SettingsStore
{
public:
    // Setting the instance here and clearing it in the destructor confines the store to the scope
    // of the local object, so it must be declared before the dialog that should use it.
    RecordingStore() { SettingsStore::setInstance(this); }
    ~RecordingStore() override { SettingsStore::setInstance(nullptr); }

    // Mutable because readString is const yet must still record each read.
    mutable QStringList log;
    // Keyed by the key alone, ignoring the application and section arguments, so a seeded value is
    // found whichever section the dialog asks for.
    QHash<QString, QString> values;
    // A refused write is still logged before it fails, so the log shows what was attempted.
    bool refuseWrites = false;

    QString readString(const QString&, const QString&, const QString& key, const QString& defaultText) const override
    {
        log.append(QStringLiteral("read ") + key);
        // An unseeded key returns the caller's default, so an empty store looks like a new user.
        return values.value(key, defaultText);
    }
    bool writeString(const QString&, const QString&, const QString& key, const QString& value) override
    {
        log.append(QStringLiteral("write %1=%2").arg(key, value));
        if (refuseWrites)
            return false;
        values.insert(key, value);
        return true;
    }
    QString location(const QString& application) const override
    {
        // A fixed path built from the application name, which the unwritable-store message in
        // unwritableStoreIsTold is expected to quote.
        return QStringLiteral("/home/ann/.config/%1.ini").arg(application);
    }
};

// The per-user entry has a fixed file name whatever the executable is called, unlike machineEntry,
// which takes the name; renamedExecutableLeavesTheOldMachineEntry relies on this difference.
QString userEntry()
{
    return testSandbox().configHome() + QStringLiteral("/autostart/Tickwell.desktop");
}

QString machineEntry(const QString& name)
{
    return testSandbox().configDirs() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

// File names only, sorted by name, so they can be compared with fixed lists.
QStringList entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Returns the command of the first Exec line, or a distinct marker text, so a failed comparison
// shows whether the file or the line was missing.
QByteArray execOf(const QString& file)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        return "(no file)";
    for (const QByteArray& line : entry.readAll().split('\n')) {
        // mid(5) drops the five characters of "Exec=", leaving only the command.
        if (line.startsWith("Exec="))
            return line.mid(5);
    }
    return "(no Exec line)";
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT

private:
    // Parent of every dialog under test; recreated in each init so window icon and geometry never
    // carry over between tests.
    std::unique_ptr<QWidget> m_main;

    // Its existence is the test for "nothing was stored", since init deletes it.
    static QString ini() { return testSandbox().configHome() + QStringLiteral("/TKW.ini"); }

    // Goes to the file directly, past SettingsStore, so it shows what reached disk; "(missing)"
    // tells an absent key from an empty value.
    static QString stored(const char* key)
    {
        QSettings s(ini(), QSettings::IniFormat);
        return s.value(QStringLiteral("Options/") + QLatin1String(key), QStringLiteral("(missing)")).toString();
    }

    // Writes through whatever store is current, used to seed a value before a dialog is opened.
    static void store(const char* key, const QString& value)
    {
        SettingsStore::instance().writeString(
            QStringLiteral("TKW"), QStringLiteral("Options"), QLatin1String(key), value);
    }

private Q_SLOTS:
    void init()
    {
        modTKW::resetState();
        QFile::remove(ini());
        // Both autostart folders are removed so that entries left by an earlier test cannot
        // satisfy the checks of this one.
        QDir(testSandbox().configHome() + QStringLiteral("/autostart")).removeRecursively();
        QDir(testSandbox().configDirs() + QStringLiteral("/autostart")).removeRecursively();
        m_main = std::make_unique<QWidget>();
        // A non-null icon whose cache key loadTakesIconOnTopAndButtonColours can compare with the
        // dialog's.
        m_main->setWindowIcon(QIcon(QPixmap(16, 16)));
    }

    void cleanup()
    {
        m_main.reset();
        modTKW::resetState();
    }

    // With no INI file, only the egg limit starts ticked, and the snooze minutes show 10 but stay
    // disabled because their box is unticked.
    void newUserSeesOnlyTheEggLimitTicked()
    {
        frmOptions d(m_main.get());
        QCOMPARE(d.windowTitle(), QStringLiteral("Tickwell Options"));
        QVERIFY(!d.ckStartWithWindows->isChecked());
        QVERIFY(!d.ckAlwaysOnTop->isChecked());
        QVERIFY(d.ckEggLimit->isChecked());
        QVERIFY(!d.ck24HrAlarm->isChecked());
        QVERIFY(!d.ckSnooze->isChecked());
        QCOMPARE(d.txtSnoozeMinutes->value(), 10);
        QVERIFY(!d.txtSnoozeMinutes->isEnabled());
        // Opening stores nothing.
        QVERIFY(!QFile::exists(ini()));
    }

    // Each row gives a control's object name, its text or spin-box suffix, and its expected
    // geometry in twips converted by twipsRect.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("ckAlwaysOnTop") << "ckAlwaysOnTop"
                                       << "Always On Top" << twipsRect(600, 420, 2115, 315);
        QTest::newRow("ckStartWithWindows") << "ckStartWithWindows"
                                            << "Run at Windows Startup" << twipsRect(600, 780, 2115, 315);
        QTest::newRow("ckEggLimit") << "ckEggLimit"
                                    << "Limit Egg Timer Beep to 30 Seconds" << twipsRect(600, 1140, 3015, 315);
        QTest::newRow("ck24HrAlarm") << "ck24HrAlarm"
                                     << "Use 24 Hour Format for Setting Alarms" << twipsRect(600, 1560, 3255, 315);
        QTest::newRow("ARCmdOK") << "ARCmdOK"
                                 << "OK" << twipsRect(765, 2640, 1005, 375);
        QTest::newRow("ARCmdCancel") << "ARCmdCancel"
                                     << "Cancel" << twipsRect(2160, 2640, 1005, 375);
        QTest::newRow("ckSnooze") << "ckSnooze"
                                  << "Offer &Snooze in alarm popups" << twipsRect(600, 1980, 2610, 315);
        QTest::newRow("txtSnoozeMinutes") << "txtSnoozeMinutes"
                                          << " min" << twipsRect(3255, 1965, 900, 345);
        QTest::newRow("ckKeepRinging") << "ckKeepRinging"
                                       << "Keep &ringing for up to" << twipsRect(4500, 420, 2250, 315);
        QTest::newRow("txtRingMinutes") << "txtRingMinutes"
                                        << " min" << twipsRect(6795, 405, 900, 345);
        QTest::newRow("ckFadeIn") << "ckFadeIn"
                                  << "&Fade in over" << twipsRect(4500, 780, 2250, 315);
        QTest::newRow("txtFadeInSeconds") << "txtFadeInSeconds"
                                          << " s" << twipsRect(6795, 765, 900, 345);
        QTest::newRow("ckNotify") << "ckNotify"
                                  << "Show alarms as desktop &notifications" << twipsRect(4500, 1140, 3195, 315);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, rect);
        frmOptions d(m_main.get());
        auto* control = d.findChild<QWidget*>(name);
        QVERIFY(control);
        // Spin boxes have no button text, so the caption column holds their suffix instead.
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            QCOMPARE(spin->suffix(), caption);
        else
            QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), caption);
        QCOMPARE(control->geometry(), rect);
        // Only checkboxes are expected to paint their own background in the info colours.
        if (qobject_cast<QCheckBox*>(control)) {
            // Opaque in the window's own colour, not in the grey of buttons.
            QVERIFY(control->autoFillBackground());
            QCOMPARE(control->palette().color(control->backgroundRole()), systemColour(SystemColour::InfoBackground));
            QCOMPARE(control->palette().color(QPalette::WindowText), systemColour(SystemColour::InfoText));
        }
        // Wider than designed, for the snooze minutes and the ringing column;
        // every other control in place.
        QCOMPARE(d.size(), QSize(536, 214));
        const Qt::WindowFlags flags = d.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void tabOrderAsDesigned()
    {
        frmOptions d(m_main.get());
        const QList<QWidget*> expected
            = { d.ckStartWithWindows, d.ckAlwaysOnTop, d.ckEggLimit, d.ARCmdOK, d.ARCmdCancel, d.ck24HrAlarm,
                  d.ckSnooze, d.txtSnoozeMinutes, d.ckKeepRinging, d.txtRingMinutes, d.ckFadeIn, d.txtFadeInSeconds,
                  d.ckNotify };
        // Walks the focus chain from the first control, skipping widgets without tab focus and the
        // editor inside each spin box (its parent is the spin box), so each spin box counts once.
        QWidget* w = d.ckStartWithWindows;
        for (int i = 1; i < expected.size(); ++i) {
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
            QCOMPARE(w, expected[i]);
        }
    }

    // "True" in any case and "1" tick a box; "False" and "0" leave it clear.
    void loadReadsInOrderAndTicksTrueOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("lower case") << "true" << true;
        QTest::newRow("upper case") << "TRUE" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("0") << "0" << false;
    }

    void loadReadsInOrderAndTicksTrueOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, ticked);
        RecordingStore recording;
        // All eight boolean keys get the same text; the minutes keys stay unset, so their defaults
        // apply.
        for (const char* key :
            { "StartWithWindows", "AlwaysOnTop", "EggLimit", "24HrAlarm", "Snooze", "KeepRinging", "FadeIn", "Notify" })
            recording.values.insert(QLatin1String(key), text);
        frmOptions d(m_main.get());
        // Each minutes key is expected to be read straight after the box that enables it.
        QCOMPARE(recording.log,
            (QStringList { QStringLiteral("read StartWithWindows"), QStringLiteral("read AlwaysOnTop"),
                QStringLiteral("read EggLimit"), QStringLiteral("read 24HrAlarm"), QStringLiteral("read Snooze"),
                QStringLiteral("read SnoozeMinutes"), QStringLiteral("read KeepRinging"),
                QStringLiteral("read RingMinutes"), QStringLiteral("read FadeIn"), QStringLiteral("read FadeInSeconds"),
                QStringLiteral("read Notify") }));
        for (QCheckBox* box : { d.ckStartWithWindows, d.ckAlwaysOnTop, d.ckEggLimit, d.ck24HrAlarm, d.ckSnooze,
                 d.ckKeepRinging, d.ckFadeIn, d.ckNotify })
            QCOMPARE(box->isChecked(), ticked);
        // Each minutes field is enabled exactly when its box was loaded ticked.
        QCOMPARE(d.txtSnoozeMinutes->isEnabled(), ticked);
        QCOMPARE(d.txtRingMinutes->isEnabled(), ticked);
        QCOMPARE(d.txtFadeInSeconds->isEnabled(), ticked);
    }

    void loadTakesIconOnTopAndButtonColours()
    {
        FakeSystemInfo system;
        system.minor = 0; // Win2K: the buttons take the button face
        modTKW::OnTopOption = true;
        frmOptions d(m_main.get());
        // Equal cache keys show the dialog uses the parent's own icon.
        QCOMPARE(d.windowIcon().cacheKey(), m_main->windowIcon().cacheKey());
        QVERIFY(d.ActiveForm1->OnTop());
        QCOMPARE(d.ARCmdOK->backColor(), systemColour(SystemColour::ButtonFace));
        QCOMPARE(d.ARCmdCancel->backColor(), systemColour(SystemColour::ButtonFace));

        // The on-top state is taken from the option when the dialog is built, so a second dialog
        // follows the changed value.
        modTKW::OnTopOption = false;
        frmOptions again(m_main.get());
        QVERIFY(!again.ActiveForm1->OnTop());
    }

    // An unchanged OK still writes the four original keys, in this order, but none of the snooze
    // or ringing keys.
    void okWithoutChangesRewritesEverything()
    {
        RecordingStore recording;
        frmOptions d(m_main.get());
        recording.log.clear();
        d.ARCmdOK->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QStringList writes = recording.log.filter(QStringLiteral("write"));
        QCOMPARE(writes,
            (QStringList { QStringLiteral("write StartWithWindows=False"), QStringLiteral("write AlwaysOnTop=False"),
                QStringLiteral("write EggLimit=True"), QStringLiteral("write 24HrAlarm=False") }));

        // The snooze keys are written once they are changed.
        frmOptions changed(m_main.get());
        changed.ckSnooze->setChecked(true);
        changed.txtSnoozeMinutes->setValue(25);
        recording.log.clear();
        changed.ARCmdOK->click();
        // The filter catches both Snooze and SnoozeMinutes; the expected log has both writes
        // before both reads.
        QCOMPARE(recording.log.filter(QStringLiteral("Snooze")),
            (QStringList { QStringLiteral("write Snooze=True"), QStringLiteral("write SnoozeMinutes=25"),
                QStringLiteral("read Snooze"), QStringLiteral("read SnoozeMinutes") }));

        // So are the ringing keys.
        frmOptions ringing(m_main.get());
        ringing.ckKeepRinging->setChecked(true);
        ringing.txtRingMinutes->setValue(1);
        ringing.txtFadeInSeconds->setValue(300);
        ringing.ckNotify->setChecked(true);
        recording.log.clear();
        ringing.ARCmdOK->click();
        // mid(4) skips the four keys written every time, leaving only the ringing and notification
        // writes.
        QCOMPARE(recording.log.filter(QStringLiteral("write")).mid(4),
            (QStringList { QStringLiteral("write KeepRinging=True"), QStringLiteral("write RingMinutes=1"),
                QStringLiteral("write FadeInSeconds=300"), QStringLiteral("write Notify=True") }));
    }

    // The first OK creates both entries from the seeded True; after they are deleted by hand, a
    // second OK with nothing changed is expected to write them again.
    void okRedoesTheLogonEntriesEveryTime()
    {
        // Entries gone missing behind the program's back come back on the next OK.
        store("StartWithWindows", QStringLiteral("True"));
        {
            frmOptions d(m_main.get());
            // Folder and file name make up the Exec line, here "/opt/tickwell" + "/" + "TKW".
            d.setProgram(QStringLiteral("/opt/tickwell"), QStringLiteral("TKW"));
            d.ARCmdOK->click();
        }
        QVERIFY(QFile::exists(userEntry()));
        QVERIFY(QFile::remove(userEntry()));
        QVERIFY(QFile::remove(machineEntry(QStringLiteral("TKW"))));
        {
            frmOptions d(m_main.get());
            d.setProgram(QStringLiteral("/opt/tickwell"), QStringLiteral("TKW"));
            d.ARCmdOK->click();
        }
        QCOMPARE(execOf(userEntry()), QByteArray("/opt/tickwell/TKW"));
        QCOMPARE(execOf(machineEntry(QStringLiteral("TKW"))), QByteArray("/opt/tickwell/TKW"));
        QCOMPARE(stored("StartWithWindows"), QStringLiteral("True"));
    }

    void logonEntries_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("machineExec");
        QTest::addColumn<QByteArray>("userExec");
        // For folder "/" the user entry joins with a separator regardless: "/" + "/" + "TKW" gives
        // "//TKW".
        QTest::newRow("installed") << "/opt/tickwell"
                                   << "TKW" << QByteArray("/opt/tickwell/TKW") << QByteArray("/opt/tickwell/TKW");
        // Only the machine-wide data checks for the separator already there.
        QTest::newRow("folder at the root") << "/"
                                            << "TKW" << QByteArray("/TKW") << QByteArray("//TKW");
        QTest::newRow("renamed executable")
            << "/opt/tickwell"
            << "Clock" << QByteArray("/opt/tickwell/Clock") << QByteArray("/opt/tickwell/Clock");
    }

    void logonEntries()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, machineExec);
        QFETCH(QByteArray, userExec);
        FakeMessageBoxes boxes;
        // Each call builds a fresh dialog, so every step starts from what the previous step
        // stored.
        auto ok = [&](bool tick) {
            frmOptions d(m_main.get());
            d.setProgram(folder, fileName);
            d.ckStartWithWindows->setChecked(tick);
            d.ARCmdOK->click();
        };

        ok(true);
        QCOMPARE(stored("StartWithWindows"), QStringLiteral("True"));
        // Exactly one machine-wide entry exists, named after the executable.
        QCOMPARE(entriesIn(testSandbox().configDirs() + QStringLiteral("/autostart")),
            QStringList { fileName + QStringLiteral(".desktop") });
        QCOMPARE(execOf(machineEntry(fileName)), machineExec);
        QCOMPARE(execOf(userEntry()), userExec);

        // Unticking removes both entries and stores False.
        ok(false);
        QCOMPARE(stored("StartWithWindows"), QStringLiteral("False"));
        QVERIFY(!QFile::exists(machineEntry(fileName)));
        QVERIFY(!QFile::exists(userEntry()));

        // Clear with nothing registered: nothing to delete, nothing to say.
        ok(false);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The machine-wide entry is named after the executable, so a new name adds a file beside the
    // old one, while the fixed-name user entry is overwritten with the new Exec line.
    void renamedExecutableLeavesTheOldMachineEntry()
    {
        auto ok = [&](const QString& fileName) {
            frmOptions d(m_main.get());
            d.setProgram(QStringLiteral("/opt/tickwell"), fileName);
            d.ckStartWithWindows->setChecked(true);
            d.ARCmdOK->click();
        };
        ok(QStringLiteral("TKW"));
        ok(QStringLiteral("Clock"));
        QCOMPARE(entriesIn(testSandbox().configDirs() + QStringLiteral("/autostart")),
            (QStringList { QStringLiteral("Clock.desktop"), QStringLiteral("TKW.desktop") }));
        QCOMPARE(execOf(userEntry()), QByteArray("/opt/tickwell/Clock"));
    }

    // failing names the path the fake file system refuses; the "folder" row fails the autostart
    // folder itself and expects the same message as a failed file write.
    void perUserFailureIsToldOnce_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("write") << true << "config/autostart/Tickwell.desktop"
                               << "Tickwell could not be set to start when you log on.";
        QTest::newRow("folder") << true << "config/autostart"
                                << "Tickwell could not be set to start when you log on.";
        QTest::newRow("delete") << false << "config/autostart/Tickwell.desktop"
                                << "Tickwell could not be taken off the programs that start when you log on.";
    }

    void perUserFailureIsToldOnce()
    {
        QFETCH(bool, tick);
        QFETCH(QString, failing);
        QFETCH(QString, firstLine);
        {
            // Something to delete when clearing.
            frmOptions d(m_main.get());
            // Storing the opposite choice first leaves an entry to delete in the "delete" row.
            d.ckStartWithWindows->setChecked(!tick);
            d.ARCmdOK->click();
        }
        FakeMessageBoxes boxes;
        FakeFileSystem fs;
        fs.failWritesTo = failing;
        fs.reason = QStringLiteral("No space left on device");
        bool openWhileBox = false;
        frmOptions d(m_main.get());
        d.show();
        // Records the dialog's visibility at the moment the box is shown, proving the message
        // comes before the dialog hides.
        boxes.whileOpen = [&] { openWhileBox = d.isVisible(); };
        d.ckStartWithWindows->setChecked(tick);
        d.ckAlwaysOnTop->setChecked(true);
        d.ck24HrAlarm->setChecked(true);
        d.ARCmdOK->click();

        // One box only, although three options changed in the same OK.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Tickwell"));
        QCOMPARE(boxes.shown[0].text,
            firstLine + QStringLiteral("\nFile: ") + userEntry() + QStringLiteral("\nReason: No space left on device"));
        QVERIFY(openWhileBox);
        // Everything else went ahead, and the choice itself is stored.
        QCOMPARE(stored("StartWithWindows"), SettingsStore::boolText(tick));
        QCOMPARE(stored("AlwaysOnTop"), QStringLiteral("True"));
        QCOMPARE(stored("24HrAlarm"), QStringLiteral("True"));
        QVERIFY(modTKW::OnTopOption);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void machineWideFailureIsSilent_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("write") << true;
        QTest::newRow("delete") << false;
    }

    void machineWideFailureIsSilent()
    {
        QFETCH(bool, tick);
        FakeMessageBoxes boxes;
        FakeFileSystem fs;
        // Only the machine-wide entry fails, and the per-user entry is expected to follow the tick
        // regardless.
        fs.failWritesTo = QStringLiteral("etc-xdg/autostart/TKW.desktop");
        frmOptions d(m_main.get());
        d.setProgram(QStringLiteral("/opt/tickwell"), QStringLiteral("TKW"));
        d.ckStartWithWindows->setChecked(tick);
        d.ARCmdOK->click();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(QFile::exists(userEntry()), tick);
    }

    void unwritableStoreIsTold()
    {
        FakeMessageBoxes boxes;
        RecordingStore recording;
        // Every write fails, yet only one box is expected for the whole save.
        recording.refuseWrites = true;
        frmOptions d(m_main.get());
        d.ckAlwaysOnTop->setChecked(true);
        d.ARCmdOK->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.lastText(),
            QStringLiteral("Your options could not be saved.\n"
                           "File: /home/ann/.config/TKW.ini\n"
                           "Reason: the file could not be written."));
        // This run still keeps the window on top as asked.
        QVERIFY(modTKW::OnTopOption);
    }

    // OK applies and stores on top; the next dialog opens ticked, and unticking it then cancelling
    // changes neither the option nor the stored value.
    void alwaysOnTopOkThenCancel()
    {
        frmOptions d(m_main.get());
        d.ckAlwaysOnTop->setChecked(true);
        d.ARCmdOK->click();
        QVERIFY(modTKW::OnTopOption);
        QVERIFY(d.ActiveForm1->OnTop());
        QCOMPARE(stored("AlwaysOnTop"), QStringLiteral("True"));

        frmOptions again(m_main.get());
        QVERIFY(again.ckAlwaysOnTop->isChecked());
        again.ckAlwaysOnTop->setChecked(false);
        again.ARCmdCancel->click();
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QVERIFY(modTKW::OnTopOption);
        QCOMPARE(stored("AlwaysOnTop"), QStringLiteral("True"));
    }

    void cancelCloseBoxAndEscapeStoreNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape") << "Escape";
    }

    void cancelCloseBoxAndEscapeStoreNothing()
    {
        QFETCH(QString, how);
        frmOptions d(m_main.get());
        d.show();
        // Toggling all four boxes makes sure the later checks would catch any save.
        for (QCheckBox* box : { d.ckStartWithWindows, d.ckAlwaysOnTop, d.ckEggLimit, d.ck24HrAlarm })
            box->toggle();
        if (how == QLatin1String("Cancel"))
            d.ARCmdCancel->click();
        else if (how == QLatin1String("close box"))
            d.close();
        else
            QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(!modTKW::OnTopOption);
        QVERIFY(!QFile::exists(userEntry()));
    }

    void enterPressesOk()
    {
        frmOptions d(m_main.get());
        d.show();
        d.ckAlwaysOnTop->setFocus();
        // Space toggles the focused checkbox; Return then acts on the dialog's default button, OK.
        QTest::keyClick(d.ckAlwaysOnTop, Qt::Key_Space);
        QTest::keyClick(d.ckAlwaysOnTop, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(stored("AlwaysOnTop"), QStringLiteral("True"));
    }

    void opensOverTheMainWindowsCorner()
    {
        m_main->setGeometry(300, 200, 260, 322);
        m_main->show();
        {
            frmOptions d(m_main.get());
            d.show();
            // The dialog opens with its top-left corner at the parent's position.
            QCOMPARE(d.pos(), m_main->pos());
            // Every activation from within the program puts it back.
            d.move(10, 10);
            QWindow other;
            // Focus passing from another window of this application to the dialog counts as an
            // activation; QTRY_COMPARE keeps processing events, so a move made later from the
            // event loop still passes.
            Q_EMIT qGuiApp->focusWindowChanged(&other);
            Q_EMIT qGuiApp->focusWindowChanged(d.windowHandle());
            QTRY_COMPARE(d.pos(), m_main->pos());
            // Coming back from another program is no activation: it stays put.
            d.move(10, 10);
            // A null focus window stands for focus held outside the application, so the following
            // activation must not move the dialog.
            Q_EMIT qGuiApp->focusWindowChanged(nullptr);
            Q_EMIT qGuiApp->focusWindowChanged(d.windowHandle());
            QCoreApplication::processEvents();
            QCOMPARE(d.pos(), QPoint(10, 10));
        }
        // After the parent moves, a new dialog opens at the parent's new corner.
        m_main->move(450, 120);
        frmOptions d(m_main.get());
        d.show();
        QCOMPARE(d.pos(), QPoint(450, 120));
    }
};

TKW_TEST_MAIN(TestOptions)
#include "tst_options.moc"
