#pragma once
// The browser's picture source: pictures come from a picture pack made at build time from the
// same SVG files with the desktop build's own picture code, scaled to the size drawn.
#include <string>

namespace dh {

class PicturePack;

namespace PackPictureSource {
// The pack to draw from and the content folder the pictures' paths start with. The pack must
// outlive every drawing.
void Use(const PicturePack* pack, std::string contentDir);
}  // namespace PackPictureSource

}  // namespace dh
