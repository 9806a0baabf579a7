/*
 * Paints a flat button by hand: paintEvent fills the whole rectangle with currentBackColor() and
 * draws the caption centred in currentTextColor(), both chosen from four stored colours by hover
 * and enabled state. Enter and leave events set the hovered flag through setHovered(); it, the
 * colour setters and an enabled change all ask for a repaint. Each click is sent on as
 * indexClicked with the button's index.
 */
#include "ARButton.h"

#include "SystemColours.h"

#include <QEnterEvent>
#include <QPainter>

ARButton::ARButton(QWidget* parent)
    : ARButton(QString(), parent)
{
}

ARButton::ARButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
    , m_textColor(systemColour(SystemColour::ButtonText))
    , m_backColor(systemColour(SystemColour::ButtonFace))
    , m_hoverTextColor(m_textColor)
    , m_hoverBackColor(m_backColor)
{
    setText(caption);
    // m_index is read when the click happens, so a later setIndex() is what the signal carries.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT indexClicked(m_index); });
}

void ARButton::setTextColor(const QColor& colour)
{
    setColour(m_textColor, colour);
}

void ARButton::setBackColor(const QColor& colour)
{
    setColour(m_backColor, colour);
}

void ARButton::setHoverTextColor(const QColor& colour)
{
    setColour(m_hoverTextColor, colour);
}

void ARButton::setHoverBackColor(const QColor& colour)
{
    setColour(m_hoverBackColor, colour);
}

void ARButton::setColour(QColor& member, const QColor& colour)
{
    // Skipping an unchanged colour avoids a needless repaint.
    if (!colour.isValid() || colour == member)
        return;
    member = colour;
    update();
}

QColor ARButton::currentTextColor() const
{
    // While disabled the caption is grey from the palette whatever the hover state.
    if (!isEnabled())
        return systemColour(SystemColour::GrayText, palette());
    return m_hovered ? m_hoverTextColor : m_textColor;
}

QColor ARButton::currentBackColor() const
{
    return (m_hovered && isEnabled()) ? m_hoverBackColor : m_backColor;
}

QSize ARButton::sizeHint() const
{
    // The caption's size plus 6 pixels of padding on each side and 3 above and below.
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(12, 6);
}

void ARButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentBackColor());
    painter.setPen(currentTextColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    // Shown once the keyboard has moved the focus, as styles do; dotted in
    // the caption's colour, so it shows on either background.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.setPen(QPen(currentTextColor(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

void ARButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ARButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ARButton::changeEvent(QEvent* event)
{
    // Both current colours depend on the enabled state, so the button must be repainted.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void ARButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}
