// The stopwatch panel: Go, Stop and Clear share one place, and a 100 ms tick
// samples the counter while the panel is current.
#include "ButtonPlus.h"
#include "ElapsedCounter.h"
#include "Stopwatch.h"
#include "frmMain.h"
#include "SystemColours.h"
#include "modTKW.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

void frmMain::showInPlace(QWidget* shown, std::initializer_list<QWidget*> hidden)
{
    bool hadFocus = false;
    for (QWidget* w : hidden) {
        hadFocus = hadFocus || w->hasFocus();
        w->hide();
    }
    shown->show();
    if (hadFocus)
        shown->setFocus();
}

namespace {

// Thin square brackets either side of the button place.
QPixmap bracketPicture(const QSize& size, qreal dpr)
{
    QPixmap picture(size * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(systemColour(SystemColour::ButtonShadow), 1));
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;
    const int arm = 5;
    painter.drawPolyline(QPolygon({{arm, 0}, {0, 0}, {0, bottom}, {arm, bottom}}));
    painter.drawPolyline(QPolygon({{right - arm, 0}, {right, 0}, {right, bottom}, {right - arm, bottom}}));
    return picture;
}

} // namespace

void frmMain::wireStopwatch()
{
    imgBracketHolder->setPixmap(bracketPicture(imgBracketHolder->size(), devicePixelRatioF()));
    tmrSWTicker.setTimerType(Qt::PreciseTimer);
    connect(ARCmdGo, &QAbstractButton::clicked, this, &frmMain::ARCmdGo_Click);
    connect(ARCmdStop, &QAbstractButton::clicked, this, &frmMain::ARCmdStop_Click);
    connect(ARCmdClear, &QAbstractButton::clicked, this, &frmMain::ARCmdClear_Click);
    connect(&tmrSWTicker, &QTimer::timeout, this, &frmMain::tmrSWTicker_Timer);
}

void frmMain::ARCmdGo_Click()
{
    modTKW::StopwatchRunning = true;
    elapsedCounter().Restart();
    tmrSWTicker.start();
    // The display keeps "00:00.0" until the first tick.
    showInPlace(ARCmdStop, {ARCmdGo, ARCmdClear});
}

void frmMain::ARCmdStop_Click()
{
    modTKW::StopwatchRunning = false;
    tmrSWTicker.stop();
    // The reading of the last tick stays.
    showInPlace(ARCmdClear, {ARCmdStop, ARCmdGo});
}

void frmMain::ARCmdClear_Click()
{
    lblStopWatch->setText(QStringLiteral("00:00.0"));
    showInPlace(ARCmdGo, {ARCmdStop, ARCmdClear});
}

void frmMain::tmrSWTicker_Timer()
{
    QCoreApplication::processEvents();
    // A Stop (and a Clear) handled just now must keep their display.
    if (m_unloaded || !tmrSWTicker.isActive())
        return;
    // On another panel the display rests; the counter goes on.
    if (modTKW::CurrentTab != 3)
        return;
    const QString text = FormatElapsed(elapsedCounter().Elapsed());
    // In the tray the caption is seen by no one; the next tick after the
    // window is shown again writes the reading.
    if (isHidden())
        return;
    if (windowState() & Qt::WindowMinimized)
        setWindowTitle(QStringLiteral("TKW - ") + text);
    else
        lblStopWatch->setText(text);
}

QString frmMain::FormatElapsed(qint32 t)
{
    if (t > Stopwatch::LimitMsecs) {
        // The run ends here; "Stop" stays shown.
        tmrSWTicker.stop();
        modTKW::StopwatchRunning = false;
    }
    return Stopwatch::elapsedText(t);
}
