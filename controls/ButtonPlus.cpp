#include "ButtonPlus.h"

#include "SystemColours.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ButtonPlus::ButtonPlus(QWidget* parent)
    : ButtonPlus(QString(), parent)
{
}

ButtonPlus::ButtonPlus(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
    , m_backColor(systemColour(SystemColour::InfoBackground))
{
    applyBackColor();
}

void ButtonPlus::setBackColor(const QColor& colour)
{
    if (!colour.isValid())
        return;
    m_backColor = colour;
    applyBackColor();
}

void ButtonPlus::applyBackColor()
{
    // The Button role also serves styles and code that read the palette.
    QPalette pal = palette();
    pal.setColor(QPalette::Button, m_backColor);
    setPalette(pal);
    update();
}

void ButtonPlus::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // Styles shade the face (Fusion draws a light gradient), which would hide
    // the colour; the face inside the frame is filled flat instead, so a
    // button in the window's colour blends with the window.
    const int inset = qMax(2, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this));
    const QColor face = (isDown() || isChecked()) ? m_backColor.darker(115) : m_backColor;
    painter.fillRect(rect().adjusted(inset, inset, -inset, -inset), face);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
