/* Asks the window manager to close a window, as a taskbar's close item does:
 * a _NET_CLOSE_WINDOW message to the root window, which also reaches a
 * window that is minimized and has no keyboard focus. */
#include <X11/Xlib.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; /* from a pager or taskbar */
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XCloseDisplay(d);
    return 0;
}
