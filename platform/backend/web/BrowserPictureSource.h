#pragma once
// The browser's picture source: the game's own SVG files, drawn by the browser's SVG renderer at
// the exact size a screen draws them (crisp at any pixel ratio, and only the SVG files travel).
// A picture must be loaded by the browser before it can be drawn, which takes a while after the
// page starts: Prepare() starts every file loading at once, and the game opens its first screen
// once Pending() is 0.
#include <string>

namespace dh {

namespace BrowserPictureSource {
// Starts loading every *.svg under `artDir` of the page's file system.
void Prepare(const std::string& artDir);
// Pictures still loading.
int Pending();
// Pictures loaded so far, loading or failed in all.
int Loaded();
int Total();
}  // namespace BrowserPictureSource

}  // namespace dh
