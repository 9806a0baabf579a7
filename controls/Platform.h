#pragma once

// Chooses X11 (XWayland under a Wayland session) when a display is there and
// nobody chose a platform: pure Wayland refuses staying on top, placing our
// own windows and raising them. Call before QApplication exists.
void preferX11Platform();
