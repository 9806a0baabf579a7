#pragma once

#include <QLabel>

class QFontMetrics;

// The room lines of text need as they are drawn. A font's claimed ascent and
// descent can be smaller than its glyphs (the Tahoma clone's descenders reach
// a pixel below its descent), so the ink of the text itself decides: no glyph
// is cut at the top or bottom, and a blank pixel row parts two lines, and the
// text from the edges above and below.
struct LineBox {
    int ascent = 0; // from the top to the first baseline
    int pitch = 0; // from one baseline to the next
    int descent = 0; // from the last baseline to the bottom
    int lines = 0;

    int height() const { return lines > 0 ? ascent + (lines - 1) * pitch + descent : 0; }
    static LineBox measure(const QString& text, const QFontMetrics& metrics);
};

// The popup's message: plain text, left aligned, lines spaced by their ink.
class MessageLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MessageLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
