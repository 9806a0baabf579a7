#pragma once

class frmMain;

namespace modTKW {
// The clock's start: clears the flags, reads "AlwaysOnTop" and shows the main
// window. Returns the window (the caller owns it), or nullptr when this copy
// must end at once.
frmMain* Main();
} // namespace modTKW
