#pragma once

#include <QIcon>
#include <QPixmap>

// The clock's icon, drawn at 16, 24, 32, 48 and 64 pixels so every size is
// crisp rather than scaled.
QIcon programIcon();

// The same drawing at any size, for the icon files of the installed program.
QPixmap programIconPixmap(int size);
