#pragma once
// The browser's picture source: the game's own SVG files, drawn by the browser's SVG renderer at
// the exact size a screen draws them (crisp at any pixel ratio, and only the SVG files travel).
// A picture must be loaded by the browser before it can be drawn, which takes a while after the
// page starts: Prepare() starts loading every file, a few at a time, while the game starts; one
// asked for before it is loaded is loaded next, and drawn in a later frame
// (PictureSource::StillReading).
#include <string>

namespace dh {

namespace BrowserPictureSource {
// Starts loading every *.svg under `artDir` of the page's file system.
void Prepare(const std::string& artDir);
}  // namespace BrowserPictureSource

}  // namespace dh
