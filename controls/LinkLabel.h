#pragma once

#include <QLabel>

// A label that acts as a link: a click with the left button (pressed and
// released over it) raises clicked(). It can also be reached with Tab and
// used with Space or Enter, showing a focus frame meanwhile. Its text is
// always plain text.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // Raises clicked(), as a click or Space does.
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};
