#include "frmKlaxor.h"

#include "Accessibility.h"
#include "ActiveForm.h"
#include "AlarmText.h"
#include "AppFonts.h"
#include "ButtonPlus.h"
#include "MessageBoxes.h"
#include "MessageLabel.h"
#include "OsVersion.h"
#include "ProgramIcon.h"
#include "Sound.h"
#include "SystemColours.h"
#include "Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {
const QString kNoArgument = QStringLiteral("This program is meant to be run with a command line argument.");
}

frmKlaxor::frmKlaxor(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmKlaxor"));
    setWindowTitle(QStringLiteral("Tickwell Alarm !!!"));
    setWindowIcon(programIcon());
    useTooltipColours(this);
    setFixedSize(twips(ClientWidth), twips(DesignClientHeight));
    // An alert: a screen reader reads its message as soon as it opens.
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::AlertMessage);

    lblAlarmMsg = new MessageLabel(QStringLiteral("lblAlarmMsg"), this);
    lblAlarmMsg->setObjectName(QStringLiteral("lblAlarmMsg"));
    lblAlarmMsg->setFont(AppFonts::tahoma(9));
    lblAlarmMsg->setAttribute(Qt::WA_TranslucentBackground);
    lblAlarmMsg->setContentsMargins(0, 0, 0, 0);

    ARCmdOK = new ButtonPlus(QStringLiteral("OK"), this);
    ARCmdOK->setObjectName(QStringLiteral("ARCmdOK"));
    ARCmdOK->setFont(AppFonts::msSansSerif(8.25));
    ARCmdOK->setGeometry(twipsRect(ButtonLeft, 2520, ButtonWidth, ButtonHeight));
    ARCmdOK->setDefault(true);
    ARCmdOK->setAutoDefault(true);
    connect(ARCmdOK, &QPushButton::clicked, this, &QDialog::accept);
    setTabOrder(lblAlarmMsg, ARCmdOK);

    ActiveForm1 = new ActiveForm(this);
}

frmKlaxor::~frmKlaxor() = default;

bool frmKlaxor::Form_Load(const QString& argumentText)
{
    // 1.
    ARCmdOK->setBackColor(systemColour(SystemColour::InfoBackground));
    // 2.
    QStringList arguments;
    const int count = AlarmText::ParseCommandLine(argumentText, arguments);
    if (count == 0) {
        MessageBoxes::instance().inform(nullptr, QStringLiteral("Klaxor"), kNoArgument);
        return false;
    }
    // 3-4.
    loadAlarm(AlarmText::messageFromArgument(arguments[1]), count >= 2 ? arguments[2] : QString());
    return true;
}

void frmKlaxor::loadAlarm(const QString& message, const QString& soundFile)
{
    m_soundFile = soundFile;
    // 5. Measuring is done with the label's own font, which it has from the start.
    // 6.
    lblAlarmMsg->setGeometry(twipsRect(LabelLeft, LabelTop, LabelWidth, LabelHeight));
    // 7. Stays on for the window's whole life, whatever the clock's option says.
    ActiveForm1->setOnTop(true);
    // 8.
    WrapAlarmMessage(message);
    // 9.
    PlayAlarmSound(m_soundFile);
    // 10.
    SetButtonColours(this);
    ARCmdOK->setFocus();
}

void frmKlaxor::WrapAlarmMessage(const QString& message)
{
    const QFontMetrics metrics(lblAlarmMsg->font());
    const QString text = AlarmText::wrap(message, metrics, twips(LabelWidth));
    lblAlarmMsg->setText(text);
    // Read as written, not as the lines it was broken into.
    lblAlarmMsg->setAccessibleName(message);
    // The height its lines need as drawn, so no descender is cut.
    lblAlarmMsg->adjustSize();
    lblAlarmMsg->move(twips(LabelLeft), twips(LabelTop));
    const int buttonTop = lblAlarmMsg->y() + lblAlarmMsg->height() + twips(ButtonGap);
    ARCmdOK->move(ARCmdOK->x(), buttonTop);
    // The window manager draws the frame; the client keeps the designed
    // distance below the button.
    setFixedSize(width(), buttonTop + twips(ButtonHeight) + twips(BottomMargin - DesignFrame));
}

bool frmKlaxor::PlayAlarmSound(const QString& path)
{
    if (path.isEmpty())
        return false;
    return SoundPlayer::instance().play(path);
}

void frmKlaxor::SetButtonColours(QWidget* window)
{
    if (!window)
        return;
    const auto buttons = window->findChildren<ButtonPlus*>();
    for (ButtonPlus* button : buttons) {
        const SystemInfo& system = SystemInfo::instance();
        if (system.canQueryTheme() && !system.isThemeActive())
            button->setBackColor(systemColour(SystemColour::ButtonFace));
    }
}

void frmKlaxor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    centreOnScreen();
    raise();
    activateWindow();
    // A window manager that prevents focus stealing leaves us on top but
    // inactive: then ask for attention instead.
    QTimer::singleShot(400, this, &frmKlaxor::askForAttentionIfRefused);
}

void frmKlaxor::askForAttentionIfRefused()
{
    if (isVisible() && !isActiveWindow())
        QApplication::alert(this);
}

void frmKlaxor::centreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void frmKlaxor::done(int result)
{
    // The sound belongs to the alarm on the screen; it ends with it.
    SoundPlayer::instance().stop();
    QDialog::done(result);
}
