#include "frmSetAlarm.h"

#include "ActiveForm.h"
#include "AppFonts.h"
#include "AppPaths.h"
#include "ButtonColours.h"
#include "ButtonPlus.h"
#include "Clock.h"
#include "DateSerial.h"
#include "ErrorNumbers.h"
#include "Formats.h"
#include "ListAlarms.h"
#include "MessageBoxes.h"
#include "OwnActivation.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "SystemColours.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "modTKW.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTimeEdit>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace {

const QString kTitle = QStringLiteral("Tickwell");

template <typename T>
T* place(T* widget, const char* name, const QRect& rect)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

ButtonPlus* button(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    auto* b = place(new ButtonPlus(text, parent), name, rect);
    b->setFont(AppFonts::msSansSerif(8.25));
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    auto* l = place(new QLabel(text, parent), name, rect);
    l->setFont(AppFonts::msSansSerif(8.25));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Tab leaves a picker, as in the other controls of the dialog; the picker's
// fields are reached by typing their separators or with the arrow keys.
template <typename Picker>
class DialogPicker final : public Picker
{
public:
    using Picker::Picker;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

void inform(QWidget* parent, const QString& text)
{
    MessageBoxes::instance().inform(parent, kTitle, text);
}

} // namespace

frmSetAlarm::frmSetAlarm(QWidget* mainWindow, QListWidget* alarmList, const AlarmRecord* editing, int editingSlot)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
    , m_mainWindow(mainWindow)
    , m_alarmList(alarmList)
    , m_editingSlot(editingSlot)
{
    if (editing)
        m_editing = *editing;
    // Taken now: once the main window is hidden its frame is no longer known.
    if (mainWindow)
        m_mainCorner = outerCorner(mainWindow);
    setObjectName(QStringLiteral("frmSetAlarm"));
    setWindowTitle(m_editing ? QStringLiteral("Edit Alarm") : QStringLiteral("Set Alarm"));
    setFixedSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    useTooltipColours(this);

    createControls();
    new OwnActivation(this, [this] { Form_Activate(); });
    Form_Load();
    if (m_editing)
        showAlarm(*m_editing);
}

void frmSetAlarm::showAlarm(const AlarmRecord& alarm)
{
    const DateSerial::WallClock when = DateSerial::toWallClock(alarm.due);
    if (when.isValid()) {
        QDate date = when.date;
        // A one-shot moment that has passed is offered again at its time of
        // day on the next day that still has it, for the user to change.
        const QDateTime now = Clock::instance().now();
        if (!alarm.repeat.repeats() && alarmIsDue(alarm.due, now))
            date = when.time > now.time() ? now.date() : now.date().addDays(1);
        dtpTargetDate->setDate(date);
        dtpTargetTime->setTime(when.time);
    }
    QString typed = alarm.message;
    typed.replace(StoredLineBreak, QLatin1String("\n"));
    {
        // A hand-made message over the limit is shown whole, not cut.
        QScopedValueRollback<bool> guard(m_limiting, true);
        txtAlarmMessage->setPlainText(typed);
    }
    // Typing in it goes on from the end of the message.
    txtAlarmMessage->moveCursor(QTextCursor::End);
    setSoundPath(alarm.sound);
    showRepeat(alarm.repeat);
    ckRepeatDay_Click(); // the list follows the boxes
}

frmSetAlarm::~frmSetAlarm() = default;

void frmSetAlarm::createRepeatControls()
{
    lblRepeat = label(this, "lblRepeat", QStringLiteral("&Repeat:"), twipsRect(180, 3285, 855, 255));
    cboRepeat = place(new QComboBox(this), "cboRepeat", twipsRect(1080, 3240, 2715, 345));
    cboRepeat->setFont(AppFonts::msSansSerif(8.25));
    cboRepeat->addItems({QStringLiteral("Never"), QStringLiteral("Every day"), QStringLiteral("Monday to Friday"),
                         QStringLiteral("Every week"), QStringLiteral("Chosen days")});
    lblRepeat->setBuddy(cboRepeat);
    cboRepeat->setAccessibleName(QStringLiteral("Repeat"));
    cboRepeat->setAccessibleDescription(
        QStringLiteral("Whether the alarm comes back, and on which days; the date gives its first day"));
    connect(cboRepeat, &QComboBox::currentIndexChanged, this, &frmSetAlarm::cboRepeat_Click);

    static const char* const names[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int i = 0; i < 7; ++i) {
        auto* box = new QCheckBox(QLatin1String(names[i]), this);
        place(box, qPrintable(QStringLiteral("ckRepeatDay%1").arg(i)), twipsRect(120 + i * 525, 3660, 525, 315));
        box->setFont(AppFonts::msSansSerif(8.25));
        box->setAccessibleName(QStringLiteral("Repeat on ") + QLocale(QLocale::English).dayName(i + 1));
        connect(box, &QAbstractButton::clicked, this, &frmSetAlarm::ckRepeatDay_Click);
        ckRepeatDay[i] = box;
    }
    lblRepeatDays = label(this, "lblRepeatDays", QStringLiteral("Choose at least one day."),
                          twipsRect(180, 3975, 3615, 255));
    lblRepeatDays->hide();

    // "Every week" follows the date it repeats the weekday of.
    connect(dtpTargetDate, &QDateEdit::dateChanged, this, [this] {
        if (cboRepeat->currentIndex() == EveryWeek)
            cboRepeat_Click();
    });
}

Recurrence frmSetAlarm::repeat() const
{
    quint8 days = 0;
    for (int i = 0; i < 7; ++i) {
        if (ckRepeatDay[i]->isChecked())
            days |= quint8(1u << i);
    }
    return Recurrence(days);
}

void frmSetAlarm::showRepeat(const Recurrence& rule)
{
    QScopedValueRollback<bool> guard(m_showingRepeat, true);
    for (int i = 0; i < 7; ++i)
        ckRepeatDay[i]->setChecked(rule.includes(i + 1));
}

void frmSetAlarm::showRepeatDaysHint()
{
    lblRepeatDays->setVisible(cboRepeat->currentIndex() == ChosenDays && !repeat().repeats());
}

void frmSetAlarm::cboRepeat_Click()
{
    if (m_followingDays) {
        showRepeatDaysHint();
        return;
    }
    switch (cboRepeat->currentIndex()) {
    case Never:
        showRepeat({});
        break;
    case EveryDay:
        showRepeat(Recurrence(Recurrence::AllDays));
        break;
    case MondayToFriday:
        showRepeat(Recurrence(Recurrence::MondayToFriday));
        break;
    case EveryWeek:
        showRepeat(Recurrence::weekly(dtpTargetDate->date()));
        break;
    default:
        // Days chosen one by one start from the date's weekday.
        if (!repeat().repeats())
            showRepeat(Recurrence::weekly(dtpTargetDate->date()));
        break;
    }
    showRepeatDaysHint();
}

void frmSetAlarm::ckRepeatDay_Click()
{
    if (m_showingRepeat)
        return;
    // The list names the days the boxes show, so the two never disagree; the
    // last day unticked leaves "Chosen days" with none, which Set refuses,
    // rather than turning the alarm into a one-shot behind the user's back.
    const Recurrence rule = repeat();
    int choice = ChosenDays;
    if (!rule.repeats())
        choice = cboRepeat->currentIndex() == Never ? Never : ChosenDays;
    else if (rule.days() == Recurrence::AllDays)
        choice = EveryDay;
    else if (rule.days() == Recurrence::MondayToFriday)
        choice = MondayToFriday;
    else if (rule == Recurrence::weekly(dtpTargetDate->date()))
        choice = EveryWeek;
    QScopedValueRollback<bool> guard(m_followingDays, true);
    cboRepeat->setCurrentIndex(choice);
    showRepeatDaysHint();
}

void frmSetAlarm::createControls()
{
    dtpTargetDate = place(new DialogPicker<QDateEdit>(this), "dtpTargetDate", twipsRect(240, 120, 1575, 345));
    dtpTargetDate->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    dtpTargetDate->setDisplayFormat(Formats::shortDatePattern(QLocale()));
    dtpTargetDate->setCalendarPopup(true);

    // A time of day only: the date range of the picker pair lives on the date.
    dtpTargetTime = place(new DialogPicker<QTimeEdit>(this), "dtpTargetTime", twipsRect(2100, 120, 1575, 345));

    txtAlarmMessage = place(new QPlainTextEdit(this), "txtAlarmMessage", twipsRect(120, 780, 3675, 675));
    txtAlarmMessage->setFont(AppFonts::msSansSerif(8.25));
    // Tab moves on, as in any dialog; Enter starts a new line of the message.
    txtAlarmMessage->setTabChangesFocus(true);
    QPalette white = txtAlarmMessage->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    txtAlarmMessage->setPalette(white);
    connect(txtAlarmMessage, &QPlainTextEdit::textChanged, this, &frmSetAlarm::txtAlarmMessage_Change);

    lblAlarmMessage = label(this, "lblAlarmMessage", QStringLiteral("Alarm Message:"), twipsRect(180, 540, 1575, 255));
    Label1 = label(this, "Label1", QStringLiteral("Alarm Sound:"), twipsRect(180, 1560, 1575, 255));

    // The path can be read but neither focused nor edited: only "Browse" changes it.
    Frame1 = place(new QFrame(this), "Frame1", twipsRect(120, 1725, 3675, 405));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setEnabled(false);
    txtAlarmWAV = place(new QLineEdit(Frame1), "txtAlarmWAV", twipsRect(0, 45, 3675, 315));
    txtAlarmWAV->setReadOnly(true);
    txtAlarmWAV->setFocusPolicy(Qt::NoFocus);
    txtAlarmWAV->setFont(AppFonts::tahoma(8.25));
    QPalette path = txtAlarmWAV->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        path.setColor(group, QPalette::Base, systemColour(SystemColour::InfoBackground));
        // Disabled only to keep the focus out; the path must stay readable.
        path.setColor(group, QPalette::Text, systemColour(SystemColour::WindowText));
    }
    txtAlarmWAV->setPalette(path);

    ARCmdSet = button(this, "ARCmdSet", QStringLiteral("Set"), twipsRect(720, 2760, 1035, 375));
    ARCmdCancel = button(this, "ARCmdCancel", QStringLiteral("Cancel"), twipsRect(2100, 2760, 1035, 375));
    ARCmdBrowse = button(this, "ARCmdBrowse", QStringLiteral("Browse"), twipsRect(720, 2220, 1035, 375));
    ARCmdPreview = button(this, "ARCmdPreview", QStringLiteral("Preview"), twipsRect(2100, 2220, 1035, 375));
    connect(ARCmdSet, &QAbstractButton::clicked, this, &frmSetAlarm::ARCmdSet_Click);
    connect(ARCmdCancel, &QAbstractButton::clicked, this, &frmSetAlarm::ARCmdCancel_Click);
    connect(ARCmdBrowse, &QAbstractButton::clicked, this, &frmSetAlarm::ARCmdBrowse_Click);
    connect(ARCmdPreview, &QAbstractButton::clicked, this, &frmSetAlarm::ARCmdPreview_Click);

    // Read by what they hold; the headings are tied to the boxes under them.
    dtpTargetDate->setAccessibleName(QStringLiteral("Alarm date"));
    dtpTargetTime->setAccessibleName(QStringLiteral("Alarm time"));
    txtAlarmMessage->setAccessibleName(QStringLiteral("Alarm message"));
    txtAlarmWAV->setAccessibleName(QStringLiteral("Alarm sound"));
    lblAlarmMessage->setBuddy(txtAlarmMessage);
    Label1->setBuddy(txtAlarmWAV);

    createRepeatControls();

    QWidget* order[] = {dtpTargetDate, dtpTargetTime, txtAlarmMessage, ARCmdSet, ARCmdCancel, ARCmdBrowse,
                        ARCmdPreview, cboRepeat, ckRepeatDay[0], ckRepeatDay[1], ckRepeatDay[2], ckRepeatDay[3],
                        ckRepeatDay[4], ckRepeatDay[5], ckRepeatDay[6]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    ActiveForm1 = new ActiveForm(this);
}

void frmSetAlarm::Form_Load()
{
    m_trail = 0;
    try {
        if (SettingsStore::instance().twentyFourHourAlarm())
            dtpTargetTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        else
            dtpTargetTime->setDisplayFormat(QStringLiteral("h:mm:ss AP"));

        setWindowIcon(m_mainWindow ? m_mainWindow->windowIcon() : programIcon());
        m_trail = 1;

        // Now plus one minute, date included: in the last minute of a day the
        // proposal is early tomorrow, not a moment of today that has passed.
        // Wall-clock arithmetic, so a daylight-saving change cannot shift it.
        const QDateTime now = Clock::instance().now();
        const QDateTime proposal = QDateTime(now.date(), now.time(), Qt::UTC).addSecs(60);
        dtpTargetDate->setDate(proposal.date());
        m_trail = 2;

        dtpTargetTime->setTime(proposal.time());
        m_trail = 3;

        setSoundPath(modTKW::AppFolder() + QStringLiteral("SPKGLISS.WAV"));
        m_trail = 4;

        ActiveForm1->setOnTop(modTKW::OnTopOption);
        m_trail = 5;

        SetButtonColours(this);
        m_trail = 6;
    } catch (const std::exception& failure) {
        inform(nullptr, ErrorNumbers::boxText(ErrorNumbers::forException(failure), m_trail));
    }
}

void frmSetAlarm::showEvent(QShowEvent* event)
{
    // Placed before it is mapped as well, so it does not appear elsewhere first.
    if (!event->spontaneous())
        Form_Activate();
    QDialog::showEvent(event);
}

void frmSetAlarm::Form_Activate()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isVisible())
        m_mainCorner = outerCorner(m_mainWindow);
    moveFrameTo(this, m_mainCorner);
}

