/*
 * Qt Test cases for the alarm popup frmKlaxor and for the helpers it relies on. AlarmText parses
 * the separator-joined argument, turns the line-break marker into newlines and wraps greedily at
 * 238 pixels; the window is then sized to the wrapped label. The tests also check the label's ink,
 * what a screen reader reads, when the sound starts and stops, the ring and fade options across
 * time-zone changes, the desktop notification call, the keys that answer OK, the snooze hand-over
 * through a Mailbox, and the button colour. init() installs a fake sound player, fake message
 * boxes, fake system info with the theme query switched off, and a fake process launcher. It also
 * deletes the TKW and Tickwell ini files, so every test starts with no saved options.
 */
#include "ActiveForm.h"
#include "AlarmText.h"
#include "ButtonPlus.h"
#include "DateSerial.h"
#include "DesktopNotification.h"
#include "FakeClock.h"
#include "FakeMessageBoxes.h"
#include "FakeProcessLauncher.h"
#include "FakeSoundPlayer.h"
#include "FakeSystemInfo.h"
#include "Settings.h"
#include "Mailbox.h"
#include "SnoozeHandOver.h"
#include "SystemColours.h"
#include "TestSandbox.h"
#include "Twips.h"
#include "frmKlaxor.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QFile>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The character that separates the fields of the popup's argument: message, sound file and due
// moment.
const QString Sep(QChar(0x00A4));
constexpr int Limit = 238; // 3570 twips

// A run of the letter, just long enough that a blank and the run reach the limit.
QString wordReachingLimit(const QFontMetrics& fm)
{
    QString w;
    while (fm.horizontalAdvance(QLatin1Char(' ') + w) < Limit)
        w += QLatin1Char('m');
    return w;
}

} // namespace

class TestKlaxor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeSoundPlayer> m_sound;
    std::unique_ptr<FakeMessageBoxes> m_boxes;
    std::unique_ptr<FakeSystemInfo> m_system;
    std::unique_ptr<FakeProcessLauncher> m_launcher;

    // Turns the snooze option on with the given minutes. A failed write makes QVERIFY return from
    // this helper only.
    static void offerSnooze(int minutes)
    {
        QVERIFY(SettingsStore::instance().setSnooze(true));
        QVERIFY(SettingsStore::instance().setSnoozeMinutes(minutes));
    }

    // Builds a throwaway popup so that the wrap tests measure with the same font as the window's
    // message label.
    static QFontMetrics labelMetrics()
    {
        frmKlaxor w;
        return QFontMetrics(w.lblAlarmMsg->font());
    }

