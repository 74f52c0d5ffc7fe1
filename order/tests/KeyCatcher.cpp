// The window of another program for the keyboard suite: key_catcher TITLE FILE maps a small window
// titled TITLE and appends every character typed into it to FILE at once, until it is ended.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: key_catcher TITLE FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "key_catcher: no display\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "a");
    if (out == nullptr)
    {
        std::perror(argv[2]);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 200, 200, 240, 120, 1,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, argv[1]);
    XSelectInput(display, window, KeyPressMask);
    XMapRaised(display, window);
    XFlush(display);
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        char text[16];
        KeySym symbol = 0;
        const int length = XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
        if (length > 0)
        {
            std::fwrite(text, 1, static_cast<std::size_t>(length), out);
            std::fflush(out);
        }
    }
}
