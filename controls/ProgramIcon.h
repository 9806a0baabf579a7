#pragma once

#include <QIcon>

// The clock's icon, drawn at 16, 24, 32, 48 and 64 pixels so every size is
// crisp rather than scaled.
QIcon programIcon();
