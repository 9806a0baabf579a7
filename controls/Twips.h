#pragma once

#include <QRect>

// Window layouts are given in twips: 15 to the pixel at 96 dots per inch.
// Qt scales these pixels on high-density screens by itself, by the same
// factor for every widget.
constexpr int twips(int t)
{
    return (t >= 0 ? t + 7 : t - 7) / 15;
}

// Converts the edges, not the sizes: controls that meet in twips meet in
// pixels, with no gap or overlap from rounding a width on its own.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(QPoint(twips(left), twips(top)), QPoint(twips(left + width) - 1, twips(top + height) - 1));
}
