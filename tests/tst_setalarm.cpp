/*
 * Checks the Set Alarm dialog, frmSetAlarm, which proposes a moment, a message, a sound and a
 * repeat rule, and on Set checks them, stores them in modTKW::Alarms, saves alarms.dat and fills a
 * list widget. Before each test, init sets up a fresh program folder and a fake clock reading
 * 10:32:15 on 11 January 2009, a Sunday. It also sets up fake message boxes that record what would
 * be shown, a fake sound player and an empty list. cleanup releases these and calls
 * modTKW::resetState, so the shared alarm table starts empty. Tests build the dialog only after
 * the fakes exist, because building it reads the clock and the settings.
 */
#include "ActiveForm.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "DateSerial.h"
#include "FakeClock.h"
#include "FakeFileSystem.h"
#include "FakeMessageBoxes.h"
#include "FakeSoundPlayer.h"
#include "Settings.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "frmSetAlarm.h"
#include "modTKW.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Expected refusal texts, compared exactly against what the fake message boxes recorded.
const QString kFull = QStringLiteral("The alarm list is full (100 alarms). Delete an alarm before setting a new one.");
const QString kPast = QStringLiteral("You can't set an alarm in the past.");
const QString kNoMessage = QStringLiteral("Alarm must have message text.");

// Turns a date and time into the DateSerial number that AlarmDue holds, so tests can compare
// stored due values exactly.
double at(const QDate& d, const QTime& t)
{
    return DateSerial::fromDateTime(d, t);
}

// A settings store or clock that fails, as a broken platform service would.
class ThrowingSettings final : public SettingsStore
{
public:
    QString readString(const QString&, const QString&, const QString&, const QString&) const override
    {
        throw std::runtime_error("settings");
    }
    bool writeString(const QString&, const QString&, const QString&, const QString&) override { return false; }
};

// Out of memory while reading the clock: a failure with a number of its own.
class ThrowingClock final : public Clock
{
public:
    QDateTime now() const override { throw std::bad_alloc(); }
    qint64 monotonicMsecs() const override { return 0; }
};

} // namespace

