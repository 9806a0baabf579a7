#pragma once

#include <QFont>

// The fonts the windows are designed in. Tahoma, MS Sans Serif and Marlett
// come from the free clones in /usr/share/wine/fonts when they are there;
// Courier New and Arial Narrow from their metric clones in fonts-liberation;
// anything missing falls back to a system font of the same kind.
namespace AppFonts {

// Registers the bundled clones with the application, once; a missing file is
// skipped. The font functions call it themselves, so calling it early only
// fixes when the files are read.
void loadBundled();

QFont tahoma(qreal pt, bool bold = false);
QFont msSansSerif(qreal pt, bool bold = false, bool underline = false);
// Kept by name even when absent: a caller that finds no Marlett draws its own glyph.
QFont marlett(qreal pt);
QFont courierNew(qreal pt);
QFont arialNarrow(qreal pt);

} // namespace AppFonts
