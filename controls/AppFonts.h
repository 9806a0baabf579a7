#pragma once

#include <QFont>

// The fonts the windows are designed in. Tahoma, MS Sans Serif and Marlett
// come from the free clones in /usr/share/wine/fonts when they are there;
// Courier New and Arial Narrow from their metric clones in fonts-liberation;
// anything missing falls back to a system font of the same kind.
//
// This is the one place where faces are chosen. A face that exists only as
// bitmaps (the MS Sans Serif clone has strikes for 96 dpi alone, regular
// only) is used only where it can be drawn as designed: at a scale of 1 and
// in a style it has. Otherwise the same size is drawn in a scalable face of
// the same role, which Qt can also draw bold.
namespace AppFonts {

// Registers the bundled clones with the application, once; a missing file is
// skipped. The font functions call it themselves, so calling it early only
// fixes when the files are read.
void loadBundled();

// Device pixels per pixel of the 96-dpi design: the screens' pixel ratio
// (QT_SCALE_FACTOR, Xft.dpi) times any font DPI above 96. Tests may fix it;
// 0 asks the screens again.
qreal drawingScale();
void setDrawingScale(qreal scale);

QFont tahoma(qreal pt, bool bold = false);
QFont msSansSerif(qreal pt, bool bold = false, bool underline = false);
// Kept by name even when absent: a caller that finds no Marlett draws its own glyph.
QFont marlett(qreal pt);
QFont courierNew(qreal pt);
QFont arialNarrow(qreal pt);

} // namespace AppFonts
