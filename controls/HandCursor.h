#pragma once

#include <QCursor>
#include <QString>

// The pointer of the link labels: the picture in "hand.ico" from the given
// folder, read afresh at each call. Of the icon's images the one nearest 32
// pixels times the scale is taken (64 on a screen at twice the density; 0
// asks the screens); at 2x and more one made for a lower density is enlarged
// by whole pixels. The pointer's hot spot is the topmost point of the
// picture, the fingertip of a pointing hand. When the file is missing, unreadable, not an icon or fully
// transparent, the standard pointing hand is used instead.
QCursor loadHandCursor(const QString& folder, qreal scale = 0);