class TestSetAlarm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    std::unique_ptr<FakeSoundPlayer> m_sound;
    std::unique_ptr<QListWidget> m_list;

    QString alarmsPath() const { return m_dir->path() + QStringLiteral("/alarms.dat"); }

    // Writes the option under TKW/Options in the current settings store. The dialog reads that
    // section while it loads, so this must be called before open().
    void setOption(const char* key, const QString& value)
    {
        SettingsStore::instance().writeString(QStringLiteral("TKW"), QStringLiteral("Options"), QLatin1String(key),
                                              value);
    }

    // main, when given, is the window the dialog takes its icon and position from. Alarms that are
    // set are listed in m_list.
    std::unique_ptr<frmSetAlarm> open(QWidget* main = nullptr)
    {
        return std::make_unique<frmSetAlarm>(main, m_list.get());
    }

    QByteArray fileBytes() const
    {
        QFile f(alarmsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes a 44-byte WAV header with an empty data chunk, so that preview and browse find a real
    // WAV file. The explicit length is needed because the literal contains zero bytes, which would
    // otherwise end the string early.
    void writeWav(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray header("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00"
                          "\x01\x00\x08\x00" "data\x00\x00\x00\x00",
                          44);
        f.write(header);
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a new folder. The dialog's default sound path and alarms.dat both live in
        // it.
        m_dir = freshProgramFolder();
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(10, 32, 15)));
        m_boxes = std::make_unique<FakeMessageBoxes>();
        m_sound = std::make_unique<FakeSoundPlayer>();
        m_list = std::make_unique<QListWidget>();
    }

    void cleanup()
    {
        m_list.reset();
        m_sound.reset();
        m_boxes.reset();
        m_clock.reset();
        // Clears the shared alarm state in modTKW so the next test sees no alarms that this one
        // stored.
        modTKW::resetState();
    }

    void layout_data()
    {
        // Expected rectangles are written in twips and converted by twipsRect. The txtAlarmWAV row
        // is relative to Frame1, its parent, which is why it starts at x 0.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("date") << "dtpTargetDate" << twipsRect(240, 120, 1575, 345);
        QTest::newRow("time") << "dtpTargetTime" << twipsRect(2100, 120, 1575, 345);
        QTest::newRow("message") << "txtAlarmMessage" << twipsRect(120, 780, 3675, 675);
        QTest::newRow("message label") << "lblAlarmMessage" << twipsRect(180, 540, 1575, 255);
        QTest::newRow("sound label") << "Label1" << twipsRect(180, 1560, 1575, 255);
        QTest::newRow("frame") << "Frame1" << twipsRect(120, 1725, 3675, 405);
        QTest::newRow("path in frame") << "txtAlarmWAV" << twipsRect(0, 45, 3675, 315);
        QTest::newRow("Set") << "ARCmdSet" << twipsRect(720, 2760, 1035, 375);
        QTest::newRow("Cancel") << "ARCmdCancel" << twipsRect(2100, 2760, 1035, 375);
        QTest::newRow("Browse") << "ARCmdBrowse" << twipsRect(720, 2220, 1035, 375);
        QTest::newRow("Preview") << "ARCmdPreview" << twipsRect(2100, 2220, 1035, 375);
        QTest::newRow("repeat label") << "lblRepeat" << twipsRect(180, 3285, 855, 255);
        QTest::newRow("repeat") << "cboRepeat" << twipsRect(1080, 3240, 2715, 345);
        QTest::newRow("Monday") << "ckRepeatDay0" << twipsRect(120, 3660, 525, 315);
        QTest::newRow("Sunday") << "ckRepeatDay6" << twipsRect(3270, 3660, 525, 315);
        QTest::newRow("days hint") << "lblRepeatDays" << twipsRect(180, 3975, 3615, 255);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        auto dialog = open();
        // Widgets are found by objectName, so renaming a control breaks the matching row.
        QWidget* w = dialog->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), rect);
    }

    void windowAndControls()
    {
        auto dialog = open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Set Alarm"));
        QCOMPARE(dialog->size(), QSize(260, 286));
        QCOMPARE(dialog->lblRepeat->buddy(), dialog->cboRepeat);
        QVERIFY(dialog->cboRepeat->accessibleName() == "Repeat" && dialog->ckRepeatDay[2]->accessibleName() == "Repeat on Wednesday");
        // The list and the day boxes always tell the same rule; 11 January 2009 is a Sunday.
        QCOMPARE(dialog->cboRepeat->currentText(), QStringLiteral("Never"));
        // Picking Monday to Friday in the list must give the same Recurrence as that named rule.
        dialog->cboRepeat->setCurrentIndex(frmSetAlarm::MondayToFriday);
        QCOMPARE(dialog->repeat(), Recurrence(Recurrence::MondayToFriday));
        // Day boxes run from index 0 for Monday to 6 for Sunday. Ticking Saturday as well turns
        // the weekday rule into a custom set, so the list switches to Chosen days.
        dialog->ckRepeatDay[5]->click();
        QCOMPARE(dialog->cboRepeat->currentIndex(), int(frmSetAlarm::ChosenDays));
        dialog->cboRepeat->setCurrentIndex(frmSetAlarm::EveryWeek);
        // Every week follows the date's weekday. 13 January 2009 is a Tuesday, which is bit 1 of
        // the mask (Monday is bit 0), so the rule becomes 0x02.
        dialog->dtpTargetDate->setDate(QDate(2009, 1, 13));
        QCOMPARE(dialog->repeat(), Recurrence(0x02));
        QVERIFY(!dialog->lblRepeatDays->isVisibleTo(dialog.get()));
        // The last day unticked keeps "Chosen days", says a day is needed, and Set stores nothing.
        dialog->ckRepeatDay[1]->click();
        QCOMPARE(dialog->cboRepeat->currentIndex(), int(frmSetAlarm::ChosenDays));
        QCOMPARE(dialog->lblRepeatDays->text(), QStringLiteral("Choose at least one day."));
        QVERIFY(dialog->lblRepeatDays->isVisibleTo(dialog.get()));
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("Call home"));
        dialog->ARCmdSet->click();
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Choose at least one day for the alarm to repeat on."));
        // Set refused the empty day set, so nothing was stored.
        QCOMPARE(modTKW::Alarms.usedCount(), 0);
        dialog->ckRepeatDay[3]->click();
        QVERIFY(!dialog->lblRepeatDays->isVisibleTo(dialog.get()));
        // Its own window with a taskbar entry, not one that belongs to the hidden main window.
        QVERIFY(!dialog->parentWidget());
        QCOMPARE(dialog->windowType(), Qt::Window);
        QCOMPARE(dialog->lblAlarmMessage->text(), QStringLiteral("Alarm Message:"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Alarm Sound:"));
        QCOMPARE(dialog->lblAlarmMessage->textFormat(), Qt::PlainText);
        // The date picker is limited to the years 1601 through 9999; the far-future row of
        // pastIsRefused uses the top of that range.
        QCOMPARE(dialog->dtpTargetDate->minimumDate(), QDate(1601, 1, 1));
        QCOMPARE(dialog->dtpTargetDate->maximumDate(), QDate(9999, 12, 31));
        // The path can be read, never focused or typed into.
        QVERIFY(dialog->txtAlarmWAV->isReadOnly());
        QVERIFY(!dialog->Frame1->isEnabled());
        QCOMPARE(dialog->txtAlarmWAV->focusPolicy(), Qt::NoFocus);
        // loadTrail reports how far the load got. A complete load ends at 6, while the
        // load-failure rows expect 0 and 1 when it stops early.
        QCOMPARE(dialog->loadTrail(), 6);
    }

    void tabWalksTheDialog()
    {
        // Tab leaves a picker instead of walking through its fields.
        auto dialog = open();
        // The dialog must be shown and active before focus and key clicks reach its widgets.
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->dtpTargetDate->setFocus(Qt::TabFocusReason);
        QWidget* expected[] = {dialog->dtpTargetTime, dialog->txtAlarmMessage, dialog->ARCmdSet, dialog->ARCmdCancel,
                               dialog->ARCmdBrowse, dialog->ARCmdPreview, dialog->cboRepeat, dialog->ckRepeatDay[0], dialog->ckRepeatDay[1],
                               dialog->ckRepeatDay[2], dialog->ckRepeatDay[3], dialog->ckRepeatDay[4], dialog->ckRepeatDay[5], dialog->ckRepeatDay[6], dialog->dtpTargetDate};
        // Each Tab must land on the next widget in this list, and the last Tab wraps back to the
        // date picker. On failure the message names the widget that actually has focus.
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(next->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
        }
        // Alt+R reaches the repeat list through its label's mnemonic; windowAndControls checks
        // that lblRepeat's buddy is cboRepeat.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QVERIFY(dialog->cboRepeat->hasFocus());
    }

    void proposesNowPlusOneMinute_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("proposed");
        // The proposal is the clock plus 60 seconds, with the seconds kept.
        QTest::newRow("keeps the seconds") << QDateTime(QDate(2009, 1, 11), QTime(10, 32, 15))
                                           << QDateTime(QDate(2009, 1, 11), QTime(10, 33, 15));
        // In the last minute of a day the proposal is tomorrow, not a moment that has passed.
        QTest::newRow("last minute of the day") << QDateTime(QDate(2009, 1, 11), QTime(23, 59, 30))
                                                << QDateTime(QDate(2009, 1, 12), QTime(0, 0, 30));
        // Adding one minute here rolls over the day, the month and the year at once.
        QTest::newRow("last second of the year") << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59))
                                                 << QDateTime(QDate(2010, 1, 1), QTime(0, 0, 59));
    }

    void proposesNowPlusOneMinute()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, proposed);
        // The proposal is made while the dialog is being built, so the clock is set before open().
        m_clock->set(now);
        auto dialog = open();
        QCOMPARE(dialog->dtpTargetDate->date(), proposed.date());
        QCOMPARE(dialog->dtpTargetTime->time(), proposed.time());
        // The default sound is SPKGLISS.WAV in the program folder, whether or not that file
        // exists.
        QCOMPARE(dialog->txtAlarmWAV->text(), m_dir->path() + QStringLiteral("/SPKGLISS.WAV"));
        QVERIFY(dialog->txtAlarmMessage->toPlainText().isEmpty());

        // Set at once stores exactly the proposal.
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("Call home"));
        dialog->ARCmdSet->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // A table that starts empty takes the first slot, which is why index 0 is read below.
        QCOMPARE(modTKW::Alarms.usedCount(), 1);
        QCOMPARE(DateSerial::toDateTime(modTKW::Alarms.AlarmDue[0]), proposed);
        QCOMPARE(modTKW::Alarms.AlarmMessage[0], QStringLiteral("Call home"));
        QCOMPARE(modTKW::Alarms.AlarmSound[0], m_dir->path() + QStringLiteral("/SPKGLISS.WAV"));
        // Saved, read back and listed.
        QVERIFY(fileBytes().contains("Call home"));
        // After the save, the list holds the new alarm and has it selected.
        QCOMPARE(m_list->count(), 1);
        QCOMPARE(m_list->currentRow(), 0);
    }

    void timeDisplay_data()
    {
        // A null QString means the option is never written. That differs from an empty value,
        // which is why the test checks isNull and not isEmpty.
        QTest::addColumn<QString>("option"); // empty: absent
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QString() << QStringLiteral("1:05:09 PM");
        QTest::newRow("True") << QStringLiteral("True") << QStringLiteral("13:05:09");
    }

    void timeDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, shown);
        if (!option.isNull())
            setOption("24HrAlarm", option);
        // At 13:04:09 the proposal is 13:05:09. That moment is shown as 1:05:09 PM by default or
        // as 13:05:09 when 24HrAlarm is True.
        m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(13, 4, 9)));
        auto dialog = open();
        QCOMPARE(dialog->dtpTargetTime->text(), shown);
        // The same choice stores the same moment, whatever the display.
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("x"));
        dialog->ARCmdSet->click();
        QCOMPARE(modTKW::Alarms.AlarmDue[0], at(QDate(2009, 1, 11), QTime(13, 5, 9)));
    }

    void pastIsRefused_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("first"); // of a repeating alarm
        const QDate today(2009, 1, 11);
        // A moment equal to the clock counts as past; it must be at least one second later to be
        // accepted.
        QTest::newRow("the current second") << today << QTime(10, 32, 15) << false << 0 << QDateTime();
        QTest::newRow("one second later") << today << QTime(10, 32, 16) << true << 0 << QDateTime();
        QTest::newRow("one second earlier") << today << QTime(10, 32, 14) << false << 0 << QDateTime();
        QTest::newRow("yesterday, later time") << today.addDays(-1) << QTime(23, 0, 0) << false << 0 << QDateTime();
        QTest::newRow("tomorrow, earlier time") << today.addDays(1) << QTime(0, 0, 0) << true << 0 << QDateTime();
        QTest::newRow("midnight today") << today << QTime(0, 0, 0) << false << 0 << QDateTime();
        QTest::newRow("far future") << QDate(9999, 12, 31) << QTime(23, 59, 59) << true << 0 << QDateTime();
        // The date gives the first occurrence; a time that has passed today moves it on.
        QTest::newRow("daily, passed today") << today << QTime(10, 0) << true << 0x7F << QDateTime(today.addDays(1), QTime(10, 0));
        QTest::newRow("daily, still to come") << today << QTime(10, 33) << true << 0x7F << QDateTime(today, QTime(10, 33));
        // 0x1F is Monday to Friday, so from Sunday 11 January the first occurrence is Monday the
        // 12th.
        QTest::newRow("Mon-Fri from a Sunday") << today << QTime(11, 0) << true << 0x1F << QDateTime(today.addDays(1), QTime(11, 0));
        // 20 January 2009 is a Tuesday and 0x04 is Wednesday only, so the first occurrence is the
        // 21st.
        QTest::newRow("Wednesday from a Tuesday") << QDate(2009, 1, 20) << QTime(7, 0) << true << 0x04 << QDateTime(QDate(2009, 1, 21), QTime(7, 0));
        // A repeating alarm whose start date is already over is refused, even though later
        // occurrences would come.
        QTest::newRow("daily from yesterday") << today.addDays(-1) << QTime(23, 0) << false << 0x7F << QDateTime();
    }

    void pastIsRefused()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(bool, accepted);
        QFETCH(int, days);
        QFETCH(QDateTime, first);
        auto dialog = open();
        dialog->show();
        dialog->dtpTargetDate->setDate(date);
        dialog->dtpTargetTime->setTime(time);
        // Ticks the day boxes from the mask. With a mask of 0 all boxes stay clear and the alarm
        // does not repeat.
        for (int i = 0; i < 7; ++i)
            dialog->ckRepeatDay[i]->setChecked((days >> i) & 1);
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("Call home"));
        dialog->ARCmdSet->click();
        if (accepted) {
            QVERIFY(m_boxes->shown.isEmpty());
            QVERIFY(!dialog->isVisible());
            // A repeating alarm stores its first occurrence; a one-off alarm stores exactly the
            // chosen date and time.
            QCOMPARE(DateSerial::toDateTime(modTKW::Alarms.AlarmDue[0]), days ? first : QDateTime(date, time));
            QCOMPARE(modTKW::Alarms.AlarmRepeat[0], Recurrence(quint8(days)));
            return;
        }
        // A refusal shows one box, leaves the dialog open with all input kept, and stores and
        // saves nothing.
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Tickwell"));
        QCOMPARE(m_boxes->shown[0].text, kPast);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtAlarmMessage->toPlainText(), QStringLiteral("Call home"));
        QCOMPARE(dialog->dtpTargetDate->date(), date);
        QCOMPARE(dialog->dtpTargetTime->time(), time);
        QCOMPARE(modTKW::Alarms.usedCount(), 0);
        QVERIFY(!QFile::exists(alarmsPath()));
    }

    void refusedAtTheSecondAcceptedOneLater()
    {
        // The proposal left waiting for a minute is now in the past; a second
        // later than the clock is fine.
        auto dialog = open();
        dialog->show();
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("x"));
        // The proposal was 10:33:15. After 60 seconds the clock equals it, so Set is refused; one
        // second back the clock reads 10:33:14 and the same proposal is accepted.
        m_clock->advanceSecs(60);
        dialog->ARCmdSet->click();
        QCOMPARE(m_boxes->lastText(), kPast);
        m_clock->advanceSecs(-1);
        dialog->ARCmdSet->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(modTKW::Alarms.usedCount(), 1);
    }

    void emptyMessage_data()
    {
        QTest::addColumn<QString>("typed");
        // Messages made only of spaces, tabs or line breaks count as empty.
        QTest::newRow("nothing") << QString();
        QTest::newRow("blanks") << QStringLiteral("     ");
        QTest::newRow("line breaks and blanks") << QStringLiteral(" \n \n");
        QTest::newRow("tab") << QStringLiteral("\t");
    }

    void emptyMessage()
    {
        QFETCH(QString, typed);
        auto dialog = open();
        dialog->show();
        dialog->txtAlarmMessage->setPlainText(typed);
        dialog->ARCmdSet->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, kNoMessage);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Tickwell"));
        // After this refusal the message box is cleared, unlike the other refusals, which keep the
        // typed text.
        QVERIFY(dialog->txtAlarmMessage->toPlainText().isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(modTKW::Alarms.usedCount(), 0);
    }

    void storedMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Each typed line break is stored as the marker [vbCrLf]; spaces and markup are stored
        // unchanged.
        QTest::newRow("blanks kept as typed") << QStringLiteral("  Call   home  ") << QStringLiteral("  Call   home  ");
        QTest::newRow("three lines, two markers") << QStringLiteral("Call home\nabout\nthe car")
                                                  << QStringLiteral("Call home[vbCrLf]about[vbCrLf]the car");
        QTest::newRow("empty line in the middle") << QStringLiteral("a\n\nb") << QStringLiteral("a[vbCrLf][vbCrLf]b");
        QTest::newRow("trailing line break") << QStringLiteral("a\n") << QStringLiteral("a[vbCrLf]");
        QTest::newRow("markup stays text") << QStringLiteral("<b>bold</b> & co")
                                           << QStringLiteral("<b>bold</b> & co");
    }

    void storedMessage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto dialog = open();
        dialog->txtAlarmMessage->setPlainText(typed);
        dialog->ARCmdSet->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(modTKW::Alarms.AlarmMessage[0], stored);
        // Shown in its stored form for the instant before the dialog closes.
        QCOMPARE(dialog->txtAlarmMessage->toPlainText(), stored);
        // One line in the file, however many the message had.
        const QByteArray bytes = fileBytes();
        // Markers replace the line breaks, so the saved record holds only its own closing CRLF.
        QCOMPARE(bytes.count("\r\n"), 1);
        QVERIFY(bytes.endsWith("\r\n"));
    }

    void messageLimit_data()
    {
        // typedLength counts each line break as two characters against MaxMessageLength, which is
        // 160 here.
        QTest::addColumn<QString>("start"); // already in the box, cursor at its end
        QTest::addColumn<QString>("keys");  // typed; "\n" is Enter
        QTest::addColumn<QString>("result");
        const QString x159(159, QLatin1Char('x'));
        const QString x158(158, QLatin1Char('x'));
        QTest::newRow("typing stops at 160") << QString() << QString(170, QLatin1Char('y')) << QString(160, QLatin1Char('y'));
        // 158 plus 2 for the Enter makes 160, which fits; at 159 the Enter would make 161 and is
        // dropped.
        QTest::newRow("Enter at 158 fits") << x158 << QStringLiteral("\n") << x158 + QLatin1Char('\n');
        QTest::newRow("Enter at 159 counts two") << x159 << QStringLiteral("\n") << x159;
        // The a brings the length to 160 and the b no longer fits.
        QTest::newRow("a letter at 159 fits") << x159 << QStringLiteral("ab") << x159 + QLatin1Char('a');
        // Each Enter counts as two, so only 80 of the 90 fit.
        QTest::newRow("80 line breaks") << QString() << QString(90, QLatin1Char('\n')) << QString(80, QLatin1Char('\n'));
    }

    void messageLimit()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        auto dialog = open();
        dialog->show();
        QPlainTextEdit* box = dialog->txtAlarmMessage;
        box->setPlainText(start);
        box->moveCursor(QTextCursor::End);
        box->setFocus();
        // Enter is sent as a Return key press; every other character is typed as text.
        for (QChar c : keys) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClicks(box, QString(c));
        }
        QCOMPARE(box->toPlainText(), result);
        QVERIFY(frmSetAlarm::typedLength(box->toPlainText()) <= frmSetAlarm::MaxMessageLength);
    }

    void pasteIsCutToTheLimit()
    {
        auto dialog = open();
        dialog->show();
        QPlainTextEdit* box = dialog->txtAlarmMessage;
        box->setPlainText(QStringLiteral("startend"));
        QTextCursor c = box->textCursor();
        c.setPosition(5);
        box->setTextCursor(c);
        // Pasted in the middle: what does not fit is dropped, the rest stays.
        box->insertPlainText(QString(200, QLatin1Char('p')));
        // The box already holds 8 characters, so only 152 of the 200 pasted characters fit. They
        // go in at the cursor, between start and end.
        QCOMPARE(box->toPlainText(), QStringLiteral("start") + QString(152, QLatin1Char('p')) + QStringLiteral("end"));
        // A character outside the basic plane is never split.
        box->setPlainText(QString(159, QLatin1Char('x')));
        box->moveCursor(QTextCursor::End);
        // This character takes two UTF-16 units. 159 plus 2 would exceed 160, so the whole
        // character is dropped rather than half of it.
        box->insertPlainText(QStringLiteral("\U0001F600"));
        QCOMPARE(box->toPlainText(), QString(159, QLatin1Char('x')));
    }

    void storedFormMayExceedTheLimit()
    {
        // 80 typed line breaks plus text fill the limit; stored, each is 8 characters.
        const QString typed = QStringLiteral("a\n").repeated(53) + QStringLiteral("a");
        // 54 a characters plus 53 line breaks counted as two each give 54 + 106 = 160.
        QCOMPARE(frmSetAlarm::typedLength(typed), 160);
        auto dialog = open();
        dialog->txtAlarmMessage->setPlainText(typed);
        QCOMPARE(dialog->txtAlarmMessage->toPlainText(), typed);
        dialog->ARCmdSet->click();
        // Each stored marker is 8 characters, so the stored message is 54 + 53 × 8 = 478
        // characters, well over the typed limit.
        QCOMPARE(modTKW::Alarms.AlarmMessage[0].size(), 54 + 53 * 8);
        // Reloading from the file shows that all 53 markers survive the save.
        modTKW::LoadAlarms();
        QCOMPARE(modTKW::Alarms.AlarmMessage[0].count(QStringLiteral("[vbCrLf]")), 53);
    }

    void fullTable()
    {
        // Fills every usable slot with a distinct due value by adding i to the same base moment.
        for (int i = 0; i < AlarmTable::UsableSlots; ++i)
            modTKW::Alarms.set(i, {at(QDate(2010, 1, 1), QTime(0, 0, 0)) + i, QStringLiteral("m%1").arg(i),
                                   QStringLiteral("/s.wav")});
        modTKW::SaveAlarms();
        const QByteArray before = fileBytes();
        auto dialog = open();
        dialog->show();
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("one too many"));
        dialog->ARCmdSet->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, kFull);
        // Kept open with its input, so the user can make room and try again.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtAlarmMessage->toPlainText(), QStringLiteral("one too many"));
        QCOMPARE(modTKW::Alarms.usedCount(), 100);
        // The refused Set leaves the saved file byte for byte as it was.
        QCOMPARE(fileBytes(), before);

        // A slot freed meanwhile (an alarm fired) is taken at the next Set.
        modTKW::Alarms.AlarmDue[42] = 0;
        dialog->ARCmdSet->click();
        QVERIFY(!dialog->isVisible());
        // The new alarm took the freed slot, so the count is back at 100 rather than 101.
        QCOMPARE(modTKW::Alarms.usedCount(), 100);
        QVERIFY(fileBytes().contains("one too many"));
    }

    void separatorRefused_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("box");
        // U+00A4 is refused in both the message and the sound path; a line break is refused only
        // in the path.
        const QString sep(QChar(0x00A4));
        QTest::newRow("in the message") << QStringLiteral("pay 5") + sep << QStringLiteral("/snd/a.wav")
                                        << QStringLiteral("The alarm message cannot contain the character \"")
                                               + sep + QStringLiteral("\". Please remove it.");
        QTest::newRow("in the sound path")
            << QStringLiteral("x") << QStringLiteral("/snd/") + sep + QStringLiteral(".wav")
            << QStringLiteral("The sound file path cannot contain the character \"") + sep
                   + QStringLiteral("\". Please choose a file whose path does not contain it.");
        QTest::newRow("line break in the sound path")
            << QStringLiteral("x") << QStringLiteral("/snd/a\nb.wav")
            << QStringLiteral("The sound file path cannot contain a line break. Please choose another file.");
    }

    void separatorRefused()
    {
        QFETCH(QString, message);
        QFETCH(QString, sound);
        QFETCH(QString, box);
        auto dialog = open();
        dialog->show();
        dialog->txtAlarmMessage->setPlainText(message);
        dialog->txtAlarmWAV->setText(sound);
        dialog->ARCmdSet->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].text, box);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->txtAlarmMessage->toPlainText(), message);
        QCOMPARE(modTKW::Alarms.usedCount(), 0);
        QVERIFY(!QFile::exists(alarmsPath()));
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<int>("how");
        // 0 presses Cancel, 1 closes the window as its frame would, and 2 presses Escape in the
        // date picker.
        QTest::newRow("Cancel") << 0;
        QTest::newRow("window frame") << 1;
        QTest::newRow("Escape") << 2;
    }

    void cancelStoresNothing()
    {
        QFETCH(int, how);
        auto dialog = open();
        dialog->show();
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("never"));
        if (how == 0)
            dialog->ARCmdCancel->click();
        else if (how == 1)
            dialog->close();
        else
            QTest::keyClick(dialog->dtpTargetDate, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // Every way out leaves the dialog rejected with nothing stored and no file written.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(modTKW::Alarms.usedCount(), 0);
        QVERIFY(!QFile::exists(alarmsPath()));
    }

    void failedSaveKeepsTheAlarm()
    {
        FakeFileSystem fs;
        // Writes to alarms.dat fail while failWritesTo names it. Clearing the name lets writes
        // succeed again.
        fs.failWritesTo = QStringLiteral("alarms.dat");
        QStringList reports;
        // The reporter collects save failures here instead of showing them, so the test can count
        // them; exactly one is expected.
        modTKW::alarmFile().setReporter([&](const QString& m) { reports << m; });
        auto dialog = open();
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("keep me"));
        dialog->ARCmdSet->click();
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].contains(QStringLiteral("could not be saved")));
        QCOMPARE(modTKW::Alarms.usedCount(), 1);
        QCOMPARE(modTKW::Alarms.AlarmMessage[0], QStringLiteral("keep me"));
        QCOMPARE(m_list->count(), 1);
        // The main window's next activation keeps it too, and saves it once it can.
        modTKW::LoadAlarms();
        QCOMPARE(modTKW::Alarms.usedCount(), 1);
        fs.failWritesTo.clear();
        modTKW::LoadAlarms();
        QVERIFY(fileBytes().contains("keep me"));
    }

    void previewMissingFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shownPath");
        // A null path keeps the default sound, which the fresh folder does not contain; the
        // expected text then uses whatever path the dialog shows.
        QTest::newRow("default sound absent") << QString() << QString();
        // The path is trimmed before it appears in the error text.
        QTest::newRow("blanks around") << QStringLiteral("  /nowhere/x.wav ") << QStringLiteral("/nowhere/x.wav");
        // A folder counts as a missing file.
        QTest::newRow("a folder") << QStringLiteral("/") << QStringLiteral("/");
    }

    void previewMissingFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, shownPath);
        auto dialog = open();
        if (path.isNull())
            shownPath = dialog->txtAlarmWAV->text();
        else
            dialog->txtAlarmWAV->setText(path);
        dialog->ARCmdPreview->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Tickwell"));
        QCOMPARE(m_boxes->shown[0].text, QStringLiteral("Error - File ") + shownPath + QStringLiteral(" cannot be found."));
        // A missing file means nothing is asked of the sound player.
        QVERIFY(m_sound->requested.isEmpty());
    }

    void previewPlaysOnceWithoutRestart()
    {
        const QString wav = m_dir->path() + QStringLiteral("/SPKGLISS.WAV");
        writeWav(wav);
        // The fake player reports that it is still playing until finish() is called, so a second
        // press arrives mid-playback.
        m_sound->keepsPlaying = true;
        auto dialog = open();
        dialog->ARCmdPreview->click();
        QCOMPARE(m_sound->played, QStringList{wav});
        // Pressed again while it plays: not restarted, not cut off.
        dialog->ARCmdPreview->click();
        QCOMPARE(m_sound->played, QStringList{wav});
        QCOMPARE(m_sound->stops, 0);
        QVERIFY(m_boxes->shown.isEmpty());
        m_sound->finish();
        dialog->ARCmdPreview->click();
        // Once playback has ended, a press plays the file again.
        QCOMPARE(m_sound->played.size(), 2);
    }

    void browse()
    {
        const QString sub = m_dir->path() + QStringLiteral("/sounds");
        QDir().mkpath(sub);
        const QString wav = sub + QStringLiteral("/Rooster.WAV");
        writeWav(wav);
        auto dialog = open();
        dialog->show();
        const QString before = dialog->txtAlarmWAV->text();

        auto drive = [&](bool confirm) {
            // Clicking Browse blocks in the modal file dialog. The zero-delay timer runs this
            // check only once that dialog's event loop is running, so it can inspect and then
            // close the dialog.
            QTimer::singleShot(0, dialog.get(), [&, confirm] {
                auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(fd);
                QCOMPARE(fd->nameFilters(), QStringList{QStringLiteral("WAV Files (*.wav *.WAV)")});
                QCOMPARE(fd->fileMode(), QFileDialog::ExistingFile);
                QCOMPARE(fd->acceptMode(), QFileDialog::AcceptOpen);
                // The file dialog opens in the program folder. Canonical paths are compared
                // because the temporary folder may be reached through a symbolic link.
                QCOMPARE(QDir(fd->directory()).canonicalPath(), QDir(m_dir->path()).canonicalPath());
                QCOMPARE(fd->labelText(QFileDialog::Accept), QStringLiteral("OK"));
                QCOMPARE(fd->labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
                if (confirm) {
                    fd->selectFile(wav);
                    // The cast reaches accept() through QDialog's public declaration, and the call
                    // still dispatches to the file dialog's own override.
                    static_cast<QDialog*>(fd)->accept();
                } else {
                    fd->reject();
                }
            });
            dialog->ARCmdBrowse->click();
        };
        drive(false);
        // Rejecting the file dialog leaves the path as it was.
        QCOMPARE(dialog->txtAlarmWAV->text(), before);
        drive(true);
        QCOMPARE(QFileInfo(dialog->txtAlarmWAV->text()).canonicalFilePath(), QFileInfo(wav).canonicalFilePath());
        // Stored unchanged at Set.
        dialog->txtAlarmMessage->setPlainText(QStringLiteral("x"));
        const QString chosen = dialog->txtAlarmWAV->text();
        dialog->ARCmdSet->click();
        QCOMPARE(modTKW::Alarms.AlarmSound[0], chosen);
    }

    void placedAtTheMainWindowOnEveryActivation()
    {
        QWidget main;
        // Giving main an icon lets the test check that the dialog takes the same one, compared by
        // cache key.
        main.setWindowIcon(QIcon(QPixmap(16, 16)));
        main.move(140, 90);
        main.show();
        auto dialog = open(&main);
        QCOMPARE(dialog->windowIcon().cacheKey(), main.windowIcon().cacheKey());
        // The main window is hidden while the dialog is open: its corner is
        // the one it had when the dialog was made.
        main.hide();
        dialog->show();
        // QTRY_COMPARE waits for the window system to apply the move.
        QTRY_COMPARE(dialog->pos(), QPoint(140, 90));
        dialog->move(300, 300);
        QTRY_COMPARE(dialog->pos(), QPoint(300, 300));
        // Back from another program: no activation, it stays put.
        Q_EMIT qGuiApp->focusWindowChanged(nullptr);
        Q_EMIT qGuiApp->focusWindowChanged(dialog->windowHandle());
        QCoreApplication::processEvents();
        QCOMPARE(dialog->pos(), QPoint(300, 300));
        // Back from another window of the program: over the main window again.
        QWindow other;
        // Focus passes through another window of this program before returning, which counts as an
        // activation and places the dialog over the main window again.
        auto activate = [&] {
            Q_EMIT qGuiApp->focusWindowChanged(&other);
            Q_EMIT qGuiApp->focusWindowChanged(dialog->windowHandle());
        };
        activate();
        QTRY_COMPARE(dialog->pos(), QPoint(140, 90));
        // A main window that is shown and has moved is followed.
        main.show();
        main.move(40, 50);
        activate();
        QTRY_COMPARE(dialog->pos(), QPoint(40, 50));
    }

    void onTopFollowsTheOption_data()
    {
        QTest::addColumn<bool>("option");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void onTopFollowsTheOption()
    {
        QFETCH(bool, option);
        // The option is read while the dialog is built, so it is set before open().
        modTKW::OnTopOption = option;
        auto dialog = open();
        QCOMPARE(dialog->ActiveForm1->OnTop(), option);
    }

    void loadFailureShowsTheErrorBox_data()
    {
        QTest::addColumn<int>("failing"); // 0: settings, 1: clock
        QTest::addColumn<int>("trail");
        QTest::addColumn<QString>("error");
        QTest::newRow("reading 24HrAlarm") << 0 << 0 << "Error #51\nInternal error";
        // One fake is made to fail per row. trail is the loadTrail value the error box reports
        // when the load stops.
        QTest::newRow("reading the clock") << 1 << 1 << "Error #7\nOut of memory";
    }

    void loadFailureShowsTheErrorBox()
    {
        QFETCH(int, failing);
        QFETCH(int, trail);
        QFETCH(QString, error);
        ThrowingSettings settings;
        ThrowingClock clock;
        // Only one of the two throwing fakes is installed, so each row fails at a single known
        // point.
        if (failing == 0)
            SettingsStore::setInstance(&settings);
        else
            Clock::setInstance(&clock);
        auto dialog = open();
        // The normal settings store and the test's clock are restored right after the dialog is
        // built, before anything else reads them.
        SettingsStore::setInstance(nullptr);
        Clock::setInstance(m_clock.get());
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Tickwell"));
        QCOMPARE(m_boxes->shown[0].text,
                 error + QStringLiteral("\nTRAIL = ") + QString::number(trail));
        QCOMPARE(dialog->loadTrail(), trail);
        // The rest of the load was skipped; the dialog still opens as far as it got.
        QVERIFY(dialog->txtAlarmWAV->text().isEmpty());
        dialog->show();
        QVERIFY(dialog->isVisible());
    }
};

TKW_TEST_MAIN(TestSetAlarm)
#include "tst_setalarm.moc"
