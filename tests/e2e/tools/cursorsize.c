/* Prints the size and hot spot of the pointer the X server shows now:
 * "WIDTH HEIGHT XHOT YHOT". */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image)
        return 1;
    printf("%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
    XFree(image);
    XCloseDisplay(d);
    return 0;
}
