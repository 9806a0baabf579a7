/* Prints "ready", then, in milliseconds since the epoch, the moment the given
 * window is both the window manager's active window and the top of its
 * stacking order, or nothing when the time limit passes first. Polls every
 * millisecond. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* The last window of a window-list property of the root, or 0. */
static Window last_of(Display* d, Atom property, Atom type)
{
    Atom actual;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = NULL;
    Window w = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 4096, False, type, &actual, &format, &n, &after,
                           &data) == Success && data) {
        if (n > 0)
            w = ((Window*)data)[n - 1];
        XFree(data);
    }
    return w;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: topwatch WINDOW SECONDS\n");
        return 2;
    }
    Window target = strtoul(argv[1], NULL, 0);
    long long deadline = now_ms() + atoll(argv[2]) * 1000;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
    Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    printf("ready\n");
    fflush(stdout);
    while (now_ms() < deadline) {
        if (last_of(d, stacking, XA_WINDOW) == target && last_of(d, active, XA_WINDOW) == target) {
            printf("%lld\n", now_ms());
            XCloseDisplay(d);
            return 0;
        }
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(d);
    return 1;
}
