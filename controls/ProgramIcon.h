#pragma once

#include <QIcon>
#include <QPixmap>

// The clock's icon, drawn at 16, 24, 32, 48 and 64 pixels, and at 96 and 128
// for the larger sizes at twice the density, so every size is crisp rather
// than scaled.
QIcon programIcon();

// The same drawing at any size, for the icon files of the installed program.
QPixmap programIconPixmap(int size);
