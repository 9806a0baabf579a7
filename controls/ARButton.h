#pragma once

#include <QAbstractButton>
#include <QColor>

// A flat button: a plain background and a centred caption, each with its own
// colour while the mouse is over it. Disabled, it raises no click and greys
// its caption. Several of them can form an array told apart by index().
class ARButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ARButton(QWidget* parent = nullptr);
    explicit ARButton(const QString& caption, QWidget* parent = nullptr);

    // Colour setters take effect on the screen at once; an invalid colour is ignored.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& colour);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);
    QColor hoverTextColor() const { return m_hoverTextColor; }
    void setHoverTextColor(const QColor& colour);
    QColor hoverBackColor() const { return m_hoverBackColor; }
    void setHoverBackColor(const QColor& colour);

    // The colours painting uses now, by hover and enabled state.
    bool isHovered() const { return m_hovered; }
    QColor currentTextColor() const;
    QColor currentBackColor() const;

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // Raised with every clicked(), carrying index().
    void indexClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setColour(QColor& member, const QColor& colour);
    void setHovered(bool hovered);

    QColor m_textColor;
    QColor m_backColor;
    QColor m_hoverTextColor;
    QColor m_hoverBackColor;
    bool m_hovered = false;
    int m_index = 0;
};
