#pragma once

class QString;

// Chooses X11 (XWayland under a Wayland session) when a display is there and
// nobody chose a platform: pure Wayland refuses staying on top, placing our
// own windows and raising them. Call before QApplication exists.
void preferX11Platform();
// For a program that stays open all day and repaints a little every second:
// on X its pictures go to the server in the requests rather than through
// shared memory, whose every reuse waits for a round trip to the server.
// Left alone when the user chose otherwise.
void preferImagesInRequests();

// True when a window system can be reached: DISPLAY or WAYLAND_DISPLAY is set,
// or QT_QPA_PLATFORM names a platform (offscreen, vnc, ...).
bool displayAvailable();

// Without a display, says so in one line on standard error and returns false,
// so main() can end with status 1 before Qt aborts with its own message.
// Call before QApplication exists.
bool requireDisplay(const char* programName);

// Names the program to the desktop's panels (the tray item's title) without
// touching what windows are matched by: on X11 a window's class is fixed by
// the first window made, so one is made first under the program's file
// name. Window titles are left alone. Call once QApplication exists.
void setPanelName(const QString& name);
