/*
 * Looks on the X11 root window for the property by which a window manager announces itself; a null
 * window, a failed query or a system other than X11 counts as managed.
 */
#include "platform/backend/sdl/WindowManager.h"

#include <SDL.h>
#if defined(DUELHALL_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace dh {

bool WindowManagerRuns(SDL_Window* window) {
#if defined(DUELHALL_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct; unset, the query could fail and every
    // window would count as managed.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    // A window manager that follows the desktop conventions names a window of its own on the
    // root window.
    Display* display = info.info.x11.display;
    // True means the atom is only looked up, not created, so None proves nobody has set the
    // property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None and count 0, hence the further
    // checks.
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

}  // namespace dh
