#include "MessageLabel.h"

#include "AlarmText.h"

#include <QFontMetrics>
#include <QPainter>

LineBox LineBox::measure(const QString& text, const QFontMetrics& metrics)
{
    // Rows of ink above the baseline and from it down, at least as claimed.
    int above = metrics.ascent();
    int below = metrics.descent();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The rectangle covers the pixels drawn, relative to the baseline at 0.
        const QRect ink = metrics.boundingRect(line);
        if (ink.isEmpty())
            continue;
        above = std::max(above, -ink.top());
        below = std::max(below, ink.bottom() + 1);
    }
    // A blank row above the first line, between lines and below the last.
    LineBox box;
    box.lines = int(lines.size());
    box.ascent = above + 1;
    box.descent = below + 1;
    box.pitch = std::max(metrics.lineSpacing(), above + below + 1);
    return box;
}

MessageLabel::MessageLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
}

QSize MessageLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(AlarmText::widestLine(text(), metrics), LineBox::measure(text(), metrics).height());
}

QSize MessageLabel::minimumSizeHint() const
{
    return sizeHint();
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    const LineBox box = LineBox::measure(text(), metrics);
    const QStringList lines = text().split(QLatin1Char('\n'));
    int baseline = box.ascent;
    for (const QString& line : lines) {
        painter.drawText(QPoint(0, baseline), line);
        baseline += box.pitch;
    }
}
