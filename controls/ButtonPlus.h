#pragma once

#include <QColor>
#include <QPushButton>

// The push button of both programs: a QPushButton whose background colour can
// be set. It starts in the tooltip background, the colour of the windows.
// Like every QPushButton, a disabled one raises no clicked().
class ButtonPlus : public QPushButton
{
    Q_OBJECT

public:
    explicit ButtonPlus(QWidget* parent = nullptr);
    explicit ButtonPlus(const QString& caption, QWidget* parent = nullptr);

    QColor backColor() const { return m_backColor; }
    // Takes effect on the screen at once; an invalid colour is ignored.
    void setBackColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyBackColor();

    QColor m_backColor;
};
