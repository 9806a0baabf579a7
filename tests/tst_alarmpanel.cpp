/*
 * Drives the main window's alarm panel end to end: the list and its headings, the Set New Alarm
 * dialog, confirmed deletion, editing in place, the per-line menu and alarms firing from the
 * timer. Before each test, init creates a fresh program folder and fakes for the clock, message
 * boxes, sound player and process launcher; cleanup destroys the window before the fakes and
 * resets modTKW state. A test writes alarms.dat with writeAlarms, then start() builds the window
 * through modTKW::Main and opens the alarm tab. Results are read from the list widget, the fakes'
 * records and the raw lines of alarms.dat and run.log. Work inside a dialog is queued on a
 * zero-delay timer, because the click that opens the dialog only returns once it has closed.
 */
#include "AlarmText.h"
#include "ARButton.h"
#include "ActiveForm.h"
#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonPlus.h"
#include "DateSerial.h"
#include "FakeClock.h"
#include "FakeMessageBoxes.h"
#include "FakeProcessLauncher.h"
#include "FakeSoundPlayer.h"
#include "ListAlarms.h"
#include "Main.h"
#include "TestSandbox.h"
#include "frmMain.h"
#include "frmSetAlarm.h"
#include "modTKW.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Encodes a moment as a date serial; unlike the list test's helper, the hour has to be given.
double at(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return DateSerial::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Returns the visible Set Alarm dialog among the top-level widgets, or nullptr when none is open;
// hidden instances are skipped.
frmSetAlarm* openSetAlarm()
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (auto* d = qobject_cast<frmSetAlarm*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

class TestAlarmPanel : public QObject
{
    Q_OBJECT

private:
    // Replaced by each init; replacing it deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    std::unique_ptr<FakeSoundPlayer> m_sound;
    std::unique_ptr<FakeProcessLauncher> m_launcher;
    // cleanup resets this first, so the window never outlives the fakes it used; confirmationText
    // also resets it before starting a second window.
    std::unique_ptr<frmMain> m_window;

    QString path(const char* name) const { return m_dir->path() + QLatin1Char('/') + QLatin1String(name); }

    // Reads a file in the program folder as Latin-1 lines split on CRLF and drops the empty piece
    // after the final CRLF. A missing file gives an empty list, so a file with no alarms reads as
    // no lines.
    QStringList fileLines(const char* name) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Writes alarms.dat directly with AlarmFile::serialize, one slot per record in the given
    // order, without going through modTKW, as if the file were changed outside the program.
    void writeAlarms(const QList<AlarmRecord>& alarms)
    {
        AlarmTable table;
        for (int i = 0; i < alarms.size(); ++i)
            table.set(i, alarms[i]);
        QFile f(path("alarms.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AlarmFile::serialize(table));
    }

    // The window is owned by m_window. processEvents lets the first activation run, which reads
    // the alarms, before tab 1 is selected.
    frmMain* start()
    {
        m_window.reset(modTKW::Main());
        QCoreApplication::processEvents(); // the first activation
        m_window->ARCmdTabs_Click(1);
        return m_window.get();
    }

    // Presses "Set New Alarm" (or does `open`) and runs `inside` while the dialog is open.
    void setNewAlarm(const std::function<void(frmSetAlarm*)>& inside, const std::function<void()>& open = {})
    {
        bool ran = false;
        // This runs inside the dialog's event loop: it finds the dialog, runs the test code, and
        // rejects the dialog if it is still open, so that the click below can return.
        QTimer::singleShot(0, m_window.get(), [&] {
            frmSetAlarm* dialog = openSetAlarm();
            QVERIFY(dialog);
            inside(dialog);
            ran = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        if (open)
            open();
        else
            m_window->ARCmdSetAlarm->click();
        // If no dialog opened, no event loop ran the timer before this point, so ran is still
        // false.
        QVERIFY(ran);
    }

    // The clock reaches the due moment of the alarm in `slot` and ticks.
    void tickAt(frmMain* w, int slot)
    {
        // Reads the due time from the in-memory table, so the slot must be filled when this is
        // called.
        m_clock->set(DateSerial::toDateTime(modTKW::Alarms.AlarmDue[slot]));
        // Calls the timer handler directly instead of waiting for the real timer.
        w->Timer1_Timer();
    }

    // Three one-shot alarms already in due order, so slot, list row and file line agree.
    QList<AlarmRecord> threeAlarms() const
    {
        return {{at(2009, 1, 11, 13), QStringLiteral("Call home"), QStringLiteral("/snd/a.wav")},
                {at(2009, 1, 12, 8, 30), QStringLiteral("Dentist"), QStringLiteral("/snd/b.wav")},
                {at(2009, 1, 13, 18), QStringLiteral("Train"), QStringLiteral("/snd/c.wav")}};
    }

private Q_SLOTS:
    void init()
    {
        m_dir = freshProgramFolder();
        // Every test starts at 10:32:15 AM on 11 January 2009, before any of threeAlarms is due.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2009, 1, 11), QTime(10, 32, 15)));
        m_boxes = std::make_unique<FakeMessageBoxes>();
        m_sound = std::make_unique<FakeSoundPlayer>();
        m_launcher = std::make_unique<FakeProcessLauncher>();
    }

    void cleanup()
    {
        m_window.reset();
        m_launcher.reset();
        m_sound.reset();
        m_boxes.reset();
        m_clock.reset();
        modTKW::resetState();
    }

    void headingsSitOverTheColumns()
    {
        frmMain* w = start();
        QCOMPARE(w->lblDate->text(), QStringLiteral("Date"));
        QCOMPARE(w->lblTime->text(), QStringLiteral("Time"));
        QCOMPARE(w->lblMessage->text(), QStringLiteral("Message"));
        QVERIFY(w->lblDate->font().bold());
        QVERIFY(QFontInfo(w->lstAlarms->font()).fixedPitch());
        // The time column starts at character 11, the message at 23: the
        // headings stand within a character of them, the rules between.
        const QFontMetricsF fm(w->lstAlarms->font());
        // The origin is where the list's text area starts, in the coordinates of Picture1[2], the
        // panel that holds the headings.
        const qreal origin = w->lstAlarms->mapTo(w->Picture1[2], w->lstAlarms->viewport()->pos()).x();
        // In the fixed-pitch font, 11 and 23 characters measure the offsets of the time and
        // message columns; 3 pixels of slack are allowed.
        const qreal timeX = origin + fm.horizontalAdvance(QString(11, QLatin1Char('x')));
        const qreal messageX = origin + fm.horizontalAdvance(QString(23, QLatin1Char('x')));
        QVERIFY2(qAbs(w->lblTime->x() - timeX) <= 3, qPrintable(QString::number(timeX)));
        QVERIFY2(qAbs(w->lblMessage->x() - messageX) <= 3, qPrintable(QString::number(messageX)));
        // Each separator must lie between the two headings on either side of it.
        QVERIFY(w->ARCmdSeparator2->x() < w->lblTime->x() && w->ARCmdSeparator2->x() > w->lblDate->x());
        QVERIFY(w->ARCmdSeparator->x() < w->lblMessage->x() && w->ARCmdSeparator->x() > w->lblTime->x());
    }

    void setNewAlarmWritesTwoLogLines()
    {
        frmMain* w = start();
        setNewAlarm([&](frmSetAlarm*) {
            QVERIFY(!w->isVisible());
            m_clock->advanceSecs(75); // the user takes a while
        });
        // Entry is logged at 10:32:15 and exit at 10:33:30, 75 seconds later, so the exit line is
        // written after the dialog closes, using the clock at that moment.
        QCOMPARE(fileLines("run.log"), (QStringList{QStringLiteral("1/11/2009-10:32:15 AM:  Entering ARCmdSetAlarm_Click Sub"),
                                                    QStringLiteral("1/11/2009-10:33:30 AM:  Exiting ARCmdSetAlarm_Click Sub")}));
        // A second use adds two more.
        setNewAlarm([](frmSetAlarm*) {});
        QCOMPARE(fileLines("run.log").size(), 4);
    }

    void mainWindowHiddenAndNotOnTopWhileOpen_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("on top") << true;
        QTest::newRow("ordinary") << false;
    }

    void mainWindowHiddenAndNotOnTopWhileOpen()
    {
        QFETCH(bool, onTop);
        frmMain* w = start();
        // Sets the stored option and the window's own state to the same value before the dialog
        // opens.
        modTKW::OnTopOption = onTop;
        w->ActiveForm1->setOnTop(onTop);
        const QPoint place = w->pos();
        setNewAlarm([&](frmSetAlarm* dialog) {
            QVERIFY(!w->isVisible());
            QVERIFY(!w->ActiveForm1->OnTop());
            QCOMPARE(dialog->ActiveForm1->OnTop(), onTop);
            // QTRY_COMPARE keeps retrying, because the dialog may be moved after it first shows.
            QTRY_COMPARE(dialog->pos(), place);
        });
        // Once the dialog closes, the window is shown again at the same place and gets its on-top
        // state back.
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), place);
        QCOMPARE(w->ActiveForm1->OnTop(), onTop);
    }

    void cancelRelistsAndSelectsTheFirstLine()
    {
        writeAlarms(threeAlarms());
        frmMain* w = start();
        QCOMPARE(w->lstAlarms->count(), 3);
        // The third row is selected first, to show that closing the dialog resets the selection.
        w->lstAlarms->setCurrentRow(2);
        // Changed by hand meanwhile: the activation after the dialog reads it.
        writeAlarms(threeAlarms().mid(0, 2));
        setNewAlarm([](frmSetAlarm* dialog) { dialog->ARCmdCancel->click(); });
        QCOMPARE(w->lstAlarms->count(), 2);
        // Two lines now, read from the file changed while the dialog was open, with the first
        // selected.
        QCOMPARE(w->lstAlarms->currentRow(), 0);
    }

    void setThroughThePanel()
    {
        // Only Dentist and Train, both due later than the alarm set below.
        writeAlarms(threeAlarms().mid(1));
        frmMain* w = start();
        setNewAlarm([](frmSetAlarm* dialog) {
            dialog->txtAlarmMessage->setFocus();
            QTest::keyClicks(dialog->txtAlarmMessage, QStringLiteral("Soon"));
            dialog->ARCmdSet->click();
        });
        // Setting a valid alarm raises no message box.
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(w->lstAlarms->count(), 3);
        // Due today 10:33:15: earlier than the two others, so first.
        QCOMPARE(w->lstAlarms->item(0)->text(), QStringLiteral("1/11/2009  10:33:15 AM Soon"));
        QCOMPARE(w->lstAlarms->currentRow(), 0);
        // The file is rewritten in due order, with the new alarm on the first line.
        const QStringList lines = fileLines("alarms.dat");
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QStringLiteral("Soon")));
    }

    void confirmationText()
    {
        writeAlarms({{at(2009, 1, 11, 13), QStringLiteral("Call home"), QStringLiteral("/snd/a.wav")}});
        frmMain* w = start();
        w->ARCmdDeleteAlarm->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->shown[0].question);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Delete Alarm?"));
        // Splitting on newlines pins the spacing: two blank lines after the question, one between
        // fields, and two newlines after the name.
        QCOMPARE(m_boxes->shown[0].text.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Delete this alarm?"), QString(), QString(),
                              QStringLiteral("Time:  1:00:00 PM"), QString(), QStringLiteral("Date:  1/11/2009"),
                              QString(), QStringLiteral("Name:  Call home"), QString(), QString()}));
        // Answered No: nothing changes.
        QCOMPARE(w->lstAlarms->count(), 1);
        QCOMPARE(fileLines("alarms.dat").size(), 1);

        // A repeating alarm goes as a whole, and the box says so.
        writeAlarms({{at(2009, 1, 12, 7), QStringLiteral("Up"), QStringLiteral("/snd/a.wav"), Recurrence(0x1F)}});
        m_window.reset(); // one running copy at a time
        w = start();
        // One Yes is queued for the next question.
        m_boxes->answers = {true};
        w->ARCmdDeleteAlarm->click();
        // A repeating alarm shows Next and Repeats lines where a one-shot shows Date.
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Delete this repeating alarm and all its future occurrences?\n\n\nTime:  7:00:00 AM\n\n"
                                                     "Next:  1/12/2009\n\nRepeats:  Monday to Friday\n\nName:  Up\n\n"));
        // Deleting the only alarm leaves no lines in the file and an empty list.
        QVERIFY(fileLines("alarms.dat").isEmpty() && w->lstAlarms->count() == 0);
    }

    void confirmationShowsTheStoredMessage()
    {
        writeAlarms({{at(2009, 1, 11, 13), QStringLiteral("<b>a</b>[vbCrLf]b"), QStringLiteral("/snd/a.wav")}});
        frmMain* w = start();
        w->ARCmdDeleteAlarm->click();
        // The message is shown as stored: neither the markup nor the line-break marker is
        // interpreted.
        QVERIFY(m_boxes->lastText().contains(QStringLiteral("Name:  <b>a</b>[vbCrLf]b\n")));
    }

    void deleteAnswers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("second of three, Yes") << 1 << true << QStringList{"Call home", "Train"};
        QTest::newRow("first of three, Yes") << 0 << true << QStringList{"Dentist", "Train"};
        QTest::newRow("last of three, Yes") << 2 << true << QStringList{"Call home", "Dentist"};
        QTest::newRow("second of three, No") << 1 << false << QStringList{"Call home", "Dentist", "Train"};
        // The Delete key on a line asks the same; a negative row is pressed so.
        QTest::newRow("Delete key on the second, Yes") << -1 << true << QStringList{"Call home", "Train"};
    }

    void deleteAnswers()
    {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        writeAlarms(threeAlarms());
        frmMain* w = start();
        // std::abs turns the Delete-key row, -1, into row 1.
        w->lstAlarms->setCurrentRow(std::abs(row));
        m_boxes->answers = {yes};
        if (row < 0)
            QTest::keyClick(w->lstAlarms, Qt::Key_Delete);
        else
            w->ARCmdDeleteAlarm->click();
        row = std::abs(row);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Delete Alarm?"));
        QCOMPARE(w->lstAlarms->count(), left.size());
        // After Yes the first line is selected; after No the selection stays where it was.
        QCOMPARE(w->lstAlarms->currentRow(), yes ? 0 : row);
        const QStringList lines = fileLines("alarms.dat");
        QCOMPARE(lines.size(), left.size());
        for (int i = 0; i < left.size(); ++i) {
            QVERIFY(lines[i].contains(left[i]));
            // The in-memory table is compacted as well, keeping the order of the remaining alarms.
            QCOMPARE(modTKW::Alarms.AlarmMessage[i], left[i]);
        }
    }

    void deleteWithNothingSelected()
    {
        frmMain* w = start();
        QCOMPARE(w->lstAlarms->count(), 0);
        // With an empty list, Delete shows no box.
        w->ARCmdDeleteAlarm->click();
        QVERIFY(m_boxes->shown.isEmpty());

        writeAlarms(threeAlarms());
        // Called directly to reread the file written after start.
        w->Form_Activate();
        // With lines present but none selected, Delete still asks nothing and deletes nothing.
        w->lstAlarms->clearSelection();
        w->ARCmdDeleteAlarm->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(w->lstAlarms->count(), 3);
    }

    void anAlarmFiresWhileTheBoxIsOpen_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("clockAt"); // the slot whose due moment the clock reaches
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("pills"); // two daily "Pills", 08:00:30 and 20:00, at 08:00:18
        // The first fires: the chosen second alarm has moved to slot 0, and it
        // is that one that goes, not the third now in slot 1.
        QTest::newRow("an earlier one fires") << 1 << 0 << QStringList{"Train"} << false;
        // The chosen one fires itself: nothing more is deleted.
        QTest::newRow("the chosen one fires") << 0 << 0 << QStringList{"Dentist", "Train"} << false;
        // Call home and Dentist both fire when the clock reaches Dentist's time, and Dentist was
        // the chosen one, so only Train is left.
        QTest::newRow("it and an earlier one fire") << 1 << 1 << QStringList{"Train"} << false;
        // The chosen series fires and moves to tomorrow, behind the 20:00 one:
        // it goes, found by its time of day, and the 20:00 series stays.
        QTest::newRow("a series fires and moves on") << 0 << 0 << QStringList{"39824.8333333333"} << true;
    }

    void anAlarmFiresWhileTheBoxIsOpen()
    {
        QFETCH(int, row);
        QFETCH(int, clockAt);
        QFETCH(QStringList, left);
        QFETCH(bool, pills);
        const Recurrence daily(Recurrence::AllDays);
        const QString sound = QStringLiteral("/snd/pills.wav");
        if (pills) {
            // For the Pills rows the clock starts 12 seconds before the first Pills is due.
            m_clock->set(QDateTime(QDate(2009, 1, 11), QTime(8, 0, 18)));
            writeAlarms({{at(2009, 1, 11, 8, 0, 30), QStringLiteral("Pills"), sound, daily},
                         {at(2009, 1, 11, 20), QStringLiteral("Pills"), sound, daily}});
        } else {
            writeAlarms(threeAlarms());
        }
        frmMain* w = start();
        w->lstAlarms->setCurrentRow(row);
        m_boxes->answers = {true};
        // whileOpen runs while the confirmation box is up, before its answer comes back, so the
        // alarm fires between the question and the deletion.
        m_boxes->whileOpen = [&] { tickAt(w, clockAt); };
        w->ARCmdDeleteAlarm->click();
        // One launch for each alarm whose due moment the clock has reached.
        QCOMPARE(m_launcher->starts.size(), clockAt + 1);
        QCOMPARE(w->lstAlarms->count(), left.size());
        const QStringList lines = fileLines("alarms.dat");
        QCOMPARE(lines.size(), left.size());
        // Lines are matched by substring; in the Pills row the remaining line is recognised by its
        // stored due serial.
        for (int i = 0; i < left.size(); ++i)
            QVERIFY(lines[i].contains(left[i]));
    }

    // Rows: the earlier of two alarms edited from the keyboard, with a kept item; meanwhile it may fire or go.
    void editInPlace_data()
    {
        QTest::addColumn<bool>("series"); // daily, else a one-shot
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("one-shot") << false << "";
        QTest::newRow("cancel") << false << "cancel";
        QTest::newRow("it fires meanwhile: added") << false << "fires";
        QTest::newRow("deleted meanwhile: added") << false << "deleted";
        QTest::newRow("series fires meanwhile: replaced") << true << "fires";
    }

    void editInPlace()
    {
        QFETCH(bool, series);
        QFETCH(QString, meanwhile);
        // Extra text stored in the record's last field; the final check requires that the edit
        // carries it over.
        const QString kept = series ? QStringLiteral("repeat=1111111 snooze=5") : QStringLiteral("snooze=5");
        // Dentist is due before Call home, so it sorts to slot 0, is selected on start, and is the
        // line that Return edits.
        writeAlarms({{at(2009, 1, 13, 18), "Call home", "/a.wav"}, {at(2009, 1, 12, 8, 30), "Dentist", "/b.wav", Recurrence(series ? 0x7F : 0), false, QChar(0xA4) + kept}});
        frmMain* w = start();
        setNewAlarm([&](frmSetAlarm* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Alarm"));
            // The dialog is filled from the selected alarm, including whether it repeats.
            QVERIFY(dialog->txtAlarmMessage->toPlainText() == "Dentist" && dialog->dtpTargetTime->time() == QTime(8, 30) && dialog->txtAlarmWAV->text() == "/b.wav" && dialog->repeat().repeats() == series);
            if (meanwhile == "fires")
                tickAt(w, 0);
            if (meanwhile == "deleted") {
                // Zeroing the due serial and saving stands in for the alarm being deleted from
                // outside.
                modTKW::Alarms.AlarmDue[0] = 0;
                modTKW::SaveAlarms();
            }
            QTest::keyClicks(dialog->txtAlarmMessage, " at 9");
            dialog->dtpTargetTime->setTime(QTime(9, 0));
            // In the cancel row nothing is pressed, and setNewAlarm rejects the dialog that is
            // still open.
            if (meanwhile != "cancel")
                dialog->ARCmdSet->click();
        }, [&] { QTest::keyClick(w->lstAlarms, Qt::Key_Return); });
        // One alarm, never two, and the kept item goes with it.
        const QString lines = fileLines("alarms.dat").join('\n');
        // Two lines in every row: the edit never duplicates the alarm, and Call home stays.
        QCOMPARE(fileLines("alarms.dat").size(), 2);
        QCOMPARE(lines.contains("Dentist at 9"), meanwhile != "cancel");
        QVERIFY(lines.contains(kept));
    }

    // Rows: a line's menu, opened by mouse, Menu key or Shift+F10, and an item chosen by its letter.
    void lineMenu_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("due");
        QTest::addColumn<bool>("series"); // daily
        QTest::addColumn<bool>("off");
        QTest::addColumn<QString>("items");
        QTest::addColumn<char>("key");
        QTest::addColumn<double>("after"); // 0: deleted
        QTest::addColumn<bool>("offAfter");
        QTest::addColumn<bool>("edits"); // Edit Alarm opens (and is cancelled)
        // gone is six days before the clock's date.
        const double tomorrow = at(2009, 1, 12, 8, 30), gone = at(2009, 1, 5, 8, 30);
        // items joins the visible action texts with '|', leaving out separators and hidden
        // actions; key is the letter pressed in the open menu.
        QTest::newRow("turn off") << "mouse" << tomorrow << false << false << "&Edit\u2026|Turn &Off|&Delete" << 'o' << tomorrow << true << false;
        QTest::newRow("skip next") << "menu key" << tomorrow << true << false << "&Edit\u2026|Turn &Off|S&kip Next|&Delete" << 'k' << at(2009, 1, 13, 8, 30) << false << false;
        // Off since the 5th: none of the days between fire, the next is tomorrow's.
        QTest::newRow("series turned on") << "shift+f10" << gone << true << true << "&Edit\u2026|Turn &On|&Delete" << 'o' << tomorrow << false << false;
        // A one-shot whose time has passed keeps its date and stays off; choosing Turn On opens
        // the Edit dialog instead.
        QTest::newRow("one-shot passed, turned on") << "mouse" << gone << false << true << "&Edit\u2026|Turn &On|&Delete" << 'o' << gone << true << true;
        QTest::newRow("edit") << "menu key" << tomorrow << false << true << "&Edit\u2026|Turn &On|&Delete" << 'e' << tomorrow << true << true;
        QTest::newRow("delete") << "shift+f10" << tomorrow << true << true << "&Edit\u2026|Turn &On|&Delete" << 'd' << 0.0 << false << false;
    }

    void lineMenu()
    {
        QFETCH(QString, how);
        QFETCH(double, due);
        QFETCH(bool, series);
        QFETCH(bool, off);
        QFETCH(char, key);
        QFETCH(double, after);
        QFETCH(bool, offAfter);
        QFETCH(bool, edits);
        const Recurrence rule(series ? 0x7F : 0);
        writeAlarms({{due, "Dentist", "/b.wav", rule, off}});
        frmMain* w = start();
        // An off alarm's spoken text starts with "Off, ", and its line shows "Off" in the date
        // column.
        QCOMPARE(w->lstAlarms->item(0)->data(Qt::AccessibleTextRole).toString().startsWith("Off, "), off);
        QCOMPARE(w->lstAlarms->item(0)->text().startsWith("Off        8:30:00 AM  Dentist"), off);
        m_boxes->answers = {true};
        bool dialog = false;
        // Runs once the menu's own event loop is going: it records the visible items, then queues
        // a check for an Edit dialog before pressing the item's letter.
        QTimer::singleShot(0, w, [&] {
            QStringList shown;
            for (QAction* a : w->mnuAlarm->actions())
                shown << (a->isVisible() && !a->isSeparator() ? a->text() : QString());
            QTEST(shown.filter(QRegularExpression(".")).join('|'), "items");
            QTimer::singleShot(0, w, [&] {
                if (frmSetAlarm* d = openSetAlarm())
                    dialog = d->windowTitle() == "Edit Alarm" && (d->reject(), true);
            });
            QTest::keyClick(w->mnuAlarm, key);
        });
        const QPoint p = w->lstAlarms->visualItemRect(w->lstAlarms->item(0)).center();
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, p, w->lstAlarms->viewport()->mapToGlobal(p)), byKey(QContextMenuEvent::Keyboard, {}, {});
        // The mouse route must work with no current row; the keyboard routes open the menu on row
        // 0.
        w->lstAlarms->setCurrentRow(how == "mouse" ? -1 : 0);
        if (how == "shift+f10")
            QTest::keyClick(w->lstAlarms, Qt::Key_F10, Qt::ShiftModifier);
        else
            QCoreApplication::sendEvent(how == "mouse" ? w->lstAlarms->viewport() : w->lstAlarms, how == "mouse" ? &byMouse : &byKey);
        QCOMPARE(dialog, edits);
        // Only Delete asks for confirmation.
        QCOMPARE(m_boxes->shown.size(), after == 0 ? 1 : 0);
        AlarmTable expected;
        if (after != 0)
            expected.set(0, {after, "Dentist", "/b.wav", rule, offAfter});
        // The file lines, rejoined with CRLF plus a final CRLF when there are any, must equal the
        // serialized expected table byte for byte.
        QCOMPARE(fileLines("alarms.dat").join("\r\n").toLatin1() + (after != 0 ? "\r\n" : ""), AlarmFile::serialize(expected));
    }

    void anAlarmSetInTheDialogFires()
    {
        frmMain* w = start();
        setNewAlarm([](frmSetAlarm* dialog) {
            QTest::keyClicks(dialog->txtAlarmMessage, QStringLiteral("Tea"));
            // Return in the message field adds a line break, which is stored as the marker seen in
            // the launch arguments.
            QTest::keyClick(dialog->txtAlarmMessage, Qt::Key_Return);
            QTest::keyClicks(dialog->txtAlarmMessage, QStringLiteral("now"));
            dialog->ARCmdSet->click();
        });
        // Not before its second, at its second.
        m_clock->advanceSecs(59);
        w->Timer1_Timer();
        QVERIFY(m_launcher->starts.isEmpty());
        m_clock->advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(m_launcher->starts.size(), 1);
        // The launched process gets one argument: message, sound path and due moment joined by the
        // same separator character. With no sound chosen, SPKGLISS.WAV in the app folder is used.
        QCOMPARE(m_launcher->starts[0].arguments,
                 QStringList{QStringLiteral("Tea[vbCrLf]now") + QChar(0x00A4) + modTKW::AppFolder()
                             + QStringLiteral("SPKGLISS.WAV") + QChar(0x00A4)
                             + AlarmText::dueArgument(m_clock->now())});
        // A fired one-shot leaves the list.
        QCOMPARE(w->lstAlarms->count(), 0);
    }
};

TKW_TEST_MAIN(TestAlarmPanel)
#include "tst_alarmpanel.moc"