private Q_SLOTS:
    void init()
    {
        m_sound = std::make_unique<FakeSoundPlayer>();
        m_boxes = std::make_unique<FakeMessageBoxes>();
        m_system = std::make_unique<FakeSystemInfo>();
        // The theme query is unavailable by default. buttonColour is the only test that switches
        // it on.
        m_system->themeQueryAvailable = false;
        m_launcher = std::make_unique<FakeProcessLauncher>();
        // Removing both ini files clears any snooze, ring or fade options left by an earlier test.
        QFile::remove(IniSettingsStore().fileName(QStringLiteral("TKW")));
        QFile::remove(IniSettingsStore().fileName(QStringLiteral("Tickwell")));
    }

    void cleanup()
    {
        m_launcher.reset();
        m_system.reset();
        m_boxes.reset();
        m_sound.reset();
    }

    // Runs of separators, and separators at either end, give no empty arguments. Blanks, tabs and
    // quotes stay inside an argument. At most ten arguments are kept.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("separators only") << Sep + Sep << QStringList{};
        QTest::newRow("message and sound") << QStringLiteral("Call home") + Sep + QStringLiteral("/snd/a b.wav")
                                           << QStringList{QStringLiteral("Call home"), QStringLiteral("/snd/a b.wav")};
        QTest::newRow("message only") << QStringLiteral("Just words") << QStringList{QStringLiteral("Just words")};
        QTest::newRow("runs and ends make no empty argument")
            << Sep + Sep + QStringLiteral("a") + Sep + Sep + Sep + QStringLiteral("b") + Sep
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("blanks, tabs and quotes are text")
            << QStringLiteral(" \"a\"\tb ") + Sep + QStringLiteral(" c")
            << QStringList{QStringLiteral(" \"a\"\tb "), QStringLiteral(" c")};
        QTest::newRow("a separator in the message cuts it")
            << QStringLiteral("Pay 5") + Sep + QStringLiteral(" now") + Sep + QStringLiteral("/snd/a.wav")
            << QStringList{QStringLiteral("Pay 5"), QStringLiteral(" now"), QStringLiteral("/snd/a.wav")};
        QStringList eleven;
        for (int i = 1; i <= 11; ++i)
            eleven << QString::number(i);
        // Eleven numbers are joined, but only the first ten come back.
        QTest::newRow("eleven arguments") << eleven.join(Sep) << eleven.mid(0, 10);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        // The list is seeded with a stale entry to show that parsing replaces its whole contents.
        QStringList got{QStringLiteral("stale")};
        // The result counts from 1: slot 0 is empty and the arguments follow. For "Call home", a
        // separator, "/snd/a b.wav", the count is 2 and got is {"", "Call home", "/snd/a b.wav"}.
        const int count = AlarmText::ParseCommandLine(text, got);
        QCOMPARE(count, arguments.size());
        QCOMPARE(got.size(), count + 1);
        QVERIFY(got.first().isEmpty());
        QCOMPARE(got.mid(1), arguments);
    }

    void argumentTextJoinsWithBlanks()
    {
        // The parts of argv after the program name are joined with single blanks. The expected
        // text shows the UTF-8 bytes read as Sep, and an option-like "-style=fusion" kept as plain
        // text.
        const char* argv[] = {"klaxor", "Call", "home\xC2\xA4/snd/a.wav", "-style=fusion"};
        QCOMPARE(AlarmText::argumentText(4, argv),
                 QStringLiteral("Call home") + Sep + QStringLiteral("/snd/a.wav -style=fusion"));
        // With argc 1 there is nothing after the program name, so the result is an empty string.
        QCOMPARE(AlarmText::argumentText(1, argv), QString());
    }

    void lineBreakMarker_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("exact") << QStringLiteral("a[vbCrLf]b[vbCrLf]") << QStringLiteral("a\nb\n");
        // Only the marker written in this exact case becomes a newline; other spellings stay as
        // written.
        QTest::newRow("other case shown as written") << QStringLiteral("a[VBCRLF]b[vbcrlf]c")
                                                     << QStringLiteral("a[VBCRLF]b[vbcrlf]c");
    }

    void lineBreakMarker()
    {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        QCOMPARE(AlarmText::messageFromArgument(argument), message);
    }

    // Rows worth noting: a first word that reaches the limit moves to a new line that starts with
    // a blank, leaving the first line empty. After a word wider than the limit, every later word
    // stands on a line of its own. An embedded newline counts as part of its word.
    void wrap_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QFontMetrics fm = labelMetrics();
        const QString big = wordReachingLimit(fm);
        // Two limit-reaching runs joined, so this word is wider than any line can be.
        QString overWide = big + big;

        QTest::newRow("two short words") << QStringLiteral("Call home") << QStringLiteral("Call home");
        QTest::newRow("two blanks kept") << QStringLiteral("Call  home") << QStringLiteral("Call  home");
        QTest::newRow("first word reaching the limit") << big << QStringLiteral("\n ") + big;
        QTest::newRow("over-wide word then every word alone")
            << QStringLiteral("go ") + overWide + QStringLiteral(" on now")
            << QStringLiteral("go\n ") + overWide + QStringLiteral("\n on\n now");
        QTest::newRow("line break stays inside its word")
            << QStringLiteral("first\nsecond") << QStringLiteral("first\nsecond");
        QTest::newRow("empty") << QString() << QString();
    }

    void wrap()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(AlarmText::wrap(message, labelMetrics(), Limit), expected);
    }

    void longMessagesWrapGreedily()
    {
        const QFontMetrics fm = labelMetrics();
        const QString message = QStringLiteral(
            "Take the blue folder to the meeting on the third floor and remember to ask about the budget "
            "for next year before lunch");
        // Greedy wrapping is checked by its properties rather than by an expected string, so the
        // test does not depend on the platform's font.
        const QString text = AlarmText::wrap(message, fm, Limit);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 3);
        // Removing the inserted newlines and collapsing the blanks gives back the original
        // message.
        QCOMPARE(QString(text).remove(QLatin1Char('\n')).simplified(), message);
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(fm.horizontalAdvance(lines[i]) < Limit, qPrintable(lines[i]));
            if (i > 0) {
                // Each line after the first starts with exactly one blank.
                QVERIFY(lines[i].startsWith(QLatin1Char(' ')));
                QVERIFY(!lines[i].startsWith(QStringLiteral("  ")));
                // The first word of this line did not fit on the one before.
                const QString firstWord = lines[i].mid(1).section(QLatin1Char(' '), 0, 0);
                // Greedy means this line's first word would have pushed the line before it to the
                // limit or past it.
                QVERIFY(fm.horizontalAdvance(lines[i - 1] + QLatin1Char(' ') + firstWord) >= Limit);
            }
        }
    }

    // Layout rules: the label sits at (10,16), OK sits 24 pixels below the label with a size of
    // 65x25, and 13 pixels are left under OK. With a 15-pixel line, OK is at y 55 and the window
    // is 93 pixels high.
    void windowSizedToTheMessage()
    {
        frmKlaxor one;
        QVERIFY(one.Form_Load(QStringLiteral("Two words") + Sep + QStringLiteral("/snd/a.wav")));
        QCOMPARE(one.lblAlarmMsg->pos(), QPoint(10, 16));
        const int lineHeight = one.lblAlarmMsg->height();
        QVERIFY(lineHeight >= QFontMetrics(one.lblAlarmMsg->font()).height());
        QCOMPARE(one.ARCmdOK->geometry(), QRect(96, 16 + lineHeight + 24, 65, 25));
        // Outer 240 + line + 360 + 375 + 600 twips, less the 405 of the frame.
        QCOMPARE(one.height(), 16 + lineHeight + 24 + 25 + 13);
        // The width is fixed at 3885 twips whatever the message.
        QCOMPARE(one.width(), twips(3885));

        frmKlaxor three;
        QVERIFY(three.Form_Load(QStringLiteral("One[vbCrLf]two[vbCrLf]three")));
        // The markers have become newlines, so the label shows three lines.
        QCOMPARE(three.lblAlarmMsg->text(), QStringLiteral("One\ntwo\nthree"));
        // Three lines must fit in three line spacings, less 2 pixels of slack.
        QVERIFY(three.lblAlarmMsg->height() >= 3 * QFontMetrics(three.lblAlarmMsg->font()).lineSpacing() - 2);
        QCOMPARE(three.ARCmdOK->y(), 16 + three.lblAlarmMsg->height() + 24);
        QCOMPARE(three.height(), three.ARCmdOK->y() + 25 + 13);
        QCOMPARE(three.width(), one.width());
    }

    // The label is as tall as its ink: no descender or accent is cut, and a
    // blank pixel row parts each line from the next ("long" never reads "lonq").
    void linesKeepTheirInk_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("lines");
        QTest::newRow("descenders") << QStringLiteral("Buy eggs, jam and pepper") << 1;
        QTest::newRow("accents") << QStringLiteral("\u00c9t\u00e9 \u00c5ngstr\u00f6m") << 1;
        QTest::newRow("two lines") << QStringLiteral("long jog[vbCrLf]Quay yard") << 2;
        QTest::newRow("wrapped") << QStringLiteral("Take the long yellow bag of grapes, a jug of juice and the spare keys "
                                                   "to Gaby, then pay the quarterly gym fee by Friday")
                                 << 3;
    }

    void linesKeepTheirInk()
    {
        QFETCH(QString, argument);
        QFETCH(int, lines);
        frmKlaxor w;
        QVERIFY(w.Form_Load(argument));
        QCOMPARE(w.lblAlarmMsg->text().count(QLatin1Char('\n')) + 1, lines);
        const QImage image = w.lblAlarmMsg->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // A pixel row counts as inked if any pixel in it is fairly opaque (alpha over 96) and dark
        // (gray under 160).
        auto inked = [&](int y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qAlpha(c) > 96 && qGray(c) < 160)
                    return true;
            }
            return false;
        };
        // The top and bottom pixel rows must be blank, so no ascender or descender is cut off.
        QVERIFY(!inked(0));
        QVERIFY(!inked(image.height() - 1));
        // Counts the starts of inked runs. Each line must form its own band, so neighbouring lines
        // are parted by at least one blank row.
        int bands = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (inked(y) && (y == 0 || !inked(y - 1)))
                ++bands;
        }
        QCOMPARE(bands, lines);
    }

    void windowLooksAndStaysOnTop()
    {
        frmKlaxor w;
        // Markup in the message must be shown literally, since the label uses plain text.
        QVERIFY(w.Form_Load(QStringLiteral("<b>not bold</b> & <i>x</i>")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tickwell Alarm !!!"));
        QCOMPARE(w.lblAlarmMsg->textFormat(), Qt::PlainText);
        QCOMPARE(w.lblAlarmMsg->text(), QStringLiteral("<b>not bold</b> & <i>x</i>"));
        QVERIFY(w.ActiveForm1->OnTop());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // The popup has no minimize or maximize buttons.
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.ARCmdOK->text(), QStringLiteral("OK"));
        QVERIFY(w.ARCmdOK->isDefault());
        QVERIFY(!w.ARCmdSnooze); // off unless the option says so
        QCOMPARE(w.lblAlarmMsg->font().pointSizeF(), 9.0);
    }

    void readAsAnAlertWithItsWholeMessage()
    {
        frmKlaxor w;
        const QString words = QStringLiteral("Take the bread out of the oven before it burns, then call Sam");
        // A long first line followed by a marker, so the label shows more newlines than the
        // message contains.
        QVERIFY(w.Form_Load(words + QStringLiteral("[vbCrLf]now")));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
        QCOMPARE(window->role(), QAccessible::AlertMessage);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tickwell Alarm !!!"));
        // Shown broken into lines, read as written.
        QVERIFY(w.lblAlarmMsg->text().count(QLatin1Char('\n')) > 1);
        QAccessibleInterface* message = QAccessible::queryAccessibleInterface(w.lblAlarmMsg);
        // The accessible name is the unwrapped message, with only the marker turned into a
        // newline.
        QCOMPARE(message->text(QAccessible::Name), words + QStringLiteral("\nnow"));
        QCOMPARE(window->indexOfChild(message) >= 0, true);
    }

    // Both rows leave no argument at all, so nothing can be shown.
    void noArgumentSaysHowToRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a lone separator") << Sep;
    }

    void noArgumentSaysHowToRun()
    {
        QFETCH(QString, text);
        frmKlaxor w;
        // Form_Load returns false and shows exactly one usage box titled "Klaxor" with no icon. No
        // sound is requested, and the window is not shown.
        QVERIFY(!w.Form_Load(text));
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Klaxor"));
        QCOMPARE(m_boxes->shown.first().text,
                 QStringLiteral("This program is meant to be run with a command line argument."));
        QCOMPARE(m_boxes->shown.first().icon, MessageBoxes::Icon::None);
        QVERIFY(m_sound->requested.isEmpty());
        QVERIFY(!w.isVisible());
    }

    void soundPlaysOnceAndStopsWithTheWindow()
    {
        // The fake reports the sound as still playing, so the count of stops can show that OK cut
        // it off.
        m_sound->keepsPlaying = true;
        frmKlaxor w;
        QVERIFY(w.Form_Load(QStringLiteral("Tea") + Sep + QStringLiteral("/snd/tea.wav") + Sep + QStringLiteral("x")));
        // Not before the window is drawn: loading the sound would hold it back.
        QVERIFY(m_sound->requested.isEmpty());
        QCOMPARE(w.soundFile(), QStringLiteral("/snd/tea.wav"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY waits for the sound to start some time after the window is exposed.
        QTRY_COMPARE(m_sound->played, QStringList{QStringLiteral("/snd/tea.wav")});
        QCOMPARE(m_sound->stops, 0);
        w.ARCmdOK->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(m_sound->stops, 1);
        // One start in total: the sound file is started once, not once more per repeat.
        QCOMPARE(m_sound->played.size(), 1);
    }

    void soundWhenTheWindowIsNotDrawn()
    {
        // A covered window may never be drawn; its alarm sounds all the same.
        const QString text = QStringLiteral("Tea") + Sep + QStringLiteral("/snd/tea.wav");
        frmKlaxor covered;
        QVERIFY(covered.Form_Load(text));
        // This window is never shown, yet its sound still starts.
        QTRY_COMPARE(m_sound->played, QStringList{QStringLiteral("/snd/tea.wav")});
        // Answered before its sound began, it never begins.
        m_sound->reset();
        frmKlaxor answered;
        QVERIFY(answered.Form_Load(text));
        answered.show();
        answered.ARCmdOK->click();
        // The wait runs past SoundAtLatestMs, the latest moment the sound could start, before
        // checking that nothing was requested.
        QTest::qWait(frmKlaxor::SoundAtLatestMs + 100);
        QVERIFY(m_sound->requested.isEmpty());
    }

    void ringsAsTheOptionsSay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("options"); // KeepRinging,RingMinutes,FadeIn,FadeInSeconds; empty: none set
        QTest::addColumn<QDateTime>("due"); // invalid: the clock did not say
        QTest::addColumn<QDateTime>("opened");
        QTest::addColumn<int>("ringSecs"); // -1: once, 0: missed, silent
        QTest::addColumn<int>("fadeSecs");
        QTest::addColumn<QString>("line"); // under the message once the ring is over
        QTest::addColumn<int>("shiftSecs"); // moves both moments on, into the hour a change repeats

        const QDateTime seven(QDate(2026, 12, 9), QTime(7, 0));
        const QByteArray here("America/New_York");
        // With the options off, the sound plays once without fading and no status line is shown,
        // even an hour late.
        QTest::newRow("options off, late") << here << QString() << seven << seven.addSecs(3600) << -1 << 0 << QString() << 0;
        QTest::newRow("fade alone, once") << here << "False,5,True,45" << seven << seven << -1 << 45 << QString() << 0;
        QTest::newRow("on time") << here << "True,5,False,30" << seven << seven << 300 << 0
                                 << "Not answered: it rang from 7:00 AM to 7:05 AM" << 0;
        QTest::newRow("two-piece popup") << here << "True,5,True,30" << QDateTime() << seven << 300 << 30
                                         << "Not answered: it rang from 7:00 AM to 7:05 AM" << 0;
        // Opened 200 s after the due time with a 5-minute ring, so 300 − 200 = 100 s are left to
        // ring, from 7:03 to 7:05.
        QTest::newRow("late, rings what is left") << here << "True,5,False,30" << seven << seven.addSecs(200) << 100
                                                  << 0 << "Not answered: it rang from 7:03 AM to 7:05 AM" << 0;
        // Opened 301 s late, past the whole 300 s ring, so the alarm is missed and silent.
        QTest::newRow("late, past the ring") << here << "True,5,False,30" << seven << seven.addSecs(301) << 0 << 0
                                             << "Missed: it was due at 7:00 AM on 12/9/2026" << 0;
        // A RingMinutes of 0 is read as 5, so 301 s late is again missed.
        QTest::newRow("bad minutes read as 5") << here << "True,0,True,4" << seven << seven.addSecs(301) << 0 << 30
                                               << "Missed: it was due at 7:00 AM on 12/9/2026" << 0;
        // Opened 90 s before the due time, the alarm rings its full minute from the moment it
        // opened: 6:58 to 6:59.
        QTest::newRow("clock set back after firing") << here << "True,1,False,30" << seven << seven.addSecs(-90)
                                                     << 60 << 0 << "Not answered: it rang from 6:58 AM to 6:59 AM" << 0;
        // Real seconds count, not the wall clock: 1:59 to 3:01 is two minutes.
        const QDateTime beforeGap(QDate(2027, 3, 14), QTime(1, 59));
        // The due time is 1:59 and the popup opened at 3:01 on the wall clock, which is 120 real
        // seconds later. So 300 − 120 = 180 s are left, from 3:01 to 3:04.
        QTest::newRow("across a skipped hour") << here << "True,5,False,30" << beforeGap
                                               << QDateTime(QDate(2027, 3, 14), QTime(3, 1)) << 180 << 0
                                               << "Not answered: it rang from 3:01 AM to 3:04 AM" << 0;
        const QDateTime repeated(QDate(2026, 11, 1), QTime(1, 30));
        // The shift of 3600 puts both moments in the second pass through 1:30. Opened 600 s after
        // the due time with a 30-minute ring, 1200 s are left: 1:40 to 2:00.
        QTest::newRow("in the repeated hour, the second time round")
            << here << "True,30,False,30" << repeated << repeated.addSecs(600) << 1200 << 0
            << "Not answered: it rang from 1:40 AM to 2:00 AM" << 3600;
        const QDateTime lordHowe(QDate(2026, 10, 4), QTime(1, 50));
        // The clock moves on by only half an hour here, so 1:50 to 2:40 on the wall clock is 20
        // real minutes. That leaves 40 of the 60 minutes, from 2:40 to 3:20.
        QTest::newRow("half-hour change") << QByteArray("Australia/Lord_Howe") << "True,60,False,30" << lordHowe
                                          << QDateTime(QDate(2026, 10, 4), QTime(2, 40)) << 40 * 60 << 0
                                          << "Not answered: it rang from 2:40 AM to 3:20 AM" << 0;
    }

    void ringsAsTheOptionsSay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, options);
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, opened);
        QFETCH(int, ringSecs);
        QFETCH(int, fadeSecs);
        QFETCH(QString, line);
        QFETCH(int, shiftSecs);
        const ScopedTimeZone inZone(zone);
        // The US English locale fixes the time and date formats in the status lines.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Made in the zone: the rows' moments are its wall-clock times.
        due = due.isValid() ? QDateTime(due.date(), due.time()).addSecs(shiftSecs) : due;
        opened = QDateTime(opened.date(), opened.time()).addSecs(shiftSecs);
        const QStringList values = options.split(QLatin1Char(','));
        // The four options are written only when all four values are given, so an empty column
        // leaves them all unset.
        if (values.size() == 4) {
            SettingsStore& store = SettingsStore::instance();
            for (int i = 0; i < 4; ++i)
                QVERIFY(store.writeString(QStringLiteral("TKW"), QStringLiteral("Options"),
                    QStringList{"KeepRinging", "RingMinutes", "FadeIn", "FadeInSeconds"}[i], values[i]));
        }
        FakeClock clock(opened);
        m_sound->keepsPlaying = true;
        frmKlaxor w;
        QString text = QStringLiteral("Wake up") + Sep + QStringLiteral("/snd/up.wav");
        // The due moment is appended as a third field only when the row has one. Without it, the
        // ring is timed from the moment the popup opens.
        if (due.isValid())
            text += Sep + AlarmText::dueArgument(due);
        QVERIFY(w.Form_Load(text));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // For a missed alarm: no sound, no ring timer, and the status line placed between the
        // message and OK.
        if (ringSecs == 0) {
            QTest::qWait(frmKlaxor::SoundAtLatestMs + 50);
            QVERIFY(m_sound->requested.isEmpty());
            QVERIFY(!w.ringLimitTimer());
            QCOMPARE(w.lblRingStatus->text(), line);
            QVERIFY(w.lblRingStatus->y() > w.lblAlarmMsg->geometry().bottom());
            QVERIFY(w.ARCmdOK->y() > w.lblRingStatus->geometry().bottom());
            return;
        }
        QTRY_COMPARE(m_sound->played, QStringList{QStringLiteral("/snd/up.wav")});
        // Repeat is on only when a ring length applies. The fade is passed on in milliseconds.
        QCOMPARE(m_sound->ringing.repeat, ringSecs > 0);
        QCOMPARE(m_sound->ringing.fadeInMsecs, fadeSecs * 1000);
        if (ringSecs < 0) {
            QVERIFY(!w.ringLimitTimer());
            return;
        }
        // The ring timer is set to exactly the seconds left, and no status line exists yet.
        QCOMPARE(w.ringLimitTimer()->interval(), ringSecs * 1000);
        QVERIFY(!w.lblRingStatus);
        const int placedOk = w.ARCmdOK->y();
        clock.advanceSecs(ringSecs);
        // The clock is moved on by the ring length and the timeout is called by hand instead of
        // waiting. The sound then stops once, the status line appears, and OK moves down below it.
        w.ringTimedOut();
        QCOMPARE(m_sound->stops, 1);
        QCOMPARE(w.lblRingStatus->text(), line);
        QCOMPARE(w.lblRingStatus->textFormat(), Qt::PlainText);
        QVERIFY(w.ARCmdOK->y() > placedOk);
        // Still open and still answered by OK.
        QVERIFY(w.isVisible());
        w.ARCmdOK->click();
        QVERIFY(!w.isVisible());
    }

    // The gain starts at a tenth (−20 dB) and rises linearly in decibels to full gain at the end
    // of the fade. It stays at full gain after that, and a fade of zero gives full gain at once.
    void fadeRisesEvenlyInDecibels_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<int>("fadeMsecs");
        QTest::addColumn<double>("decibels");
        QTest::newRow("start, a tenth") << 0 << 30000 << -20.0;
        QTest::newRow("a quarter in") << 7500 << 30000 << -15.0;
        QTest::newRow("half-way") << 15000 << 30000 << -10.0;
        QTest::newRow("end") << 30000 << 30000 << 0.0;
        QTest::newRow("past the end, on repeats") << 95000 << 30000 << 0.0;
        QTest::newRow("no fade") << 0 << 0 << 0.0;
    }

    void fadeRisesEvenlyInDecibels()
    {
        QFETCH(int, msecs);
        QFETCH(int, fadeMsecs);
        QFETCH(double, decibels);
        // Compared in hundredths of a decibel. For a quarter of the way in: 7500/30000 is 0.25,
        // and −20 + 20 × 0.25 = −15 dB.
        QCOMPARE(qRound(20 * std::log10(SoundPlayer::fadeInGain(msecs, fadeMsecs)) * 100), qRound(decibels * 100));
    }

    // The body is escaped only when the server takes markup. Actions come in key and label pairs,
    // with Snooze added when it is offered. A missed alarm offers no actions.
    void notificationRequest_data()
    {
        QTest::addColumn<bool>("snooze");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        const QString message = QStringLiteral("Call <b>Ann</b> & Bo\nat 7");
        const QStringList ok{"default", "Show", "ok", "OK"};
        QTest::newRow("plain server") << false << false << false << message << ok;
        QTest::newRow("markup escaped") << false << false << true
                                        << QStringLiteral("Call &lt;b&gt;Ann&lt;/b&gt; &amp; Bo\nat 7") << ok;
        QTest::newRow("with snooze") << true << false << false << message
                                     << (ok + QStringList{"snooze", "Snooze"});
        QTest::newRow("missed") << true << true << false << message << QStringList();
    }

    void notificationRequest()
    {
        QFETCH(bool, snooze);
        QFETCH(bool, missed);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QFETCH(QStringList, actions);
        const QString message = QStringLiteral("Call <b>Ann</b> & Bo\nat 7");
        // The arguments are the request (message, snooze, missed), the notification id 7 and
        // whether the server takes markup.
        const QDBusMessage call = DesktopNotification::notifyMessage({message, snooze, missed}, 7, markup);
        QCOMPARE(call.service(), QStringLiteral("org.freedesktop.Notifications"));
        QCOMPARE(call.member(), QStringLiteral("Notify"));
        const QList<QVariant> args = call.arguments();
        // These are the eight arguments of the freedesktop Notify call. The icon name at index 2
        // is not checked.
        QCOMPARE(args.size(), 8);
        QCOMPARE(args[0].toString(), QStringLiteral("Tickwell"));
        QCOMPARE(args[1].toUInt(), 7u);
        QCOMPARE(args[3].toString(), missed ? QStringLiteral("Missed alarm") : QStringLiteral("Tickwell Alarm"));
        QCOMPARE(args[4].toString(), body);
        QCOMPARE(args[5].toStringList(), actions);
        const QVariantMap hints = args[6].toMap();
        // The urgency is critical (2) for a live alarm and normal (1) for a missed one.
        QCOMPARE(hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(missed ? 1 : 2));
        QCOMPARE(hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        QVERIFY(hints.contains(QStringLiteral("image-data")));
        // A live alarm uses 0, which means it never expires; a missed one uses −1, the server's
        // default.
        QCOMPARE(args[7].toInt(), missed ? -1 : 0);
    }

    void noSoundWithoutASecondArgument()
    {
        frmKlaxor w;
        // A message with no second field means there is no sound file, so nothing is requested.
        QVERIFY(w.Form_Load(QStringLiteral("Tea")));
        QVERIFY(m_sound->requested.isEmpty());
    }

    // Even when Snooze is offered, the focus starts on OK, so every one of these keys answers OK.
    void enterAndEscapePressOk_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("snooze");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Space on OK") << int(Qt::Key_Space) << false;
        QTest::newRow("Enter, Snooze offered") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape, Snooze offered") << int(Qt::Key_Escape) << true;
        QTest::newRow("Space on OK, Snooze offered") << int(Qt::Key_Space) << true;
    }

    void enterAndEscapePressOk()
    {
        QFETCH(int, key);
        QFETCH(bool, snooze);
        if (snooze)
            offerSnooze(10);
        frmKlaxor w;
        QVERIFY(w.Form_Load(QStringLiteral("Tea")));
        QCOMPARE(w.ARCmdSnooze != nullptr, snooze);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.ARCmdOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(m_launcher->starts.isEmpty()); // nothing was handed on
    }

    // Snooze: the sound stops at once; the window closes only on the clock's
    // word that the alarm is in the file, and otherwise says so in one line.
    void snoozeHandsTheAlarmToTheClock_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no clock; else the words of successive answers
        QTest::addColumn<bool>("elsewhere"); // the clock runs from another program folder
        QTest::addColumn<QString>("status"); // empty: the window closed
        QTest::newRow("the clock takes it") << QByteArray("OK") << false << QString();
        QTest::newRow("the clock has not read its alarms yet") << QByteArray("BUSY BUSY OK") << false << QString();
        QTest::newRow("the clock's list is full") << QByteArray("FULL") << false
                                                  << QStringLiteral("Not snoozed: the alarm list is full.");
        QTest::newRow("the clock cannot save") << QByteArray("FAILED") << false
                                               << QStringLiteral("The alarm could not be snoozed.");
        QTest::newRow("no clock, and none starts") << QByteArray() << false
                                                   << QStringLiteral("The alarm could not be snoozed.");
        // It would put the alarm into its own alarms.dat.
        QTest::newRow("only a clock of another folder") << QByteArray("OK") << true
                                                        << QStringLiteral("The alarm could not be snoozed.");
    }

    void snoozeHandsTheAlarmToTheClock()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, elsewhere);
        QFETCH(QString, status);
        // The popup can reach a clock only if the row gives replies and that clock runs from the
        // popup's own folder.
        const bool reached = !reply.isEmpty() && !elsewhere;
        // The clock reads 12:55, and the snooze is 5 minutes, so the alarm is expected back at
        // 13:00.
        FakeClock clock(QDateTime(QDate(2009, 1, 11), QTime(12, 55, 0)));
        offerSnooze(5);
        Mailbox box;
        QList<SnoozeRequest> taken;
        const QList<QByteArray> replies = reply.split(' ');
        // Records each request and answers it with the next reply in turn, repeating the last
        // reply once the list runs out. "BUSY BUSY OK" therefore gets three requests.
        box.setSnoozeHandler([&](const SnoozeRequest& r) {
            taken << r;
            return replies.value(taken.size() - 1, replies.last());
        });
        // An arbitrary handle, stored as text in the settings so the popup can find the listening
        // mailbox.
        const qint64 id = 737373;
        if (!reply.isEmpty()) {
            // The clock beside the popup, or one elsewhere with its records.
            const QString clockFile = elsewhere ? QStringLiteral("/opt/elsewhere/TKW") : SnoozeHandOver::clockProgram();
            // Both the general active-window record and the record keyed to the clock program
            // point at the id. In the "elsewhere" row the popup must still fail, because its own
            // program's record names no clock.
            QVERIFY(box.listen(id, clockFile));
            QVERIFY(SettingsStore::instance().setActiveWindowHandle(QString::number(id)));
            QVERIFY(SettingsStore::instance().setActiveWindowHandleOf(SingleInstance::programKey(clockFile),
                                                                      QString::number(id)));
        }
        m_sound->keepsPlaying = true;
        frmKlaxor w;
        // Rows where no clock will answer get a short timeout, so the failure shows quickly.
        w.setSnoozeTimeout(reached ? 5000 : 300);
        QVERIFY(w.Form_Load(QStringLiteral("Tea[vbCrLf]now") + Sep + QStringLiteral("/snd/tea.wav")));
        QCOMPARE(w.ARCmdSnooze->accessibleDescription(), QStringLiteral("Brings this alarm back in 5 minutes."));
        // The Snooze button has OK's size, moved right by 2085 − 825 twips.
        QCOMPARE(w.ARCmdOK->geometry().translated(twips(2085 - 825), 0), w.ARCmdSnooze->geometry());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const int height = w.height();
        // Alt+S itself is pressed in the desktop test; here its binding.
        QCOMPARE(w.ARCmdSnooze->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
        w.ARCmdSnooze->click();
        // The sound stops as soon as Snooze is clicked, before any answer comes back.
        QVERIFY(!m_sound->playing);
        if (status.isEmpty()) {
            QTRY_VERIFY(!w.isVisible());
            // There is one request per reply, so a busy clock is asked again until it says OK. All
            // requests carry the same id.
            QCOMPARE(taken.size(), replies.size());
            QVERIFY(taken.last().id == taken.first().id);
            // The request carries the message still in marker form, the sound file, and a due time
            // 5 minutes after the clock's reading.
            QCOMPARE(taken[0].message, QStringLiteral("Tea[vbCrLf]now"));
            QCOMPARE(taken[0].sound, QStringLiteral("/snd/tea.wav"));
            QCOMPARE(DateSerial::toDateTime(taken[0].due), QDateTime(QDate(2009, 1, 11), QTime(13, 0, 0)));
            return;
        }
        // On failure, the status line is shown inside the window, which has grown taller, and the
        // window stays open.
        QTRY_VERIFY(w.lblSnoozeStatus && w.lblSnoozeStatus->isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(w.lblSnoozeStatus->text(), status);
        QCOMPARE(w.lblSnoozeStatus->textFormat(), Qt::PlainText);
        QVERIFY(w.height() > height);
        QVERIFY(w.rect().contains(w.lblSnoozeStatus->geometry()));
        // Without a clock the popup starts one, once, beside itself.
        QCOMPARE(m_launcher->starts.size(), reached ? 0 : 1);
        if (!reached)
            QCOMPARE(m_launcher->starts[0].program, SnoozeHandOver::clockProgram());
        // Asked again, the same popup sends the same id: never two alarms.
        w.ARCmdSnooze->click();
        // A clock that answered FULL or FAILED gets a second request with the same id. When no
        // clock was reached, no request is recorded.
        QTRY_COMPARE(taken.size(), reached ? 2 : 0);
        QVERIFY(taken.isEmpty() || taken[1].id == taken[0].id);
        w.ARCmdOK->click();
        QVERIFY(!w.isVisible());
    }

    void buttonColour_data()
    {
        QTest::addColumn<bool>("canQuery");
        QTest::addColumn<bool>("themeActive");
        QTest::addColumn<quint32>("colour");
        // The button is InfoBackground when the theme cannot be queried or the theme is on. It is
        // ButtonFace only when the theme query reports the theme as off.
        QTest::newRow("no theme query") << false << false << quint32(SystemColour::InfoBackground);
        QTest::newRow("theme off") << true << false << quint32(SystemColour::ButtonFace);
        QTest::newRow("theme on") << true << true << quint32(SystemColour::InfoBackground);
    }

    void buttonColour()
    {
        QFETCH(bool, canQuery);
        QFETCH(bool, themeActive);
        QFETCH(quint32, colour);
        m_system->themeQueryAvailable = canQuery;
        m_system->themeActive = themeActive;
        frmKlaxor w;
        QVERIFY(w.Form_Load(QStringLiteral("Tea")));
        QCOMPARE(w.ARCmdOK->backColor(), systemColour(colour));
        QCOMPARE(m_system->queries, 0); // no version test in the popup
    }
};

TKW_TEST_MAIN(TestKlaxor)
#include "tst_klaxor.moc"
