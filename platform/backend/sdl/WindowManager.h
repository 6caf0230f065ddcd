#pragma once
// Whether a window manager looks after the game's window: one that places and sizes it for a
// fullscreen request. On X11 without one, nobody answers that request, yet SDL takes the window
// as display-sized and draws that much into the window as it was: a magnified corner. Kept apart
// from the backend because X11's headers define names (None, Status, ...) that clash with ours.
struct SDL_Window;

namespace dh {

// True where a window manager runs, or where the platform has no such question (not X11).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace dh