int frmSetAlarm::typedLength(const QString& text)
{
    // A line break was a carriage return and a line feed where this limit comes from.
    return int(text.size() + text.count(QLatin1Char('\n')));
}

QString frmSetAlarm::storedMessage(const QString& typed)
{
    QString stored;
    stored.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (!isLineBreak(c)) {
            stored += c;
            continue;
        }
        stored += StoredLineBreak;
        if (c == QLatin1Char('\r') && i + 1 < typed.size() && typed.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return stored;
}

void frmSetAlarm::txtAlarmMessage_Change()
{
    if (m_limiting)
        return;
    const QString text = txtAlarmMessage->toPlainText();
    int excess = typedLength(text) - MaxMessageLength;
    if (excess <= 0)
        return;
    QScopedValueRollback<bool> guard(m_limiting, true);

    // What went over the limit was just typed or pasted, before the cursor:
    // that is what is taken back, as a box with a maximum length refuses it.
    auto weight = [&](qsizetype i) { return text.at(i) == QLatin1Char('\n') ? 2 : 1; };
    QTextCursor cursor = txtAlarmMessage->textCursor();
    const int end = cursor.position();
    int start = end;
    while (excess > 0 && start > 0) {
        --start;
        excess -= weight(start);
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            excess -= weight(--start);
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // Text put in some other way: cut from the end.
    if (excess > 0) {
        const QString rest = txtAlarmMessage->toPlainText();
        int keep = 0;
        int used = 0;
        while (keep < rest.size() && used + (rest.at(keep) == QLatin1Char('\n') ? 2 : 1) <= MaxMessageLength) {
            used += rest.at(keep) == QLatin1Char('\n') ? 2 : 1;
            ++keep;
        }
        if (keep > 0 && rest.at(keep - 1).isHighSurrogate())
            --keep;
        QTextCursor tail(txtAlarmMessage->document());
        tail.setPosition(keep);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
}

void frmSetAlarm::setSoundPath(const QString& path)
{
    txtAlarmWAV->setText(path);
    txtAlarmWAV->setCursorPosition(0);
    txtAlarmWAV->setToolTip(path);
}

void frmSetAlarm::prepareFileDialog(QFileDialog& dialog) const
{
    dialog.setObjectName(QStringLiteral("ccrpFD1"));
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file in an existing folder can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // File names are case-sensitive here, and the default sound is upper case.
    dialog.setNameFilter(QStringLiteral("WAV Files (*.wav *.WAV)"));
    dialog.setDirectory(AppPaths::programFolder());
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
    // Qt's own dialog: the same captions and rules on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setSizeGripEnabled(true);
}

void frmSetAlarm::ARCmdBrowse_Click()
{
    QFileDialog dialog(this);
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        setSoundPath(chosen.first());
}

void frmSetAlarm::ARCmdPreview_Click()
{
    const QString p = txtAlarmWAV->text().trimmed();
    if (modTKW::FileExists(p))
        modTKW::PlayWav(p);
    else
        inform(this, QStringLiteral("Error - File ") + p + QStringLiteral(" cannot be found."));
}

void frmSetAlarm::ARCmdSet_Click()
{
    const QString typed = txtAlarmMessage->toPlainText();
    if (typed.trimmed().isEmpty()) {
        inform(this, QStringLiteral("Alarm must have message text."));
        txtAlarmMessage->clear();
        txtAlarmMessage->setFocus();
        return;
    }

    // The separator of the fields in alarms.dat: inside a field it would cut
    // the alarm apart when the file is read back.
    const QString separator(AlarmFieldSeparator);
    if (typed.contains(AlarmFieldSeparator)) {
        inform(this, QStringLiteral("The alarm message cannot contain the character \"%1\". Please remove it.")
                         .arg(separator));
        txtAlarmMessage->setFocus();
        return;
    }
    const QString sound = txtAlarmWAV->text();
    if (sound.contains(AlarmFieldSeparator)) {
        inform(this, QStringLiteral("The sound file path cannot contain the character \"%1\". Please choose "
                                    "a file whose path does not contain it.")
                         .arg(separator));
        ARCmdBrowse->setFocus();
        return;
    }
    // A line break in the path would split the alarm's line in alarms.dat.
    if (std::any_of(sound.begin(), sound.end(), isLineBreak)) {
        inform(this, QStringLiteral("The sound file path cannot contain a line break. Please choose another file."));
        ARCmdBrowse->setFocus();
        return;
    }

    const QDate date = dtpTargetDate->date();
    const QTime picked = dtpTargetTime->time();
    const QTime time(picked.hour(), picked.minute(), picked.second());
    m_due = DateSerial::fromDateTime(date, time);
    const Recurrence rule = repeat();
    if (cboRepeat->currentIndex() == ChosenDays && !rule.repeats()) {
        inform(this, QStringLiteral("Choose at least one day for the alarm to repeat on."));
        ckRepeatDay[0]->setFocus();
        return;
    }

    // Compared as wall-clock fields, as the clock tick sees them.
    const QDateTime now = Clock::instance().now();
    const QTime nowTime(now.time().hour(), now.time().minute(), now.time().second());
    // A repeating alarm starts on the first chosen day from the date on that
    // is still to come: today's time having passed only moves it on.
    if (date < now.date() || (!rule.repeats() && date == now.date() && time <= nowTime)) {
        inform(this, QStringLiteral("You can't set an alarm in the past."));
        return;
    }
    if (rule.repeats()) {
        m_due = rule.next(date.addDays(-1), time, time);
        if (DateSerial::orderKey(m_due) <= DateSerial::orderKey(DateSerial::fromDateTime(now.date(), nowTime)))
            m_due = rule.next(now, time);
        if (m_due == 0) {
            inform(this, QStringLiteral("You can't set an alarm in the past."));
            return;
        }
    }

    // The alarm being edited, wherever the clock has moved it meanwhile; if
    // it fired or was deleted, what the dialog shows is added instead.
    int slot = m_editing ? findShownAlarm(modTKW::Alarms, *m_editing, m_editingSlot) : -1;
    if (slot < 0)
        slot = modTKW::Alarms.firstFreeSlot();
    if (slot < 0) {
        inform(this,
               QStringLiteral("The alarm list is full (100 alarms). Delete an alarm before setting a new one."));
        return;
    }

    const QString message = storedMessage(typed);
    {
        // The stored form may be longer than the limit of the typed text.
        QScopedValueRollback<bool> guard(m_limiting, true);
        txtAlarmMessage->setPlainText(message);
    }
    // An edited alarm keeps the items of its line this version does not
    // know, and is on: the user has just chosen when it comes.
    modTKW::Alarms.set(slot, {m_due, message, sound, rule, false, m_editing ? m_editing->kept : QString()});

    // A save that fails is reported by the alarm file itself, and the alarm
    // stays in the table, so it still fires while the program runs.
    modTKW::SaveAlarms();
    modTKW::LoadAlarms();
    ListAlarms(m_alarmList);
    accept();
}

void frmSetAlarm::ARCmdCancel_Click()
{
    reject();
}
