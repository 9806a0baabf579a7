#pragma once

#include <QRect>

// Window layouts are given in twips: 15 to the pixel at 96 dots per inch.
// Qt scales logical pixels on high-DPI screens by itself.
constexpr int twips(int t)
{
    return (t >= 0 ? t + 7 : t - 7) / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
