/* Prints, in milliseconds since the epoch, the moment each new window with
 * the given title becomes viewable, until `count` have been seen or the time
 * limit passes. Polls the window manager's client list every millisecond. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Wall-clock milliseconds since the epoch, truncated from nanoseconds. */
static long long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* Tries the UTF-8 _NET_WM_NAME property first, up to 1024 longs. Only when that is absent does it
   fall back to WM_NAME. Returns 1 only on an exact match. */
static int title_is(Display* d, Window w, const char* title)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    int same = 0;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        same = strcmp((char*)data, title) == 0;
        XFree(data);
        return same;
    }
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

/* A listed window may be destroyed before it is queried. Returning 0 keeps such X errors from
   ending the program, as the default handler would. */
static int ignore_errors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: mapwatch TITLE COUNT SECONDS\n");
        return 2;
    }
    const char* title = argv[1];
    int count = atoi(argv[2]);
    long long deadline = now_ms() + atoll(argv[3]) * 1000;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    XSetErrorHandler(ignore_errors);
    Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    /* Windows already reported, so each one counts once across polls. */
    Window seen[4096];
    int nseen = 0;
    /* Flushed at once, so a caller reading the pipe knows polling has begun before it opens any
       window. */
    printf("ready\n");
    fflush(stdout);
    while (count > 0 && now_ms() < deadline) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = NULL;
        if (XGetWindowProperty(d, DefaultRootWindow(d), clientList, 0, 4096, False, XA_WINDOW, &type, &format, &n,
                               &after, &data) == Success && data) {
            Window* w = (Window*)data;
            for (unsigned long i = 0; i < n && count > 0; ++i) {
                int known = 0;
                for (int j = 0; j < nseen; ++j)
                    known |= seen[j] == w[i];
                if (known)
                    continue;
                XWindowAttributes a;
                /* Windows not yet viewable, or with another title, are not recorded, so each poll
                   checks them again until they map. */
                if (!XGetWindowAttributes(d, w[i], &a) || a.map_state != IsViewable || !title_is(d, w[i], title))
                    continue;
                if (nseen < 4096)
                    seen[nseen++] = w[i];
                printf("%lld\n", now_ms());
                fflush(stdout);
                --count;
            }
            XFree(data);
        }
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(d);
    /* Exits 0 once COUNT windows were seen, and 1 when the time limit passed first. */
    return count > 0;
}
